// The bin2hdr program: turns any file into a C/C++ header.
#pragma once

#include <cstdio>

// Runs bin2hdr with its command line and gives its exit code; messages go to err.
int RunBinConverter(int argc, const char* const* argv, std::FILE* err);
