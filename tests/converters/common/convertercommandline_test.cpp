// Tests of the converters' command line: positional arguments, options in any place and case.
#include "convertercommandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Table-driven checks that feed argument lists to CConverterCommandLine and compare what its
// accessors give back. A row holds the arguments with the expected result; a null pointer there
// means the value must be absent, which is not the same as an empty string. The known option words
// go to the constructor without their dash, Parse comes next, and the accessors are read last.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> argv;
    const char* input;
    const char* header;
    const char* variable;
    bool quiet, boot, longMode, usage;
};

TEST(ConverterCommandLine, TakesPositionalArgumentsAndOptions)
{
    // The first element is the program name and never counts as input. Only the first row is a
    // usage request: "-quiet" alone leaves the input path absent too, yet usage stays false.
    const std::vector<CommandLineCase> cases = {
        {"nothing", {"cld2hdr"}, nullptr, nullptr, nullptr, false, false, false, true},
        {"options only",
         {"cld2hdr", "-quiet"},
         nullptr,
         nullptr,
         nullptr,
         true,
         false,
         false,
         false},
        {"all three",
         {"x", "in.cld", "out.h", "name"},
         "in.cld",
         "out.h",
         "name",
         false,
         false,
         false,
         false},
        {"option after",
         {"x", "in.cld", "-boot", "out.h", "name"},
         "in.cld",
         "out.h",
         "name",
         false,
         true,
         false,
         false},
        {"option before",
         {"x", "-boot", "in.cld", "out.h", "name"},
         "in.cld",
         "out.h",
         "name",
         false,
         true,
         false,
         false},
        {"any case",
         {"x", "-QUIET", "-Boot", "-lOnG", "a"},
         "a",
         nullptr,
         nullptr,
         true,
         true,
         true,
         false},
        {"unknown and lone dash",
         {"x", "-", "-fast", "-quiet2", "a", "b"},
         "a",
         "b",
         nullptr,
         false,
         false,
         false,
         false},
        {"repeated option",
         {"x", "-long", "-long", "a", "b", "c"},
         "a",
         "b",
         "c",
         false,
         false,
         true,
         false},
        {"fourth ignored", {"x", "a", "b", "c", "d"}, "a", "b", "c", false, false, false, false},
        {"empty argument is positional",
         {"x", "", "b", "c"},
         "",
         "b",
         "c",
         false,
         false,
         false,
         false},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps options found in one row from showing up in the next.
        CConverterCommandLine args({"quiet", "boot", "long"});
        // The vector has no closing null pointer, so the count is the only bound on the array.
        args.Parse(static_cast<int>(c.argv.size()), c.argv.data());
        auto check = [](const std::optional<std::string>& got, const char* want) {
            if (want) {
                // ASSERT leaves only the lambda, which protects the dereference below while the
                // row's remaining checks still run.
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(*got, want);
            } else {
                EXPECT_FALSE(got.has_value());
            }
        };
        check(args.InputPath(), c.input);
        check(args.HeaderPath(), c.header);
        check(args.VariableName(), c.variable);
        EXPECT_EQ(args.HasOption("quiet"), c.quiet);
        EXPECT_EQ(args.HasOption("boot"), c.boot);
        EXPECT_EQ(args.HasOption("long"), c.longMode);
        EXPECT_EQ(args.IsUsageRequest(), c.usage);
    }
}

TEST(ConverterCommandLine, OnlyKnownWordsAreOptions)
{
    // bin2hdr knows "quiet" only: "-boot" is ignored like any unknown word.
    const char* argv[] = {"bin2hdr", "-boot", "in", "out", "name"};
    CConverterCommandLine args({"quiet"});
    args.Parse(5, argv);
    EXPECT_FALSE(args.HasOption("quiet"));
    // Had "-boot" been taken as a positional argument, the input path would be "-boot" and "in"
    // would have moved to the header path.
    EXPECT_EQ(args.InputPath().value_or(""), "in");
}

TEST(ConverterCommandLine, ProgramNameInCapitals)
{
    const char* argv[] = {"./bin/cld2hdr.exe"};
    CConverterCommandLine args({"quiet"});
    args.Parse(1, argv);
    EXPECT_EQ(args.ProgramName(), "./BIN/CLD2HDR.EXE");
}

} // namespace
