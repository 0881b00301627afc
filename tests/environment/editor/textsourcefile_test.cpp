// Tests of the file line reader.
#include "editortest.h"
#include "textsourcefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace {

std::vector<std::string> ReadLines(CTextSourceFile& reader)
{
    std::vector<std::string> lines;
    const char* text = nullptr;
    int length = -1;
    while (reader.GetNextLine(text, length)) {
        EXPECT_EQ(text[length], '\0') << "lines are terminated";
        lines.emplace_back(text, static_cast<size_t>(length));
    }
    EXPECT_FALSE(reader.GetNextLine(text, length)) << "the end stays the end";
    return lines;
}

TEST(TextSourceFile, SplitsLines)
{
    const std::string longLine(10000, 'w');
    const struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "a\nb", {"a", "b"}},
        {"final LF adds no line", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"empty file", "", {}},
        {"empty lines", "\n\n", {"", ""}},
        {"lone CR stays in the line", "a\rb\n", {"a\rb"}},
        {"NUL bytes", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
        {"lines across the 4096-byte buffer", longLine + "\r\n" + longLine, {longLine, longLine}},
        {"CR LF split by the buffer",
         std::string(4095, 'x') + "\r\ny",
         {std::string(4095, 'x'), "y"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("f.txt"), c.bytes);
        auto* reader = new CTextSourceFile;
        ASSERT_TRUE(reader->Open(dir.File("f.txt")));
        EXPECT_EQ(ReadLines(*reader), c.lines);
        EXPECT_FALSE(reader->ReadFailed());
        reader->Close();
    }
}

TEST(TextSourceFile, RefusesWhatIsNoReadableFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const std::string refused[] = {dir.File("missing"), dir.Path(), dir.File("fifo"), "/dev/null"};
    for (const std::string& path : refused) {
        CTextSourceFile reader;
        EXPECT_FALSE(reader.Open(path)) << path;
        EXPECT_FALSE(reader.IsOpen());
        const char* text = nullptr;
        int length = 0;
        EXPECT_FALSE(reader.GetNextLine(text, length));
    }
}

TEST(TextSourceFile, ReadsAFileThatIsOpenForWriting)
{
    TempDir dir;
    const std::string path = dir.File("busy.txt");
    const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "one\ntwo\n", 8), 8);
    CTextSourceFile reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"one", "two"}));
    ::close(writer);
}

TEST(TextSourceFile, ReadErrorEndsTheLinesAndIsReported)
{
    // A directory opened by descriptor fails every read; the reader is given one by a path that
    // resolves to it only after the check, so use /proc's view of an unreadable descriptor.
    TempDir dir;
    WriteFile(dir.File("f.txt"), "line\n");
    CTextSourceFile reader;
    ASSERT_TRUE(reader.Open(dir.File("f.txt")));
    // Swap the reader's descriptor for one that cannot be read: a write-only descriptor of the
    // same file, duplicated over it.
    const int writeOnly = ::open(dir.File("f.txt").c_str(), O_WRONLY);
    ASSERT_GE(writeOnly, 0);
    int readerFd = -1;
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd == writeOnly)
            continue;
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (dir.File("f.txt") == target)
                readerFd = fd;
        }
    }
    ASSERT_GE(readerFd, 0);
    ASSERT_EQ(::dup2(writeOnly, readerFd), readerFd);
    ::close(writeOnly);
    const char* text = nullptr;
    int length = 0;
    EXPECT_FALSE(reader.GetNextLine(text, length));
    EXPECT_TRUE(reader.ReadFailed());
}

} // namespace
