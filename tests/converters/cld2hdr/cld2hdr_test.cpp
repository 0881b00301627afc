// Tests of the cld2hdr program: usage, messages on the error stream, exit codes, the header on
// disk, and what is left of it when it cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "cldfixtures.h"
#include "converterprocess.h"

namespace
{

using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::TempFolder;

const std::string Program = std::string(OSTRAKINE_BIN_DIR) + "/cld2hdr";

// Expected at the start of the error stream whenever -quiet is absent. The tool's name in it
// depends on how the program was started, so this text holds only for runs started as cld2hdr.
const std::string Banner = "CLD2HDR v1.3 - Motorola DSP object file to C/C++ header converter\n"
                           "Copyright (c) Pellwick. All rights reserved.\n"
                           "\n";

TEST(Cld2hdrProgram, UsageOnTheErrorStream)
{
    TempFolder dir;
    auto r = RunProgram(Program, {"cld2hdr"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Banner +
                         "Usage:  CLD2HDR cld_filename header_filename variable_name [OPTIONS]\n\n"
                         "        OPTIONS\n"
                         "        -----------------------------------------------------------\n"
                         "        -quiet    Doesn't print the application banner\n"
                         "        -boot     Generates the header in Motorola boot format\n"
                         "        -long     Generates the header using longs instead of chars\n"
                         "        -----------------------------------------------------------\n"
                         "\n");

    // The name as started, in capitals.
    r = RunProgram(Program, {"tools/cld2hdr.exe", "-x"}, dir.Path());
    // An unknown option is skipped, but it still counts as an argument. The program therefore
    // reports the missing cld_filename with code 1, where a start with no arguments shows the
    // usage and returns 0.
    EXPECT_EQ(r.exitCode, 1);
    // The first 35 characters reach just past the version, enough to show that folder and
    // extension are kept in the name.
    EXPECT_EQ(r.err.substr(0, 35), "TOOLS/CLD2HDR.EXE v1.3 - Motorola D");
}

TEST(Cld2hdrProgram, ExitCodes)
{
    TempFolder dir;
    ASSERT_TRUE(
        testsupport::WriteWholeFile(dir.File("main.cld"), testsupport::MixedProgram().Build()));
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("empty.cld"), ""));
    ASSERT_EQ(::mkdir(dir.File("folder.cld").c_str(), 0700), 0);
    // A copy of the good program with one field changed, so the missing optional header is the
    // only thing wrong with it.
    testsupport::CldBuilder invalid = testsupport::MixedProgram();
    invalid.optionalSize = 0;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("invalid.cld"), invalid.Build()));
    std::string truncated = testsupport::MixedProgram().Build();
    // A single byte short is enough: the file still opens and has a size, so the refusal has to
    // come from reading its contents.
    truncated.resize(truncated.size() - 1);
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("truncated.cld"), truncated));
    // A well-formed file with one section of one word, outside P memory. Only the boot form
    // objects to it.
    testsupport::CldBuilder xdata;
    xdata.Section({.address = 0, .memoryCode = 1, .words = {1}});
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("x.cld"), xdata.Build()));

    // Codes 1 to 3 stand for a missing name, 4 to 6 for an input that can't be opened, sized or
    // read. After that the form decides: 8 for the normal form and 7 for -boot, whether the
    // contents or the output path are at fault. A lone "-" counts as an option, so the second row
    // still lacks its first file name. With -boot, the complaint about memory blocks appears even
    // when the output folder doesn't exist.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"-quiet"}, 1, "ERROR: No cld_filename specified.\n"},
        {{"-quiet", "-boot", "-"}, 1, "ERROR: No cld_filename specified.\n"},
        {{"main.cld", "-QUIET"}, 2, "ERROR: No header_filename specified.\n"},
        {{"-Quiet", "main.cld", "out.h"}, 3, "ERROR: No variable_name specified.\n"},
        {{"-quiet", "missing.cld", "out.h", "v"},
         4,
         "ERROR: Can't open the file \"missing.cld\".\n"},
        {{"-quiet", "folder.cld", "out.h", "v"}, 4, "ERROR: Can't open the file \"folder.cld\".\n"},
        {{"-quiet", "empty.cld", "out.h", "v"},
         5,
         "ERROR: Can't get the size of the file \"empty.cld\".\n"},
        {{"-quiet", "invalid.cld", "out.h", "v"}, 8, "ERROR: Can't create the file \"out.h\".\n"},
        {{"-quiet", "-boot", "invalid.cld", "out.h", "v"},
         7,
         "ERROR: Can't create the file \"out.h\".\n"},
        {{"-quiet", "truncated.cld", "out.h", "v"}, 8, "ERROR: Can't create the file \"out.h\".\n"},
        {{"-quiet", "x.cld", "out.h", "v", "-boot"},
         7,
         "ERROR: Only allowed P memory blocks converting boot files!!!\n"
         "ERROR: Can't create the file \"out.h\".\n"},
        {{"-quiet", "main.cld", "no/such/out.h", "v"},
         8,
         "ERROR: Can't create the file \"no/such/out.h\".\n"},
        {{"-quiet", "main.cld", "no/such/out.h", "v", "-boot"},
         7,
         "ERROR: Only allowed P memory blocks converting boot files!!!\n"
         "ERROR: Can't create the file \"no/such/out.h\".\n"},
        {{"-quiet", "x.cld", "no/such/out.h", "v"},
         8,
         "ERROR: Can't create the file \"no/such/out.h\".\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"cld2hdr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The trace shows the arguments because several rows expect the same message, which would
        // not tell them apart.
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        auto r = RunProgram(Program, argv, dir.Path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        // Messages belong on the error stream only, so that nothing mixes into the standard
        // output.
        EXPECT_EQ(r.out, "");
        // A refused input never makes a header.
        EXPECT_FALSE(testsupport::Exists(dir.File("out.h")));
    }

    // A file that ends before its size says (a kernel file that claims a page) cannot be read.
    const std::string shortFile = "/sys/kernel/uevent_seqnum";
    // The case runs only where this file exists and claims exactly 4096 bytes. Elsewhere it is
    // passed over silently and code 6 goes untested.
    struct stat st = {};
    if (::stat(shortFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 4096) {
        // The claimed size passes the check behind code 5, and the shortfall shows only while
        // reading, which gives code 6.
        auto r = RunProgram(Program, {"cld2hdr", "-quiet", shortFile, "out.h", "v"}, dir.Path());
        EXPECT_EQ(r.exitCode, 6);
        EXPECT_EQ(r.err, "ERROR: Can't read the file \"" + shortFile + "\".\n");
        EXPECT_FALSE(testsupport::Exists(dir.File("out.h")));
    }
}

TEST(Cld2hdrProgram, WritesTheHeaderWithCrLf)
{
    TempFolder dir;
    ASSERT_TRUE(
        testsupport::WriteWholeFile(dir.File("main.cld"), testsupport::MixedProgram().Build()));
    // A stored header in the long form, so each command line below must include -long in some
    // spelling.
    const auto expected =
        ReadWholeFile(std::string(OSTRAKINE_TEST_DATA) + "/expected/mixed_long.h");
    ASSERT_TRUE(expected.has_value());
    // Options anywhere, a fourth positional argument ignored: the same header every time.
    const std::vector<std::vector<std::string>> lines = {
        {"cld2hdr", "main.cld", "dsp_code.h", "dspCode", "-long"},
        {"cld2hdr", "-LONG", "-quiet", "main.cld", "dsp_code.h", "dspCode", "extra"},
        {"cld2hdr", "main.cld", "-Long", "dsp_code.h", "-", "-fast", "dspCode"},
    };
    // The second line adds a surplus name, the third a lone "-" and the unknown -fast. None of
    // these may shift the three names or change a byte of the header.
    for (const auto& argv : lines) {
        // Put back before each run, so a run that wrote nothing can't pass on the header left by
        // the run before.
        ASSERT_TRUE(
            testsupport::WriteWholeFile(dir.File("dsp_code.h"), "an older and longer header"));
        auto r = RunProgram(Program, argv, dir.Path());
        EXPECT_EQ(r.exitCode, 0);
        // Only the second line has -quiet, at index 2; the other two must print the banner.
        EXPECT_EQ(r.err, argv[2] == "-quiet" ? "" : Banner);
        // A missing file gives an empty optional, which compares unequal to the expected text, so
        // it needs no check of its own.
        EXPECT_TRUE(ReadWholeFile(dir.File("dsp_code.h")) == *expected);
    }
}

TEST(Cld2hdrProgram, FailedWritesLeaveNoHeader)
{
    TempFolder dir;
    ASSERT_TRUE(
        testsupport::WriteWholeFile(dir.File("main.cld"), testsupport::MixedProgram().Build()));
    ASSERT_TRUE(
        testsupport::WriteWholeFile(dir.File("boot.cld"), testsupport::BootProgram().Build()));

    // A disk that fills up after 600 bytes: the partial header must not stay for make to see.
    for (const char* form : {"-long", "-boot"}) {
        SCOPED_TRACE(form);
        // Each form needs an input it accepts. The boot form refuses main.cld for its memory
        // blocks, and the run would then fail before the size limit played a part.
        const std::string input = std::string(form) == "-boot" ? "boot.cld" : "main.cld";
        // With an old header in place, the check for its absence proves that it was removed and
        // not merely never created.
        ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("dsp_code.h"), "old"));
        auto r = RunProgram(Program, {"cld2hdr", "-quiet", form, input, "dsp_code.h", "v"},
                            dir.Path(), 600);
        // The same failed write gives a different code for each form, as in ExitCodes.
        EXPECT_EQ(r.exitCode, std::string(form) == "-boot" ? 7 : 8);
        EXPECT_EQ(r.err, "ERROR: Can't create the file \"dsp_code.h\".\n");
        EXPECT_FALSE(testsupport::Exists(dir.File("dsp_code.h")));
    }

    // A header reached through a symbolic link: the file it names is removed, the link stays.
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("real.h"), "old"));
    // The link's target is relative and resolves in the folder of the link, which makes it the
    // real.h written above.
    ASSERT_EQ(::symlink("real.h", dir.File("dsp_code.h").c_str()), 0);
    auto linked =
        RunProgram(Program, {"cld2hdr", "-quiet", "main.cld", "dsp_code.h", "v"}, dir.Path(), 600);
    EXPECT_EQ(linked.exitCode, 8);
    EXPECT_FALSE(testsupport::Exists(dir.File("real.h")));
    // The link now points at nothing, so Exists has to look at the link itself. A check that
    // followed it would report false here.
    EXPECT_TRUE(testsupport::Exists(dir.File("dsp_code.h")));

    struct stat st = {};
    // /dev/full accepts an open but fails writes for lack of space. The case is skipped where
    // there is no such character device.
    if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
        auto r =
            RunProgram(Program, {"cld2hdr", "-quiet", "main.cld", "/dev/full", "v"}, dir.Path());
        EXPECT_EQ(r.exitCode, 8);
        EXPECT_EQ(r.err, "ERROR: Can't create the file \"/dev/full\".\n");
        // Looked up again after the run, because the clean-up of a failed header must not remove
        // or replace a device. A run with enough rights could do so.
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

} // namespace

