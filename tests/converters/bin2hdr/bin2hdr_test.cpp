// Tests of the bin2hdr program: usage, messages, exit codes, and the header on disk.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "converterprocess.h"

namespace
{

using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::TempFolder;

// OSTRAKINE_BIN_DIR comes from the build and names the folder that holds the built programs, so
// these tests run the real executable rather than calling its code.
const std::string Program = std::string(OSTRAKINE_BIN_DIR) + "/bin2hdr";

TEST(Bin2hdrProgram, UsageOnTheErrorStream)
{
    TempFolder dir;
    // The list is the whole argument vector, program name first, so a single entry means a start
    // with no arguments. That prints the usage and counts as success, unlike a start with some
    // arguments missing, which ExitCodes covers.
    auto r = RunProgram(Program, {"bin2hdr"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "BIN2HDR v1.0 - Binary file to C/C++ header converter\n"
                     "Copyright (c) Pellwick. All rights reserved.\n"
                     "\n"
                     "Usage:  BIN2HDR binary_filename header_filename variable_name [OPTIONS]\n\n"
                     "        OPTIONS\n"
                     "        ----------------------------------------------\n"
                     "        -quiet    Doesn't print the application banner\n"
                     "        ----------------------------------------------\n");
}

// Each failure has its own exit code: 1 to 3 for the first positional name that is missing, 4 for
// an input that can't be opened, 5 for one without a usable size, 7 for a header that can't be
// written.
TEST(Bin2hdrProgram, ExitCodes)
{
    TempFolder dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("data.bin"), "AB\n"));
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("empty.bin"), ""));
    // A folder serves as a bad input and as a bad output: rows below expect code 4 when it is read
    // and code 7 when it is written.
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    // Rows leave out the program name. File names are relative and resolve in the temporary
    // folder, where the program runs. Every row passes -quiet in some spelling or position, so err
    // holds the message alone; a banner there would show that the option was missed.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"-QUIET"}, 1, "ERROR: No binary_filename specified.\n"},
        {{"-quiet", "data.bin"}, 2, "ERROR: No header_filename specified.\n"},
        {{"data.bin", "-quiet", "out.h"}, 3, "ERROR: No variable_name specified.\n"},
        {{"-quiet", "nothing.bin", "out.h", "v"},
         4,
         "ERROR: Can't open the file \"nothing.bin\".\n"},
        {{"-quiet", "folder", "out.h", "v"}, 4, "ERROR: Can't open the file \"folder\".\n"},
        {{"-quiet", "empty.bin", "out.h", "v"},
         5,
         "ERROR: Can't get the size of the file \"empty.bin\".\n"},
        {{"-quiet", "data.bin", "folder", "v"}, 7, "ERROR: Can't create the file \"folder\".\n"},
        {{"-quiet", "data.bin", "no/out.h", "v"},
         7,
         "ERROR: Can't create the file \"no/out.h\".\n"},
        {{"-quiet", "data.bin", "/dev/full", "v"},
         7,
         "ERROR: Can't create the file \"/dev/full\".\n"},
    };
    for (const auto& c : cases) {
        // The program takes its first entry as its own name, so without this one the first real
        // argument of the row would be swallowed.
        std::vector<std::string> argv = {"bin2hdr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.err);
        auto r = RunProgram(Program, argv, dir.Path());
        // EXPECT rather than ASSERT lets the remaining rows run after one fails.
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        // All rows share one folder, so a header left behind by one row would also fail the rows
        // after it.
        EXPECT_FALSE(testsupport::Exists(dir.File("out.h")));
    }
}

