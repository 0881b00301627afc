// Tests of reading the converter's input: regular files only, the whole file, and its refusals.
#include "headerfile.h"
#include "inputfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "converterprocess.h"

namespace
{

using testsupport::TempFolder;

TEST(InputFile, ReadsTheWholeFile)
{
    TempFolder dir;
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("in"), bytes));
    CInputFile in;
    ASSERT_EQ(in.Read(dir.File("in")), InputResult::Ok);
    ASSERT_EQ(in.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Data()), in.Size()), bytes);
}

TEST(InputFile, TruncatedWhileConvertedFailsTheHeader)
{
    // The input is the file's own pages: when someone cuts the file short meanwhile, the rest
    // reads as zeros, and the header made from it is not kept.
    TempFolder dir;
    const std::string bytes(3 * 4096 + 100, 'x');
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("in"), bytes));
    {
        CInputFile in;
        ASSERT_EQ(in.Read(dir.File("in")), InputResult::Ok);
        EXPECT_EQ(in.Data()[bytes.size() - 1], 'x');
        EXPECT_FALSE(CInputFile::Lost());
        ASSERT_EQ(::truncate(dir.File("in").c_str(), 0), 0);
        const volatile uint8_t* data = in.Data();
        EXPECT_EQ(data[bytes.size() - 1], 0);
        EXPECT_EQ(data[0], 0);
        EXPECT_TRUE(CInputFile::Lost());

        CHeaderFile header;
        ASSERT_TRUE(header.Create(dir.File("h.h")));
        header.Text("const unsigned char data[] = { 0x00 };\n");
        EXPECT_FALSE(header.Close());
        struct stat st = {};
        EXPECT_NE(::stat(dir.File("h.h").c_str(), &st), 0);
    }
    EXPECT_FALSE(CInputFile::Lost());
}

TEST(InputFile, Refusals)
{
    TempFolder dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("empty"), ""));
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

TEST(InputFile, SizeBeyondTheHeadersCounts)
{
    // The headers count in 32 bits: a (sparse) file of 4 GiB cannot be described and is refused
    // before anything is allocated or read.
    TempFolder dir;
    const std::string path = dir.File("huge");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, static_cast<off_t>(CInputFile::MaxSize) + 1) == 0;
    ::close(fd);
    if (!sized)
        GTEST_SKIP() << "no sparse file of 4 GiB here";
    CInputFile in;
    EXPECT_EQ(in.Read(path), InputResult::CannotGetSize);
}

TEST(InputFile, FileShorterThanItsSize)
{
    // A file of the kernel's that claims a page but holds a few bytes: the bytes that never come
    // are a failed read, not a buffer with an undefined tail.
    const char* path = "/sys/kernel/uevent_seqnum";
    struct stat st = {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 4096)
        GTEST_SKIP() << "no " << path << " here";
    CInputFile in;
    EXPECT_EQ(in.Read(path), InputResult::CannotRead);
}

} // namespace
