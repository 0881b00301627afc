// The cld2hdr program: turns a DSP CLD file into a C/C++ header.
#include "cldconverter.h"

#include "converterrun.h"
#include "dspheaderwriter.h"

// Sets up RunConverter for cld2hdr with its texts, three options and two callbacks, the first of
// which hands the input bytes to a CDspHeaderWriter. The word mode and the header form are chosen
// separately, so -long and -boot can be combined.
int RunCldConverter(int argc, const char* const* argv, std::FILE* err)
{
    static const ConverterDescription description{
        "%s v1.3 - Motorola DSP object file to C/C++ header converter\n",
        "Usage:  %s cld_filename header_filename variable_name [OPTIONS]\n\n"
        "        OPTIONS\n"
        "        -----------------------------------------------------------\n"
        "        -quiet    Doesn't print the application banner\n"
        "        -boot     Generates the header in Motorola boot format\n"
        "        -long     Generates the header using longs instead of chars\n"
        "        -----------------------------------------------------------\n"
        "\n",
        "ERROR: No cld_filename specified.\n",
        {"quiet", "boot", "long"},
    };
    // Captures err because the boot form reports sections outside P memory, or not contiguous, on
    // that stream.
    auto writer = [err](const CConverterCommandLine& args, const uint8_t* data, size_t size) {
        CDspHeaderWriter dsp(args.HasOption("long") ? DspWordMode::Longs : DspWordMode::Chars, err);
        if (args.HasOption("boot"))
            return dsp.WriteBootHeader(data, size, *args.HeaderPath(), *args.VariableName());
        return dsp.WriteDspHeader(data, size, *args.HeaderPath(), *args.VariableName());
    };
    auto failureCode = [](const CConverterCommandLine& args) {
        // The exit code for a failed write depends on the form alone; -long has no influence on
        // it.
        return args.HasOption("boot") ? ExitCannotCreate : ExitCannotCreateDsp;
    };
    return RunConverter(argc, argv, description, writer, failureCode, err);
}
