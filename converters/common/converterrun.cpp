// The run shared by the converters: banner, usage, argument checks, reading the input and the
// exit code of every step.
#include "converterrun.h"

#include <string>

#include "headerframe.h"
#include "inputfile.h"

// Each check returns its own exit code at the first failure, so their order decides which error is
// reported: with only an input path the result is ExitNoHeader (2), not ExitNoVariable. The writer
// runs only after the input was read.
int RunConverter(int argc, const char* const* argv, const ConverterDescription& description,
                 const ConverterWriter& writer, const ConverterFailureCode& failureCode,
                 std::FILE* err)
{
    CConverterCommandLine args(description.options);
    args.Parse(argc, argv);
    // Points into the string held by args, so args must stay alive and must not be parsed again
    // while this is used.
    const char* program = args.ProgramName().c_str();

    if (!args.HasOption("quiet")) {
        std::fprintf(err, description.bannerFormat, program);
        // The precision limits the output to the notice's size, so no terminating null is needed.
        std::fprintf(err, "%.*s\n\n", static_cast<int>(MakerNotice.size()), MakerNotice.data());
    }
    // Options count as arguments: "-quiet" alone is no usage request and ends below with
    // ExitNoInput.
    if (args.IsUsageRequest()) {
        std::fprintf(err, description.usageFormat, program);
        std::fflush(err);
        return ExitOk;
    }

    if (!args.InputPath()) {
        std::fputs(description.noInputMessage, err);
        return ExitNoInput;
    }
    if (!args.HeaderPath()) {
        std::fputs("ERROR: No header_filename specified.\n", err);
        return ExitNoHeader;
    }
    if (!args.VariableName()) {
        std::fputs("ERROR: No variable_name specified.\n", err);
        return ExitNoVariable;
    }

    const std::string& input = *args.InputPath();
    CInputFile file;
    switch (file.Read(input, *args.HeaderPath())) {
    case InputResult::Ok:
        break;
    case InputResult::CannotOpen:
        std::fprintf(err, "ERROR: Can't open the file \"%s\".\n", input.c_str());
        return ExitCannotOpen;
    case InputResult::CannotGetSize:
        std::fprintf(err, "ERROR: Can't get the size of the file \"%s\".\n", input.c_str());
        return ExitCannotGetSize;
    case InputResult::CannotRead:
        std::fprintf(err, "ERROR: Can't read the file \"%s\".\n", input.c_str());
        return ExitCannotRead;
    }

    if (!writer(args, file.Data(), file.Size())) {
        // CHeaderFile::Close also fails when the input lost pages, so this is asked first;
        // otherwise a read failure would be reported as a header that can't be created.
        if (CInputFile::Lost()) {
            std::fprintf(err, "ERROR: Can't read the file \"%s\".\n", input.c_str());
            return ExitCannotRead;
        }
        std::fprintf(err, "ERROR: Can't create the file \"%s\".\n", args.HeaderPath()->c_str());
        return failureCode(args);
    }
    return ExitOk;
}
