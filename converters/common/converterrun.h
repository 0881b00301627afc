// The run shared by the converters: banner, usage, argument checks, reading the input and the
// exit code of every step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "convertercommandline.h"

// Exit codes, one for each step that can fail.
enum ConverterExit : int {
    ExitOk = 0,
    ExitNoInput = 1,
    ExitNoHeader = 2,
    ExitNoVariable = 3,
    ExitCannotOpen = 4,
    ExitCannotGetSize = 5,
    ExitCannotRead = 6,
    ExitCannotCreate = 7,
    ExitCannotCreateDsp = 8,
};

struct ConverterDescription {
    const char* bannerFormat;   // "%s v1.0 - ...\n" with the program name
    const char* usageFormat;    // the whole usage text with one "%s" for the program name
    const char* noInputMessage; // "ERROR: No ..._filename specified.\n"
    std::vector<std::string_view> options; // the option words, lower case
};

// Writes the header from the whole input; false when the input is refused or the header cannot
// be written.
using ConverterWriter =
    std::function<bool(const CConverterCommandLine& args, const uint8_t* data, size_t size)>;
// The exit code of a failed writer.
using ConverterFailureCode = std::function<int(const CConverterCommandLine& args)>;

// Runs one conversion and gives the exit code. Every message goes to err.
int RunConverter(int argc, const char* const* argv, const ConverterDescription& description,
                 const ConverterWriter& writer, const ConverterFailureCode& failureCode,
                 std::FILE* err);
