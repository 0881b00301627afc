// File identity of the windowed programs: the same document, recent entry or project is the same
// normalised absolute path, compared exactly (on Linux "Main.c" and "main.c" are two files).
#pragma once

#include <string>

// The path made absolute against the current directory, with "." and ".." resolved, doubled
// and trailing separators removed; "\" counts as a separator too, unless the path names a file
// as it is written (nativefs::NativeName). Symbolic links are left as they are. An empty path
// stays empty.
std::string NormalizeFilePath(const std::string& path);

// Whether two paths name the same file by the rule above.
bool IsSameFile(const std::string& a, const std::string& b);
