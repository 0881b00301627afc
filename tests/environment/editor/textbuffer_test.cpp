// Tests of the text buffer: loading and saving byte for byte, raw changes with their broadcasts
// and position adjustment, line flags and bookmarks, and the document hook.
#include "deletecontext.h"
#include "editortest.h"
#include "insertcontext.h"
#include "textbufferex.h"
#include "textbufferowner.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace editortest;

namespace
{

// Expected lines and saved bytes are separate fields because loading can lose information.
// "a\r\nb\nc" loads as three lines in DOS style and comes back as "a\r\nb\r\nc", and a CR inside a
// line is dropped for good.
struct LoadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    int style;
    std::string saved; // what saving again in the detected style writes
};

// The rows with NUL bytes pass an explicit length to std::string, since construction from a plain
// literal would stop at the first NUL. A row added with the wrong length would silently test other
// bytes.
std::vector<LoadCase> LoadCases()
{
    // At 40000 bytes the line has no end within the first 32768 bytes. In the row "no LF in the
    // first block" this decides the style: the only line end is a lone LF, yet DOS is expected,
    // and saving turns it into CR LF.
    const std::string longLine(40000, 'q');
    // One byte short of 32768 on purpose. Followed by "\r\n", the CR is byte 32768 and the LF byte
    // 32769, so a block boundary at 32768 falls between the two. The pair must still count as one
    // DOS line end, with no stray CR left in the line.
    const std::string block(32767, 'y');
    return {
        {"dos", "a\r\nb", {"a", "b"}, LineEndDos, "a\r\nb"},
        {"unix", "a\nb", {"a", "b"}, LineEndUnix, "a\nb"},
        {"mac", "a\n\rb", {"a", "b"}, LineEndMac, "a\n\rb"},
        {"dos final line end", "a\r\n", {"a", ""}, LineEndDos, "a\r\n"},
        {"unix final line end", "a\n", {"a", ""}, LineEndUnix, "a\n"},
        {"empty file", "", {""}, LineEndDos, ""},
        {"no line end", "abc", {"abc"}, LineEndDos, "abc"},
        {"only line ends", "\n\n\n", {"", "", "", ""}, LineEndUnix, "\n\n\n"},
        {"mixed: first line end decides", "a\r\nb\nc", {"a", "b", "c"}, LineEndDos, "a\r\nb\r\nc"},
        {"CR inside a line is dropped", "a\rb\n", {"ab", ""}, LineEndUnix, "ab\n"},
        {"lone CR line ends make one line", "a\rb\rc", {"abc"}, LineEndDos, "abc"},
        {"NUL bytes survive",
         std::string("a\0b\nc\0", 6),
         {std::string("a\0b", 3), std::string("c\0", 2)},
         LineEndUnix,
         std::string("a\0b\nc\0", 6)},
        {"long line across blocks",
         "x\n" + longLine + "\nx",
         {"x", longLine, "x"},
         LineEndUnix,
         "x\n" + longLine + "\nx"},
        {"exactly one block",
         std::string(32767, 'x') + "\n",
         {std::string(32767, 'x'), ""},
         LineEndUnix,
         std::string(32767, 'x') + "\n"},
        {"CR LF split over two blocks", block + "\r\nz", {block, "z"}, LineEndDos, block + "\r\nz"},
        {"no LF in the first block",
         std::string(40000, 'a') + "\nb",
         {std::string(40000, 'a'), "b"},
         LineEndDos,
         std::string(40000, 'a') + "\r\nb"},
        {"high bytes",
         "\xE4\xF6\xFC\n\xFF",
         {"\xE4\xF6\xFC", "\xFF"},
         LineEndUnix,
         "\xE4\xF6\xFC\n\xFF"},
    };
}

// Each row makes a full round trip: write the bytes, load them with detection, check the text, the
// state and the single reset broadcast, then save in the detected style and compare the bytes.
TEST(TextBufferLoadSave, BytesAndStyles)
{
    TempDir dir;
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.File("in.txt");
        const std::string out = dir.File("out.txt");
        WriteFile(in, c.bytes);
        CTextBuffer buffer;
        RecordingView view;
        // Attached before the load, so that the reset sent by Load itself is recorded.
        buffer.AttachView(&view);
        ASSERT_TRUE(buffer.Load(in, LineEndDetect));
        // Compared inside EXPECT_TRUE, so a failure does not print lines of 40000 bytes; the trace
        // above names the row.
        EXPECT_TRUE(Lines(buffer) == c.lines);
        EXPECT_EQ(buffer.GetLineEndStyle(), c.style);
        EXPECT_TRUE(buffer.IsInitialized());
        EXPECT_FALSE(buffer.IsModified());
        EXPECT_FALSE(buffer.IsReadOnly());
        // Column and line of -1 stand for "no change yet". A load replaces the text but does not
        // count as an edit.
        EXPECT_EQ(buffer.GetLastChange(), (TextPos{-1, -1}));
        // An ASSERT, because the lines below index updates[0] and would read past an empty vector.
        ASSERT_EQ(view.updates.size(), 1u);
        EXPECT_EQ(view.updates[0].hint, UPD_RESET);
        EXPECT_EQ(view.updates[0].line, -1);
        EXPECT_FALSE(view.updates[0].hasContext);

        ASSERT_TRUE(buffer.Save(out, LineEndDetect, true));
        EXPECT_TRUE(SameBytes(ReadFile(out), c.saved));
        // The view is declared after the buffer and so is destroyed first. Without detaching, the
        // buffer would be left holding a pointer to a dead view.
        buffer.DetachView(&view);
    }
}

