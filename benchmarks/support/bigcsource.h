// The large C file of the editor and shell benchmarks: 2 million lines of every kind the C parser
// knows, 100 MB in all.
#pragma once

#include <string>

namespace benchsupport
{

constexpr long long kBigCLines = 2000000;
constexpr long long kBigCFileSize = 100LL * 1000 * 1000;

// Writes the file; prints why and exits the program when it cannot be written.
void WriteBigCSource(const std::string& path);

} // namespace benchsupport
