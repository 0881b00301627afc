// File-system services in the native form: what a path names, the running program's path,
// replacing a file's contents so that a failed write leaves the old file, and whole writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nativefs {

enum class PathKind { None, File, Directory };

// What the native path names (symbolic links followed); None when nothing can be found there.
PathKind GetPathKind(const std::string& nativePath);

// Opens a regular file for reading without ever waiting in the open (a FIFO blocks an ordinary
// open until a writer comes, a device may never answer) and checks the open descriptor, so an
// entry swapped after a test is not read either. The descriptor is in blocking mode again and
// closes on exec; -1 with errno set (EINVAL for anything that is not a regular file).
int OpenRegularFile(const std::string& nativePath);

// The full path of the running executable; empty when it cannot be found.
std::string GetExecutablePath();

// Writes data to a temporary file beside path and renames it over path. On any failure the old
// file stays as it was, the temporary file is removed, and the result is false with errno kept.
// A new file gets mode 0666 less the umask, an existing one keeps its mode; an existing file that
// we may not write to is refused (EACCES) and stays. Through a symbolic link the file it points
// to is replaced and the link stays.
bool ReplaceFileContents(const std::string& path, std::string_view data);

// Writes data as the file's contents where a program saves a document that others may share.
// Where the folder allows it, as ReplaceFileContents does, but the new file must keep the old
// one's owner and group. Where the folder does not allow it (no new file may be made there, or
// the old file may not be renamed over, as in a folder with the sticky bit) or the owner could
// not be kept, the existing file is written in place: the space is reserved first, the whole
// data is written over it, the file is cut to its length and flushed; owner and mode stay. A
// failed write in place puts the old contents back where it can; the result is then false.
bool SaveFileContents(const std::string& path, std::string_view data);

// Writes all size bytes to fd, going on after short and interrupted writes. False when a write
// fails (errno kept) or writes nothing (errno EIO).
bool WriteFull(int fd, const void* data, std::size_t size);

} // namespace nativefs