// Three lines take two line ends, and the empty middle line puts them side by side. In Mac style
// "a", "", "b" becomes "a\n\r\n\rb", with nothing added after the last line.
TEST(TextBufferLoadSave, SaveInEachStyle)
{
    struct Case {
        int style;
        std::string bytes;
    } cases[] = {
        {LineEndDos, "a\r\n\r\nb"},
        {LineEndUnix, "a\n\nb"},
        {LineEndMac, "a\n\r\n\rb"},
    };
    TempDir dir;
    CTextBuffer buffer;
    Fill(buffer, {"a", "", "b"});
    for (const Case& c : cases) {
        ASSERT_TRUE(buffer.Save(dir.File("s.txt"), c.style, false));
        EXPECT_EQ(ReadFile(dir.File("s.txt")), c.bytes) << c.style;
    }
    // The style passed to Save is not remembered.
    EXPECT_EQ(buffer.GetLineEndStyle(), LineEndDos);
}

// The CR LF in the inserted text splits the line and is not stored as characters, while the NULs
// are. In a Unix buffer six bytes go in and five come out.
TEST(TextBufferLoadSave, EditedNulBytesSurviveSave)
{
    TempDir dir;
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.CreateEmpty(LineEndUnix));
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(
        buffer.InsertString(nullptr, 0, 0, std::string("x\0y\r\n\0", 6), endLine, endColumn));
    EXPECT_EQ((TextPos{endColumn, endLine}), (TextPos{1, 1}));
    ASSERT_TRUE(buffer.Save(dir.File("nul.bin")));
    EXPECT_EQ(ReadFile(dir.File("nul.bin")), std::string("x\0y\n\0", 5));
}

// The buffer is edited before the failing loads, so that the text, the modified flag and the undo
// history all hold something a failed load could destroy.
TEST(TextBufferLoadSave, FailedLoadKeepsTextHistoryAndState)
{
    TempDir dir;
    WriteFile(dir.File("a.txt"), "one\ntwo");
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.Load(dir.File("a.txt")));
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 3, "!", endLine, endColumn, CTextBuffer::Typing));
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    ::symlink("nowhere", dir.File("dangling").c_str());

    // The empty name stands for the folder itself: the Load below then gets dir.Path(). A missing
    // file, a folder, a pipe and a link to nothing are all refused.
    const char* refused[] = {"missing.txt", "", "fifo", "dangling"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // A new view for each name, so that the empty update list speaks for this one load only.
        RecordingView view;
        buffer.AttachView(&view);
        EXPECT_FALSE(buffer.Load(name[0] ? dir.File(name) : dir.Path()));
        EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"one!", "two"}));
        EXPECT_TRUE(buffer.IsModified());
        EXPECT_TRUE(buffer.CanUndo());
        EXPECT_EQ(buffer.GetLineEndStyle(), LineEndUnix);
        EXPECT_TRUE(view.updates.empty());
        buffer.DetachView(&view);
    }
}

// A load the progress stops fails like a failed read: the text and its history stay; the progress
// is told of every block, up to the file's size.
TEST(TextBufferLoadSave, LoadStoppedByItsProgressKeepsTheText)
{
    TempDir dir;
    WriteFile(dir.File("a.txt"), "one\ntwo");
    // The 20000 lines come to 208890 bytes, several blocks' worth, so the third progress call
    // arrives well before the end of the file. Each line ends in LF, hence the 20001 lines counted
    // later, the last one empty.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "line " + std::to_string(i) + "\n";
    WriteFile(dir.File("big.txt"), big);
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.Load(dir.File("a.txt")));
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 3, "!", endLine, endColumn, CTextBuffer::Typing));

    std::vector<long long> seen;
    RecordingView view;
    buffer.AttachView(&view);
    EXPECT_FALSE(
        buffer.Load(dir.File("big.txt"), LineEndDetect, [&](long long done, long long total) {
            EXPECT_EQ(total, static_cast<long long>(big.size()));
            seen.push_back(done);
            // Returns true for the first two calls and false for the third. Exactly three recorded
            // calls then show that the load asks no further once it has been told to stop.
            return seen.size() < 3;
        }));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"one!", "two"}));
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_TRUE(buffer.CanUndo());
    EXPECT_TRUE(view.updates.empty());

    seen.clear();
    // The same file loads once the progress lets it, which shows that the stopped attempt left
    // nothing in the buffer that blocks a later load.
    ASSERT_TRUE(buffer.Load(dir.File("big.txt"), LineEndDetect, [&](long long done, long long) {
        seen.push_back(done);
        return true;
    }));
    EXPECT_EQ(buffer.GetLineCount(), 20001);
    ASSERT_FALSE(seen.empty());
    // Equal neighbours would pass, but a value lower than the one before would not. The last value
    // has to be the full size.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), static_cast<long long>(big.size()));
    buffer.DetachView(&view);
}

