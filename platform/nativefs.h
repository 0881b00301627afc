// File-system services in the native form: what a path names, the running program's path,
// replacing a file's contents, and whole writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace nativefs
{

enum class PathKind { None, File, Directory };

// What the native path names (symbolic links followed); None when nothing can be found there.
PathKind GetPathKind(const std::string& nativePath);

// The name the system is given for a path that may be written with Windows separators: a "\"
// is an ordinary character of a name here, so the path stays as written when it holds none or
// names something as written; otherwise every "\" becomes "/".
std::string NativeName(const std::string& path);

// Opens a regular file for reading without ever waiting in the open (a FIFO blocks an ordinary
// open until a writer comes, a device may never answer) and checks the open descriptor, so an
// entry swapped after a test is not read either. The descriptor is in blocking mode again and
// closes on exec; -1 with errno set (EINVAL for anything that is not a regular file).
int OpenRegularFile(const std::string& nativePath);

// The full path of the running executable; empty when it cannot be found.
std::string GetExecutablePath();

// Writes data as the file's contents through CSaveFile (savefile.h): the old file stays whole
// on any failure, keeps its owner, group and mode, and a link is followed to its file.
bool SaveFileContents(const std::string& path, std::string_view data);

// Writes all size bytes to fd, going on after short and interrupted writes. False when a write
// fails (errno kept) or writes nothing (errno EIO).
bool WriteFull(int fd, const void* data, std::size_t size);
// The same at a position of the file (pwrite), the file offset left as it was.
bool WriteFullAt(int fd, const void* data, std::size_t size, off_t offset);

} // namespace nativefs
