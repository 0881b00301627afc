// The cld2hdr program: turns a DSP CLD file into a C/C++ header.
#pragma once

#include <cstdio>

// Runs cld2hdr with its command line and gives its exit code; messages go to err.
int RunCldConverter(int argc, const char* const* argv, std::FILE* err);