// A large file loading into an empty buffer shows its first lines while the rest is read: read-
// only, refusing edits, with the detected line ends; then the whole text replaces them, writable.
// A load stopped after that leaves the buffer empty again; a reload never shows a first screen
// (the old text stays until the new one is all in); a small file shows none.
TEST(TextBufferLoadSave, LargeFileShowsItsFirstLinesWhileTheRestLoads)
{
    TempDir dir;
    std::string big;
    int lines = 0;
    // Derived from the buffer's own threshold, with 100000 bytes on top, so the file stays large
    // enough to get a first screen if the constant changes.
    while (static_cast<long long>(big.size()) < CTextBuffer::kFirstScreenFileSize + 100000)
        big += "line " + std::to_string(lines++) + "\r\n";
    WriteFile(dir.File("big.txt"), big);
    WriteFile(dir.File("small.txt"), "a\nb");

    // Holds what the buffer looked like inside the first-screen callback. That state is gone once
    // Load returns, so it has to be copied there and checked afterwards.
    struct Seen {
        int calls = 0;
        int lineCount = 0;
        bool loading = false;
        bool readOnly = false;
        bool editRefused = false;
        int style = -1;
        std::string first;
        long long doneThen = 0;
    };
    long long done = 0;
    // Stores the bytes read so far and, through the comma operator, returns true so that the load
    // goes on. The first-screen callback reads the same variable to learn how far the load had
    // come.
    auto progress = [&done](long long now, long long) { return done = now, true; };
    // Runs in the middle of a load, while the buffer holds only the first lines. It copies the
    // state, then tries an edit.
    auto watch = [](CTextBuffer& buffer, Seen& seen, long long doneNow) {
        ++seen.calls;
        seen.lineCount = buffer.GetLineCount();
        seen.loading = buffer.IsLoading();
        seen.readOnly = buffer.IsReadOnly();
        seen.style = buffer.GetLineEndStyle();
        seen.first = std::string(buffer.GetLine(0));
        seen.doneThen = doneNow;
        int endLine = 0;
        int endColumn = 0;
        seen.editRefused = !buffer.InsertString(nullptr, 0, 0, "x", endLine, endColumn) &&
                           buffer.GetLine(0) == seen.first;
    };

    CTextBuffer buffer;
    RecordingView view;
    buffer.AttachView(&view);
    Seen seen;
    ASSERT_TRUE(buffer.Load(dir.File("big.txt"), LineEndDetect, progress,
                            [&] { watch(buffer, seen, done); }));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.loading);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_TRUE(seen.editRefused);
    EXPECT_EQ(seen.style, LineEndDos);
    EXPECT_EQ(seen.first, "line 0");
    EXPECT_GT(seen.lineCount, 0);
    EXPECT_LE(seen.lineCount, CTextBuffer::kFirstScreenLines);
    // Strictly less than the file size: the callback has to come while part of the file is still
    // unread, or showing the first lines early would gain nothing.
    EXPECT_LT(seen.doneThen, static_cast<long long>(big.size()));
    EXPECT_FALSE(buffer.IsLoading());
    EXPECT_FALSE(buffer.IsReadOnly());
    // Each generated line ends in CR LF, so an empty line follows the last of them. The highest
    // numbered line is therefore at index lines - 1.
    EXPECT_EQ(buffer.GetLineCount(), lines + 1);
    EXPECT_EQ(buffer.GetLine(lines - 1), "line " + std::to_string(lines - 1));
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_FALSE(buffer.CanUndo());
    // Two resets: the first lines, then the whole text.
    EXPECT_EQ(view.updates.size(), 2u);

    // A reload: no first screen, the old text until the new one is in.
    Seen reload;
    ASSERT_TRUE(buffer.Load(dir.File("big.txt"), LineEndDetect, progress,
                            [&] { watch(buffer, reload, done); }));
    EXPECT_EQ(reload.calls, 0);
    buffer.DetachView(&view);

    // Stopped after the first screen: empty, as it was before.
    CTextBuffer stopped;
    Seen beforeStop;
    // The progress returns true until the first screen has been shown and false from then on, so
    // the load stops with the first lines already in the buffer. They have to be taken out again,
    // down to a line count of 0. The 0 handed to watch is a filler, as doneThen is not checked
    // here.
    EXPECT_FALSE(stopped.Load(
        dir.File("big.txt"), LineEndDetect,
        [&](long long, long long) { return beforeStop.calls == 0; },
        [&] { watch(stopped, beforeStop, 0); }));
    EXPECT_EQ(beforeStop.calls, 1);
    EXPECT_FALSE(stopped.IsInitialized());
    EXPECT_FALSE(stopped.IsLoading());
    EXPECT_FALSE(stopped.IsReadOnly());
    EXPECT_EQ(stopped.GetLineCount(), 0);

    CTextBuffer small;
    Seen none;
    ASSERT_TRUE(small.Load(dir.File("small.txt"), LineEndDetect, progress,
                           [&] { watch(small, none, done); }));
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(Lines(small), (std::vector<std::string>{"a", "b"}));
}

// The kernel lets root write to a 0444 file, and this test makes no exception for root. The
// read-only state is thus expected to follow from the file's mode, whoever runs the test.
TEST(TextBufferLoadSave, ReadOnlyFileLoadsReadOnly)
{
    TempDir dir;
    WriteFile(dir.File("ro.txt"), "text");
    ::chmod(dir.File("ro.txt").c_str(), 0444);
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.Load(dir.File("ro.txt")));
    EXPECT_TRUE(buffer.IsReadOnly());
}