TEST(Bin2hdrProgram, WritesTheHeader)
{
    TempFolder dir;
    // Three bytes, 0x41, 0x42 and 0x0A, give the size 0x00000003 and three array lines below. The
    // last is a control character, which the header shows as a space.
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("data.bin"), "AB\n"));
    // "-boot" is no option of bin2hdr and is ignored.
    auto r = RunProgram(Program, {"bin2hdr", "-boot", "-quiet", "data.bin", "sub.h", "dspData"},
                        dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // A header that is missing reads as an empty string and fails the comparison instead of ending
    // the test with an exception. The expected text is written with plain line feeds and goes
    // through Crlf because the program ends its lines with CR LF.
    EXPECT_EQ(
        ReadWholeFile(dir.File("sub.h")).value_or(""),
        testsupport::Crlf(
            "/*******************************************************************************\n"
            " * O S T R A K I N E   header                                                  *\n"
            " *******************************************************************************\n"
            " * sub.h\n"
            " *-----------------------------------------------------------------------------*\n"
            " * https://www.pellwick.example                                                *\n"
            " * Questions: support@pellwick.example                                         *\n"
            " ******************************************************************************/\n"
            "\n"
            "#ifndef __SUB_H__\n"
            "#define __SUB_H__\n"
            "\n"
            "#ifdef __cplusplus\n"
            "extern \"C\" {\n"
            "#endif\n"
            "\n"
            "const unsigned long dspDataSize = 0x00000003;\n"
            "\n"
            "const unsigned char dspData[] = \n"
            "{\n"
            "\t0x41,\t/*  65 'A' */\n"
            "\t0x42,\t/*  66 'B' */\n"
            "\t0x0A,\t/*  10 ' ' */\n"
            "};\n"
            "\n"
            "#ifdef __cplusplus\n"
            "}\n"
            "#endif\n"
            "\n"
            "#endif\n"));

    // A disk that fills up: exit 7 and no partial header.
    std::string big(100000, 'x');
    // Each input byte becomes a line of 22 characters, so 100000 bytes need about 2.2 million, far
    // over the limit of 200000 given to the run below.
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("big.bin"), big));
    r = RunProgram(Program, {"bin2hdr", "-quiet", "big.bin", "sub.h", "v"}, dir.Path(), 200000);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.err, "ERROR: Can't create the file \"sub.h\".\n");
    // The first half of this test left a complete sub.h under the same name, so this also shows
    // that a failed run doesn't leave the earlier header in place.
    EXPECT_FALSE(testsupport::Exists(dir.File("sub.h")));
}

TEST(Bin2hdrProgram, HeaderCompilesToTheSameBytes)
{
    // The header, compiled into a program that writes the array back out, gives the input.
    if (std::system("c++ --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C++ compiler";
    TempFolder dir;
    std::string bytes;
    // The cast keeps the low byte: i = 9 gives 1179 ^ 1 = 0x49A, stored as 0x9A. The shifted part
    // keeps the pattern from repeating every 256 bytes: i = 0 gives 0x00, i = 256 gives 0x20. A
    // block that was lost or swapped would therefore show.
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 131) ^ (i >> 3));
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("data.bin"), bytes));
    auto r = RunProgram(Program, {"bin2hdr", "-quiet", "data.bin", "data.h", "blob"}, dir.Path());
    // Nothing below makes sense without the header, so a failure stops the test here.
    ASSERT_EQ(r.exitCode, 0);
    // The double include needs a working guard, since a second definition of the constants would
    // not compile. The program returns 1 if the array's length and the size constant differ, and
    // otherwise writes the raw array to its output.
    ASSERT_TRUE(testsupport::WriteWholeFile(
        dir.File("dump.cpp"), "#include <cstdio>\n#include \"data.h\"\n#include \"data.h\"\n"
                              "int main() { if (sizeof blob != blobSize) return 1;\n"
                              "std::fwrite(blob, 1, blobSize, stdout); }\n"));
    // With -Werror a mere warning about the header fails the run, and && starts the dump only
    // after a successful compile.
    r = RunProgram("/bin/sh", {"sh", "-c", "c++ -Wall -Werror -o dump dump.cpp && ./dump"},
                   dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
    EXPECT_TRUE(r.out == bytes);
}

} // namespace

// Input and output are the same file here. Opening the header for writing empties that file, so
// the input must have been read in full by then. Otherwise the size or the array lines would come
// out wrong.
TEST(Bin2hdrProgram, AHeaderWrittenOverItsOwnInputHoldsTheInputsBytes)
{
    TempFolder dir;
    const std::string bytes(300000, 'q');
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("self.h"), bytes));
    auto r = RunProgram(Program, {"bin2hdr", "-quiet", "self.h", "self.h", "v"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::string header = ReadWholeFile(dir.File("self.h")).value_or("");
    // 0x000493E0 is 300000, the length of the input before it was replaced.
    EXPECT_NE(header.find("const unsigned long vSize = 0x000493E0;"), std::string::npos);
    // The closing brace directly after a 'q' line shows that the array ends with a byte of the
    // input, and not with text from the new header.
    EXPECT_NE(header.find("\t0x71,\t/* 113 'q' */\r\n};"), std::string::npos);
}
