// Path helpers: joining and taking apart paths written with either separator, short and relative
// paths, and existence tests through the native form.
#pragma once

#include <string>

std::string ToBackslashes(const std::string& path);
std::string ToForwardSlashes(const std::string& path);
bool HasForwardSlash(const std::string& path);

// The form that the operating system takes: every backslash becomes "/", unless the path names
// something as it is written (a backslash is an ordinary character of a name here).
std::string NativePath(const std::string& path);

// Trailing backslashes of the directory and leading ones of the name removed, then the directory,
// one backslash and the name (the directory alone for an empty name). The result is written with
// "/" when the directory held one.
std::string JoinPath(const std::string& directory, const std::string& name);
// The drive ("C:") or an empty string.
std::string GetPathDrive(const std::string& path);
// The part before the last separator; the path itself when it ends in its last separator; empty
// without a separator. Written with "/" when the path held one.
std::string GetPathDirectory(const std::string& path);
// The part after the last separator; the whole path without one, or empty when it begins with a
// drive.
std::string GetPathFileName(const std::string& path);
// The file name's part after its last dot, or empty.
std::string GetPathExtension(const std::string& path);
// The file name's part before its last dot; the whole file name without a dot.
std::string GetPathTitle(const std::string& path);
std::string GetPathWithoutExtension(const std::string& path);
// Volumes here have no short names: the path itself when it exists, else empty. Written with "/"
// when the path held one.
std::string GetShortPath(const std::string& path);
bool PathExists(const std::string& path);
bool IsDirectoryPath(const std::string& path);
// The path of to relative to from (a folder, or the folder of a file); empty unless both exist;
// the prepared target path when no relative path can be made. Written with "/" when both held
// one.
std::string MakeRelativePath(const std::string& from, const std::string& to);