TEST(TextBufferLoadSave, FailedSaveLeavesTargetAndState)
{
    TempDir dir;
    CTextBuffer buffer;
    Fill(buffer, {"new"});
    // Set by hand, so that a failed save which wrongly cleared the flag would show.
    buffer.SetModified(true);

    // A missing folder: nothing can be created there.
    EXPECT_FALSE(buffer.Save(dir.File("missing/out.txt")));
    EXPECT_TRUE(buffer.IsModified());

    // A pipe is not replaced by a plain file.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(buffer.Save(dir.File("pipe")));
    struct stat st = {};
    // lstat looks at the directory entry itself, so a plain file put in the pipe's place would
    // show up here.
    ASSERT_EQ(::lstat(dir.File("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(buffer.IsModified());

    // A write-protected file is not replaced, not even by root.
    WriteFile(dir.File("keep.txt"), "kept");
    ASSERT_EQ(::chmod(dir.File("keep.txt").c_str(), 0444), 0);
    EXPECT_FALSE(buffer.Save(dir.File("keep.txt")));
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_EQ(ReadFile(dir.File("keep.txt")), "kept");
    ASSERT_EQ(::lstat(dir.File("keep.txt").c_str(), &st), 0);
    // The mask keeps the permission, set-id and sticky bits and drops the file type, which st_mode
    // also carries.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // Removed so that the pipe is the only entry that should be left, which makes the expected
    // count below 1.
    std::filesystem::remove(dir.File("keep.txt"));

    // Nothing is left behind under a temporary name.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// Saves through a symbolic link. The file it points to has to take the new text and keep its mode
// 0640, while the link stays as it was.
TEST(TextBufferLoadSave, SaveReplacesTargetKeepingModeAndLinks)
{
    TempDir dir;
    const std::string target = dir.File("real.txt");
    const std::string link = dir.File("link.txt");
    WriteFile(target, "old contents");
    ::chmod(target.c_str(), 0640);
    ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);

    CTextBuffer buffer;
    Fill(buffer, {"fresh"});
    buffer.SetModified(true);
    ASSERT_TRUE(buffer.Save(link));
    EXPECT_FALSE(buffer.IsModified());

    struct stat st = {};
    // lstat reports on the link and stat on the file behind it. Both are needed: a save that
    // replaced the link with a plain file would still read back as "fresh".
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(target), "fresh");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison. Exactly two names also means that no temporary file was left.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST(TextBufferLoadSave, AnotherUsersFileInASharedFolderIsSavedAndKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root to make";
    constexpr uid_t owner = 4001;
    constexpr uid_t colleague = 4002;
    constexpr gid_t team = 4242;
    TempDir dir;
    // Lets other users pass through the temporary folder. Without it the colleague might not reach
    // the folders below, and the load would fail for the wrong reason.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    // A folder of the team, one whose files take its group, and one open to all with the
    // sticky bit: the colleague may write the file in each, but may not give a new one away.
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    } cases[] = {{"0775", 0775, 0664}, {"2775", 02775, 0664}, {"1777", 01777, 0666}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, team), 0);
        // The mode is set in a step of its own because the one given to mkdir is cut by the umask,
        // which would take away the group or world write bits these cases depend on.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/shared.c";
        WriteFile(path, "owner\n");
        ASSERT_EQ(::chown(path.c_str(), owner, team), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);

        // The steps are joined with &&, so the save is tried only after the load and the edit have
        // succeeded, and a failure in any of them makes the whole result false.
        EXPECT_TRUE(testsupport::RunAsUser(colleague, colleague, {team}, [&] {
            CTextBuffer buffer;
            int endLine = 0;
            int endColumn = 0;
            return buffer.Load(path) &&
                   buffer.InsertString(nullptr, 0, 0, "colleague ", endLine, endColumn) &&
                   buffer.Save(path);
        }));
        EXPECT_EQ(ReadFile(path), "colleague owner\n");
        struct stat st = {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // A file newly created by the colleague would carry user id 4002, and an ordinary user
        // cannot hand it over to 4001. Finding 4001 here means that the existing file itself took
        // the new text.
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, team);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"shared.c"});
    }
}

TEST(TextBufferLoadSave, EmptyDocumentSavesAnEmptyFile)
{
    TempDir dir;
    // A new document (one empty line), a document whose text was all deleted, and a buffer
    // without lines all write an empty file over the old contents.
    CTextBuffer fresh;
    ASSERT_TRUE(fresh.CreateEmpty(LineEndDos));
    CTextBuffer emptied;
    Fill(emptied, {"one", "two"});
    ASSERT_TRUE(emptied.DeleteRange(nullptr, 0, 0, 1, 3));
    CTextBuffer noLines;
    Fill(noLines, {"x"});
    noLines.Clear();
    ASSERT_EQ(noLines.GetLineCount(), 0);
    CTextBuffer* const buffers[] = {&fresh, &emptied, &noLines};
    for (CTextBuffer* buffer : buffers) {
        // Written afresh for each buffer, so the empty file found afterwards is the work of this
        // save and not of the one before.
        WriteFile(dir.File("e.txt"), "old contents\r\n");
        EXPECT_TRUE(buffer->Save(dir.File("e.txt")));
        EXPECT_EQ(ReadFile(dir.File("e.txt")), "");
        EXPECT_FALSE(buffer->IsModified());
    }
}