namespace
{

// Compiles the stored reference headers and doesn't run the converter. The result carries over to
// the program's own output as far as other tests compare that output with these files.
TEST(Cld2hdrProgram, HeadersCompileAsCAndCpp)
{
    // Every form is a header that C and C++ take, included twice behind its guard, with the
    // symbol constants usable as numbers.
    if (std::system("cc --version > /dev/null 2>&1 && c++ --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C and C++ compilers";
    TempFolder dir;
    for (const char* name : {"mixed.h", "mixed_long.h", "boot.h", "boot_long.h", "empty.h"}) {
        SCOPED_TRACE(name);
        const auto header = ReadWholeFile(std::string(OSTRAKINE_TEST_DATA) + "/expected/" + name);
        ASSERT_TRUE(header.has_value());
        // Every pass reuses the names dsp.h, use.c and use.cpp, so the header has to be replaced
        // before compiling.
        ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("dsp.h"), *header));
        // The program returns 0 when all is well. The array must have a size above zero, even in
        // empty.h, and main(void) is valid in both languages.
        std::string use = "#include \"dsp.h\"\n#include \"dsp.h\"\n"
                          "int main(void) { return (int)sizeof dspCode == 0";
        // Only mixed.h is checked for these constants. One wrong value makes the whole condition
        // true, and the program then exits with 1.
        if (std::string(name) == "mixed.h")
            use += " || DSPP_main != 0x40 || DSPK_PI != 3 || DSPY_ != 0xFFFFFF";
        use += "; }\n";
        ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("use.c"), use));
        ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("use.cpp"), use));
        // The steps are joined by &&, so the first failed compile or run decides the exit code,
        // and the error text printed with a failure comes from that step.
        auto r = RunProgram("/bin/sh",
                            {"sh", "-c",
                             "cc -std=c99 -Wall -Werror -o c use.c && ./c && "
                             "c++ -Wall -Werror -o cpp use.cpp && ./cpp"},
                            dir.Path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

} // namespace
