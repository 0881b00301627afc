// Tests of reading the converter's input: regular files only, the whole file, and its refusals.
#include "inputfile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "converterprocess.h"

namespace
{

using testsupport::TempDir;

TEST(InputFile, ReadsTheWholeFile)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(testsupport::WriteFile(dir.File("in"), bytes));
    CInputFile in;
    ASSERT_EQ(in.Read(dir.File("in")), InputResult::Ok);
    ASSERT_EQ(in.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Data()), in.Size()), bytes);
}

TEST(InputFile, Refusals)
{
    TempDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir.File("empty"), ""));
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        InputResult result;
    } cases[] = {
        {dir.File("missing"), InputResult::CannotOpen},
        {dir.File("folder"), InputResult::CannotOpen},
        {dir.File("fifo"), InputResult::CannotOpen}, // must not wait for a writer
        {"/dev/null", InputResult::CannotOpen},
        {dir.File("empty"), InputResult::CannotGetSize},
    };
    for (const auto& c : cases) {
        CInputFile in;
        EXPECT_EQ(in.Read(c.path), c.result) << c.path;
    }
}

} // namespace