// An empty document and a cleared buffer are different states. The first is initialized and has
// one empty line, the second is neither initialized nor has any lines.
TEST(TextBufferLoadSave, CreateEmptyAndClear)
{
    CTextBuffer buffer;
    RecordingView view;
    buffer.AttachView(&view);
    EXPECT_FALSE(buffer.IsInitialized());
    EXPECT_EQ(buffer.GetLineCount(), 0);
    ASSERT_TRUE(buffer.CreateEmpty(LineEndUnix));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{""}));
    EXPECT_EQ(buffer.GetLineEndStyle(), LineEndUnix);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].hint, UPD_RESET);
    EXPECT_EQ(view.updates[0].line, -1);
    buffer.Clear();
    EXPECT_FALSE(buffer.IsInitialized());
    EXPECT_EQ(buffer.GetLineCount(), 0);
    buffer.DetachView(&view);
}

struct EditCase {
    const char* name;
    std::vector<std::string> before;
    bool insert;
    TextPos start;
    TextPos end; // deletions only
    std::string text;
    std::vector<std::string> after;
    TextPos reportedEnd; // insertions: the end position handed back
    unsigned hint;
    TextPos caretBefore;
    TextPos caretAfter;
};

// Runs each row against two attached views, with the first one named as the source. The text, the
// last change, both broadcasts and the moved caret are all checked after a single raw call.
TEST(TextBufferEdit, RawChangesHintsAndPositions)
{
    const EditCase cases[] = {
        {"insert CR LF",
         {"ab"},
         true,
         {1, 0},
         {},
         "x\r\ny",
         {"ax", "yb"},
         {1, 1},
         0x0003,
         {2, 0},
         {2, 1}},
        {"a lone LF is a character",
         {"ab"},
         true,
         {1, 0},
         {},
         "x\ny",
         {"ax\nyb"},
         {4, 0},
         0x0101,
         {2, 0},
         {5, 0}},
        {"a lone CR breaks the line",
         {"ab"},
         true,
         {1, 0},
         {},
         "p\rq",
         {"ap", "qb"},
         {1, 1},
         0x0003,
         {1, 0},
         {1, 0}},
        {"text ending in a line break",
         {"ab"},
         true,
         {2, 0},
         {},
         "x\r\n",
         {"abx", ""},
         {0, 1},
         0x0003,
         {0, 0},
         {0, 0}},
        {"two line breaks",
         {"ab", "c"},
         true,
         {1, 0},
         {},
         "\r\n\r\n",
         {"a", "", "b", "c"},
         {0, 2},
         0x0003,
         {0, 1},
         {0, 3}},
        {"NUL inside",
         {"ab"},
         true,
         {1, 0},
         {},
         std::string("x\0y", 3),
         {std::string("ax\0yb", 5)},
         {4, 0},
         0x0101,
         {1, 0},
         {1, 0}},
        {"delete across a line break",
         {"ab", "cd"},
         false,
         {1, 0},
         {1, 1},
         "",
         {"ad"},
         {},
         0x0003,
         {2, 1},
         {2, 0}},
        {"delete within a line",
         {"abcd"},
         false,
         {1, 0},
         {3, 0},
         "",
         {"ad"},
         {},
         0x0101,
         {2, 0},
         {1, 0}},
        {"delete three lines",
         {"ab", "cd", "ef", "gh"},
         false,
         {1, 0},
         {1, 2},
         "",
         {"af", "gh"},
         {},
         0x0003,
         {0, 3},
         {0, 1}},
        {"delete nothing", {"ab"}, false, {1, 0}, {1, 0}, "", {"ab"}, {}, 0x0101, {2, 0}, {2, 0}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTextBuffer buffer;
        Fill(buffer, c.before);
        RecordingView view;
        RecordingView other;
        buffer.AttachView(&view);
        buffer.AttachView(&other);
        // Has to be in place before the change, since the caret is expected to have moved by the
        // time the raw call returns.
        view.caret = c.caretBefore;
        if (c.insert) {
            // Starts at -1, which no row expects, so an end position that is never filled in
            // cannot pass by chance.
            int endLine = -1;
            int endColumn = -1;
            ASSERT_TRUE(buffer.RawInsert(&view, c.start.y, c.start.x, c.text, endLine, endColumn));
            EXPECT_EQ((TextPos{endColumn, endLine}), c.reportedEnd);
            EXPECT_EQ(buffer.GetLastChange(), c.reportedEnd);
        } else {
            ASSERT_TRUE(buffer.RawDelete(&view, c.start.y, c.start.x, c.end.y, c.end.x));
            // After a deletion the last change is where the removed text began; after an insertion
            // it is where the new text ends.
            EXPECT_EQ(buffer.GetLastChange(), c.start);
        }
        EXPECT_EQ(Lines(buffer), c.after);
        EXPECT_TRUE(buffer.IsModified());
        // Both views have to get the same broadcast, and the source is the first view in both. A
        // view can compare the source with itself to tell its own edits from those made elsewhere.
        for (RecordingView* v : {&view, &other}) {
            ASSERT_EQ(v->updates.size(), 1u);
            const auto& u = v->updates[0];
            EXPECT_EQ(u.source, &view);
            EXPECT_TRUE(u.hasContext);
            EXPECT_EQ(u.start, c.start);
            EXPECT_EQ(u.end, c.insert ? c.reportedEnd : c.end);
            EXPECT_EQ(u.hint, c.hint);
            EXPECT_EQ(u.line, c.start.y);
        }
        EXPECT_EQ(view.caret, c.caretAfter);
        EXPECT_EQ(buffer.GetUndoRecordCount(), 0) << "raw changes record nothing";
        buffer.DetachView(&view);
        buffer.DetachView(&other);
    }
}

TEST(TextBufferEdit, ContextsMovePositions)
{
    const InsertContext insert({2, 1}, {3, 2}); // "..\r\n..." inserted at column 2 of line 1
    const DeleteContext erase({2, 1}, {3, 2});
    struct Case {
        TextPos pos;
        TextPos afterInsert;
        TextPos afterDelete;
    } cases[] = {
        {{5, 0}, {5, 0}, {5, 0}}, // earlier line
        {{1, 1}, {1, 1}, {1, 1}}, // start line, before the start
        {{2, 1}, {2, 1}, {2, 1}}, // start line, at the start
        {{4, 1}, {5, 2}, {2, 1}}, // start line, after the start
        {{1, 2}, {1, 3}, {2, 1}}, // end line, before the end: inside the deleted range
        {{3, 2}, {3, 3}, {2, 1}}, // end line, at the end
        {{7, 2}, {7, 3}, {6, 1}}, // end line, after the end
        {{0, 4}, {0, 5}, {0, 3}}, // a later line
    };
    for (const Case& c : cases) {
        TextPos p = c.pos;
        insert.AdjustPosition(p);
        EXPECT_EQ(p, c.afterInsert) << c.pos.x << "," << c.pos.y;
        // AdjustPosition changes its argument in place, so the position is reset before the second
        // context is tried.
        p = c.pos;
        erase.AdjustPosition(p);
        EXPECT_EQ(p, c.afterDelete) << c.pos.x << "," << c.pos.y;
    }
}

TEST(TextBufferEdit, ReadOnlyRefusesEveryChange)
{
    CTextBuffer buffer;
    Fill(buffer, {"ab", "cd"});
    buffer.SetReadOnly(true);
    RecordingView view;
    buffer.AttachView(&view);
    int endLine = 0;
    int endColumn = 0;
    // All four calls use positions that are valid in this text, so read-only is the only reason to
    // refuse them. Both the raw calls and the ones that record undo have to check it.
    EXPECT_FALSE(buffer.RawInsert(&view, 0, 1, "x", endLine, endColumn));
    EXPECT_FALSE(buffer.RawDelete(&view, 0, 0, 1, 1));
    EXPECT_FALSE(buffer.InsertString(&view, 0, 1, "x", endLine, endColumn));
    EXPECT_FALSE(buffer.DeleteRange(&view, 0, 0, 1, 1));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(view.updates.empty());
    EXPECT_EQ(buffer.GetUndoRecordCount(), 0);
    EXPECT_FALSE(buffer.IsModified());
    buffer.DetachView(&view);
}

TEST(TextBufferEdit, PositionsOutsideTheTextAreRefused)
{
    CTextBuffer buffer;
    Fill(buffer, {"ab", "cd"});
    RecordingView view;
    buffer.AttachView(&view);
    int endLine = 0;
    int endColumn = 0;
    struct Range {
        int startLine, startColumn, endLine, endColumn;
    };
    for (const Range& r : std::vector<Range>{{0, 3, 0, 3},
                                             {0, -1, 0, 0},
                                             {2, 0, 2, 0},
                                             {-1, 0, 0, 0},
                                             {0, 2, 0, 1},
                                             {1, 0, 0, 1},
                                             {0, 0, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << r.startLine << ':' << r.startColumn << '-' << r.endLine
                                        << ':' << r.endColumn);
        // Only a row whose start and end are equal names a single position, so only those rows are
        // also tried as insertions.
        if (r.startLine == r.endLine && r.startColumn == r.endColumn) {
            EXPECT_FALSE(
                buffer.RawInsert(&view, r.startLine, r.startColumn, "x", endLine, endColumn));
            EXPECT_FALSE(
                buffer.InsertString(&view, r.startLine, r.startColumn, "x", endLine, endColumn));
        }
        EXPECT_FALSE(buffer.RawDelete(&view, r.startLine, r.startColumn, r.endLine, r.endColumn));
        EXPECT_FALSE(buffer.DeleteRange(&view, r.startLine, r.startColumn, r.endLine, r.endColumn));
    }
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(view.updates.empty());
    EXPECT_EQ(buffer.GetUndoRecordCount(), 0);
    buffer.DetachView(&view);
}

TEST(TextBufferEdit, CopyRange)
{
    CTextBuffer buffer;
    Fill(buffer, {"abc", "def", "ghi"});
    std::string out;
    buffer.CopyRange(0, 1, 0, 3, out);
    EXPECT_EQ(out, "bc");
    buffer.CopyRange(0, 1, 2, 2, out);
    EXPECT_EQ(out, "bc\r\ndef\r\ngh");
    buffer.CopyRange(0, 3, 1, 0, out, "\n");
    EXPECT_EQ(out, "\n");
    // An empty range still has to empty out, which holds "\n" from the call before.
    buffer.CopyRange(1, 2, 1, 2, out);
    EXPECT_EQ(out, "");
}

// Types 100 bytes one at a time at the end of a line. With storage in steps of 16, the length
// reaches a multiple of 16 six times, at 16, 32, 48, 64, 80 and 96, and the text has to survive
// each growth.
TEST(TextBufferEdit, LinesGrowInSixteenByteSteps)
{
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.CreateEmpty());
    int endLine = 0;
    int endColumn = 0;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(buffer.RawInsert(nullptr, 0, i, std::string(1, c), endLine, endColumn));
        expected += c;
    }
    EXPECT_EQ(buffer.GetLine(0), expected);
}

