// File-system services in the native form: what a path names, the running program's path, and
// replacing a file's contents so that a failed write leaves the old file.
#pragma once

#include <string>
#include <string_view>

namespace nativefs {

enum class PathKind { None, File, Directory };

// What the native path names (symbolic links followed); None when nothing can be found there.
PathKind GetPathKind(const std::string& nativePath);

// The full path of the running executable; empty when it cannot be found.
std::string GetExecutablePath();

// Writes data to a temporary file beside path and renames it over path. On any failure the old
// file stays as it was, the temporary file is removed, and the result is false with errno kept.
// A new file gets mode 0666 less the umask, an existing one keeps its mode.
bool ReplaceFileContents(const std::string& path, std::string_view data);

} // namespace nativefs
