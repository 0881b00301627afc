// The bin2hdr program: turns any file into a C/C++ header.
#include "binconverter.h"

#include "binaryheader.h"
#include "converterrun.h"

// Supplies bin2hdr's texts, its single option and two callbacks to RunConverter, whose result
// becomes the exit code.
int RunBinConverter(int argc, const char* const* argv, std::FILE* err)
{
    static const ConverterDescription description{
        "%s v1.0 - Binary file to C/C++ header converter\n",
        "Usage:  %s binary_filename header_filename variable_name [OPTIONS]\n\n"
        "        OPTIONS\n"
        "        ----------------------------------------------\n"
        "        -quiet    Doesn't print the application banner\n"
        "        ----------------------------------------------\n",
        "ERROR: No binary_filename specified.\n",
        {"quiet"},
    };
    auto writer = [](const CConverterCommandLine& args, const uint8_t* data, size_t size) {
        // The header path and variable name are dereferenced here, so both must be present by the
        // time the writer is called.
        return WriteBinaryHeader(data, size, *args.HeaderPath(), *args.VariableName());
    };
    // No option changes the failure code, so the arguments are ignored.
    auto failureCode = [](const CConverterCommandLine&) { return ExitCannotCreate; };
    return RunConverter(argc, argv, description, writer, failureCode, err);
}