TEST(TextBufferEdit, LineStorageIsTheNextMultipleOfSixteenAboveTheLength)
{
    // Lines made in each way the buffer makes them: inserted, read by a load (packed), read as
    // a long line, and grown by typing.
    CLineArray lines;
    const std::string text(200000, 'q');
    struct Case {
        int length;
        int capacity;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {100, 112}};
    for (const Case& c : cases) {
        // Line -1 adds at the end. Each case thus makes two neighbouring lines, the inserted one
        // at an even index and the packed one at the odd index after it, which is why the check
        // below finds its case with i / 2.
        ASSERT_TRUE(lines.InsertLine(-1, text.data(), c.length));
        ASSERT_TRUE(lines.AppendPackedLine(text.data(), c.length, 1000));
    }
    for (int i = 0; i < lines.GetSize(); ++i) {
        const Case& c = cases[i / 2];
        EXPECT_EQ(lines[i].length, c.length) << i;
        EXPECT_EQ(lines[i].capacity, c.capacity) << i;
    }
    // Typing grows a line only when it is full, to the next step of 16.
    const int line = lines.GetSize() - 2; // the inserted line of 100 bytes
    for (int length = 101; length <= 130; ++length) {
        ASSERT_TRUE(lines.AppendToLine(line, "x", 1));
        // The length never reaches the capacity: at 111 bytes the line still fits 112, the 112th
        // byte takes it to 128 and the 128th to 144.
        EXPECT_EQ(lines[line].capacity, length < 112 ? 112 : length < 128 ? 128 : 144) << length;
    }

    // A line far longer than the load's blocks, loaded.
    TempDir dir;
    const std::string path = dir.File("long.txt");
    // The middle line is one byte short of four times 32768, so it has to be put together from
    // several blocks. The short lines around it show that its neighbours are not damaged.
    WriteFile(path, "ab\n" + text.substr(0, 131071) + "\r\nz");
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.Load(path));
    ASSERT_EQ(buffer.GetLineCount(), 3);
    EXPECT_EQ(buffer.GetLineLength(1), 131071);
    EXPECT_EQ(buffer.GetLine(2), "z");
}

