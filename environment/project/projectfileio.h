// Reading the project's INI-style files safely: only regular files are read (a FIFO or a device
// in a project file's place must not block the program), and numbered sections are found among
// the sections that exist rather than by counting up to a number that the file states.
#pragma once

#include <string>
#include <vector>

class CIniFile;

// Adds the content of the file at ini's path to ini; false, with ini unchanged, when the path
// names no regular file or it cannot be read.
bool LoadRegularIniFile(CIniFile& ini);

// The numbers n, ascending, for which ini holds a section named prefix followed by n as "%d"
// writes it, with 0 <= n < count.
std::vector<int> FindNumberedSections(const CIniFile& ini, const std::string& prefix, int count);
