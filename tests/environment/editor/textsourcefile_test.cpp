// Tests of the file line reader.
#include "editortest.h"
#include "textsourcefile.h"

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace
{

// Calls GetNextLine until it returns false, then once more to check that a finished reader stays
// finished. Strings are built from the returned length, not from the terminator, so a line holding
// NUL bytes is compared in full.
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
    // Byte strings that contain NULs need an explicit length, or the literal would be cut at the
    // first one. In the NUL case the final byte has no LF after it and still counts as a line. In
    // the last case 4095 letters put the CR at byte 4096 and the LF at the start of the next
    // block.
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
        // False from GetNextLine means either end of file or a failed read; ReadFailed tells them
        // apart.
        EXPECT_FALSE(reader->ReadFailed());
        reader->Close();
    }
}

TEST(TextSourceFile, RefusesWhatIsNoReadableFile)
{
    TempDir dir;
    // A plain blocking open of a FIFO for reading waits for a writer, and none exists here, so a
    // reader that opened it that way would hang the test instead of failing it.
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
    // Written with the raw call, so the eight bytes are in the file before the reader opens it,
    // while the writer's descriptor is still open.
    ASSERT_EQ(::write(writer, "one\ntwo\n", 8), 8);
    CTextSourceFile reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"one", "two"}));
    ::close(writer);
}

TEST(TextSourceFile, ReadErrorEndsTheLinesAndIsReported)
{
    TempDir dir;
    const std::string path = dir.File("f.txt");
    WriteFile(path, "line\n");
    struct stat file = {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    CTextSourceFile reader;
    ASSERT_TRUE(reader.Open(path));
    // Swap the reader's descriptor for one that cannot be read: a write-only descriptor of the
    // same file, duplicated over it. The reader's descriptor is the one open for reading on this
    // file; it is found by the file's identity, whatever its number and however the folder's
    // path is spelled.
    const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    std::vector<int> readers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat st = {};
        if (fd == writeOnly || ::fstat(fd, &st) != 0)
            continue;
        const int mode = ::fcntl(fd, F_GETFL);
        if (st.st_dev == file.st_dev && st.st_ino == file.st_ino && mode >= 0 &&
            (mode & O_ACCMODE) == O_RDONLY)
            readers.push_back(fd);
    }
    // With more than one match the swap below could hit a descriptor that is not the reader's.
    ASSERT_EQ(readers.size(), 1u);
    // dup2 keeps the descriptor number, so the reader goes on using it unaware, and its next read
    // fails because the descriptor now allows writing only.
    ASSERT_EQ(::dup2(writeOnly, readers[0]), readers[0]);
    ::close(writeOnly);
    const char* text = nullptr;
    int length = 0;
    EXPECT_FALSE(reader.GetNextLine(text, length));
    EXPECT_TRUE(reader.ReadFailed());
    EXPECT_FALSE(reader.GetNextLine(text, length)) << "the end stays the end";
}

} // namespace