// The flags sit on three different lines, so a wrong match would give a wrong line number. The
// last row asks for a valid single bit that no line carries and gets the same -1 as a bad flag.
TEST(TextBufferFlags, FindLineWithFlagTakesSingleBitsOnly)
{
    CTextBuffer buffer;
    Fill(buffer, std::vector<std::string>(6, "x"));
    buffer.ChangeLineFlag(1, LF_BOOKMARK_N(0), true, true);
    buffer.ChangeLineFlag(2, LF_BOOKMARK_N(1), true, true);
    buffer.ChangeLineFlag(4, LF_BOOKMARK, true, false);
    const std::pair<uint32_t, int> cases[] = {
        {0x3, -1}, // both bits are set, on lines 1 and 2: still no answer
        {LF_BOOKMARK_N(0) | LF_BOOKMARK, -1},
        {0, -1},
        {LF_BOOKMARK_N(0), 1},
        {LF_BOOKMARK_N(1), 2},
        {LF_BOOKMARK, 4},
        {LF_BOOKMARK_N(2), -1},
    };
    for (const auto& [flag, line] : cases)
        EXPECT_EQ(buffer.FindLineWithFlag(flag), line) << std::hex << flag;
}

TEST(TextBufferFlags, NumberedBookmarkMovesWithTwoBroadcasts)
{
    CTextBuffer buffer;
    Fill(buffer, std::vector<std::string>(8, "x"));
    // Set before the view is attached, so that the two updates counted below both come from the
    // move.
    buffer.ChangeLineFlag(2, LF_BOOKMARK_N(3), true, true);
    RecordingView view;
    buffer.AttachView(&view);
    buffer.ChangeLineFlag(5, LF_BOOKMARK_N(3), true, true);
    EXPECT_EQ(buffer.GetLineFlags(2), 0u);
    EXPECT_EQ(buffer.GetLineFlags(5), 0x8u);
    ASSERT_EQ(view.updates.size(), 2u);
    EXPECT_EQ(view.updates[0].line, 2);
    EXPECT_EQ(view.updates[1].line, 5);
    for (const auto& u : view.updates) {
        // A flag change moves no text, so the broadcast carries no edit context, and it names no
        // view as its source.
        EXPECT_EQ(u.hint, 0x0300u);
        EXPECT_EQ(u.source, nullptr);
        EXPECT_FALSE(u.hasContext);
    }

    // No change, no broadcast; a flag of several bits is ignored.
    view.updates.clear();
    buffer.ChangeLineFlag(5, LF_BOOKMARK_N(3), true, true);
    buffer.ChangeLineFlag(1, 0x3, true, false);
    buffer.ChangeLineFlag(1, 0, true, false);
    EXPECT_TRUE(view.updates.empty());
    EXPECT_EQ(buffer.GetLineFlags(1), 0u);

    EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK_N(3)), 5);
    EXPECT_EQ(buffer.FindLineWithFlag(LF_MARKED), -1);

    // Line -1 clears the flag wherever it is.
    buffer.ChangeLineFlag(-1, LF_BOOKMARK_N(3), false, true);
    EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK_N(3)), -1);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].line, 5);
    // The flag is already gone, so clearing it again sends nothing and the count stays at 1.
    buffer.ChangeLineFlag(-1, LF_BOOKMARK_N(3), false, true);
    EXPECT_EQ(view.updates.size(), 1u);

    // Plain bookmarks are not unique unless asked.
    buffer.ChangeLineFlag(1, LF_BOOKMARK, true, false);
    buffer.ChangeLineFlag(4, LF_BOOKMARK, true, false);
    EXPECT_EQ(buffer.GetLineFlags(1), LF_BOOKMARK);
    EXPECT_EQ(buffer.GetLineFlags(4), LF_BOOKMARK);
    buffer.DetachView(&view);
}

