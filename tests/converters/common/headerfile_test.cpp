// Tests of the header file: CR LF line ends across buffer boundaries, and failed writes.
#include "headerfile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "converterprocess.h"

namespace
{

using testsupport::ReadWholeFile;
using testsupport::TempFolder;

// The text through Text() in pieces of the given size, read back from the file.
std::string RoundTrip(const std::string& text, size_t piece)
{
    TempFolder dir;
    CHeaderFile file;
    EXPECT_TRUE(file.Create(dir.File("h.h")));
    for (size_t at = 0; at < text.size(); at += piece)
        file.Text(std::string_view(text).substr(at, piece));
    EXPECT_TRUE(file.Close());
    return ReadWholeFile(dir.File("h.h")).value_or("<missing>");
}

TEST(HeaderFile, LineEndsBecomeCrLf)
{
    // A line end that falls on the last byte of the buffer must still come out whole.
    std::string text(CHeaderFile::BufferSize - 1, 'a');
    text += "\n\nb\nc";
    text += std::string(CHeaderFile::BufferSize, 'd');
    text += "\n";
    std::string expected = testsupport::Crlf(text);
    for (size_t piece : {size_t{1} << 22, size_t{7}, size_t{4093}}) {
        std::string got = RoundTrip(text, piece);
        ASSERT_EQ(got.size(), expected.size()) << "piece " << piece;
        EXPECT_TRUE(got == expected) << "piece " << piece;
    }
}

TEST(HeaderFile, ReservedBytesAndFormat)
{
    std::string text;
    CHeaderFile file;
    file.CaptureTo(&text);
    char* p = file.Reserve(3);
    p[0] = 'x';
    p[1] = '\n'; // raw bytes are written as they are
    file.Commit(2);
    file.Format("%s=%d\n", std::string(600, 'n').c_str(), 42);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(text, "x\n" + std::string(600, 'n') + "=42\r\n");
}

TEST(HeaderFile, FullDeviceFailsAndStays)
{
    struct stat before = {};
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    CHeaderFile file;
    ASSERT_TRUE(file.Create("/dev/full"));
    file.Text(std::string(3 * CHeaderFile::BufferSize, 'x'));
    EXPECT_FALSE(file.Close());
    // A device is never removed, even by a program running as root.
    struct stat after = {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
}

TEST(HeaderFile, UnclosedFileIsRemoved)
{
    TempFolder dir;
    {
        CHeaderFile file;
        ASSERT_TRUE(file.Create(dir.File("h.h")));
        file.Text("half");
    }
    EXPECT_FALSE(testsupport::Exists(dir.File("h.h")));
}

TEST(HeaderFile, CreateFailsInMissingFolder)
{
    TempFolder dir;
    CHeaderFile file;
    EXPECT_FALSE(file.Create(dir.File("no/such/h.h")));
    EXPECT_FALSE(file.Close());
}

} // namespace
