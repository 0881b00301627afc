// Writes any file's bytes as a C/C++ header: a size constant and an array of unsigned chars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CHeaderFile;

// Creates the header and writes it; false when it cannot be created or written completely (a
// partial header is removed).
bool WriteBinaryHeader(const uint8_t* input, size_t size, const std::string& headerPath,
                       const std::string& variableName);

// The same into an open header.
void WriteBinaryForm(const uint8_t* input, size_t size, CHeaderFile& file,
                     const std::string& headerPath, const std::string& variableName);