TEST(TextBufferFlags, BookmarkSearchWraps)
{
    CTextBuffer buffer;
    Fill(buffer, std::vector<std::string>(8, ""));
    EXPECT_EQ(buffer.NextBookmark(3), -1);
    EXPECT_EQ(buffer.PreviousBookmark(3), -1);
    buffer.ChangeLineFlag(3, LF_BOOKMARK, true, false);
    // The search begins beside the given line and goes all the way round, so the line itself is
    // looked at last. It is the answer only when no other line is bookmarked.
    EXPECT_EQ(buffer.NextBookmark(3), 3) << "a single bookmark finds itself";
    EXPECT_EQ(buffer.PreviousBookmark(3), 3);
    buffer.ChangeLineFlag(3, LF_BOOKMARK, false, false);

    buffer.ChangeLineFlag(2, LF_BOOKMARK, true, false);
    buffer.ChangeLineFlag(5, LF_BOOKMARK, true, false);
    buffer.ChangeLineFlag(6, LF_BOOKMARK_N(1), true, true); // numbered ones do not count
    struct Case {
        int line;
        int next;
        int previous;
    } cases[] = {{0, 2, 5}, {2, 5, 5}, {3, 5, 2}, {5, 2, 2}, {6, 2, 5}, {7, 2, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(buffer.NextBookmark(c.line), c.next) << c.line;
        EXPECT_EQ(buffer.PreviousBookmark(c.line), c.previous) << c.line;
    }
}

TEST(TextBufferViews, DetachDuringBroadcastAndUnknownView)
{
    // Records the update and then detaches itself while the buffer is still going through its
    // views. The buffer therefore has to allow its list of views to change in the middle of a
    // broadcast.
    struct SelfDetaching : RecordingView {
        void OnBufferUpdate(CTextBufferListener* source, const EditContext* context, unsigned hint,
                            int line) override
        {
            RecordingView::OnBufferUpdate(source, context, hint, line);
            buffer->DetachView(this);
        }
    };
    CTextBuffer buffer;
    Fill(buffer, {"ab"});
    SelfDetaching first;
    RecordingView second;
    first.buffer = &buffer;
    buffer.AttachView(&first);
    buffer.AttachView(&second);
    buffer.DetachView(nullptr); // not attached: ignored
    int endLine = 0;
    int endColumn = 0;
    // This first insertion has to reach both views: the removal of the first must not make the
    // broadcast skip the second. The next insertion reaches only the second, hence the counts of 1
    // and 2.
    ASSERT_TRUE(buffer.RawInsert(nullptr, 0, 0, "x", endLine, endColumn));
    ASSERT_TRUE(buffer.RawInsert(nullptr, 0, 0, "y", endLine, endColumn));
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(second.updates.size(), 2u);
    buffer.DetachView(&second);
}

// Keeps each reported modified state in order, so a test can check the number of calls as well as
// their values.
class RecordingOwner : public CTextBufferOwner
{
  public:
    void SetModifiedFlag(bool modified) override { calls.push_back(modified); }
    std::vector<bool> calls;
};

TEST(TextBufferEx, ForwardsModifiedStateToItsDocument)
{
    RecordingOwner owner;
    CTextBufferEx buffer(&owner);
    ASSERT_TRUE(buffer.CreateEmpty());
    int endLine = 0;
    int endColumn = 0;
    // A recorded edit, so that Undo has something to take back. Undoing it returns to the state
    // CreateEmpty left, and the owner is told false.
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 0, "a", endLine, endColumn, CTextBuffer::Typing));
    EXPECT_TRUE(buffer.IsModified());
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_FALSE(buffer.IsModified());
    // Exactly two entries: creating the empty document must not have reported anything to the
    // owner.
    EXPECT_EQ(owner.calls, (std::vector<bool>{true, false}));

    // Without a document the state is left alone.
    CTextBufferEx orphan;
    ASSERT_TRUE(orphan.CreateEmpty());
    ASSERT_TRUE(orphan.RawInsert(nullptr, 0, 0, "a", endLine, endColumn));
    // A plain CTextBuffer reports itself modified after such a raw insertion, as the edit tests
    // above check. Here the text changes but the flag stays false.
    EXPECT_FALSE(orphan.IsModified());
}

} // namespace
