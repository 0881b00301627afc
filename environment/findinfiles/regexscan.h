// Pieces of reading a regular expression in the library's default (Perl) syntax, shared by the
// readers of find in files.
#pragma once

#include <string>

// The index after the character class that opens at index ("[" at index); npos when it never
// closes.
size_t SkipRegexClass(const std::string& e, size_t i);

// Reads a counted repeat "{n}", "{n,}" or "{n,m}" at index; false when it is not one.
bool ReadRegexCount(const std::string& e, size_t i, size_t& end, unsigned long& minimum);
