// The source document against real files: byte-exact round trips, the modified marker, the
// marked line, and changes made to the file outside the editor (reload questions, write
// protection, vanished and replaced files, saving over an outside edit).
#include "scriptedpromptservice.h"
#include "testsupport.h"
#include "textdoc.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace
{

class TextDoc : public ::testing::Test
{
  protected:
    TextDoc() { testsupport::EnsureQApplication(); }

    // A document open on name with contents bytes, as the template opens one.
    std::unique_ptr<CTextDoc> Open(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.File(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        auto doc = std::make_unique<CTextDoc>();
        doc->m_bAutoDelete = false;
        EXPECT_TRUE(doc->OnOpenDocument(path));
        doc->SetPathName(path, false);
        return doc;
    }

    static void Insert(CTextDoc& doc, int line, int column, const std::string& text)
    {
        int endLine = 0;
        int endColumn = 0;
        ASSERT_TRUE(doc.GetBuffer()->InsertString(nullptr, line, column, text, endLine, endColumn));
    }

    // Sets the file's modification time to exactly (seconds, nanoseconds).
    static void SetMtime(const std::string& path, time_t seconds, long nanoseconds)
    {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static timespec Mtime(const std::string& path)
    {
        struct stat st = {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_mtim;
    }

    TempFolder folder{"textdoc-test"};
    CScriptedPromptService prompts;
};

TEST_F(TextDoc, SavesEveryFileBackByteForByte)
{
    std::string high;
    for (int c = 128; c < 256; ++c)
        high += static_cast<char>(c);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"dos.c", "int a;\r\n\r\nint b;\r\n"}, {"unix.c", "int a;\n\nint b;\n"},
        {"nofinal.c", "one\r\ntwo"},           {"nofinal_unix.c", "one\ntwo"},
        {"high.txt", high + "\r\n" + high},    {"empty.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Open(c.name, c.bytes);
        // An edit and its undo leave the text as it was loaded.
        Insert(*doc, 0, 0, "x");
        TextPos cursor;
        ASSERT_TRUE(doc->GetBuffer()->Undo(cursor));
        ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
        EXPECT_EQ(ReadWholeFile(doc->GetPathName()), c.bytes);
    }
    EXPECT_TRUE(prompts.Prompts().empty());
}

TEST_F(TextDoc, AnEditChangesExactlyItsBytesAndMixedLineEndsTakeTheFirstStyle)
{
    auto doc = Open("edit.c", "a\r\nb\r\nc");
    Insert(*doc, 2, 1, "!");
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ(ReadWholeFile(doc->GetPathName()), "a\r\nb\r\nc!");

    // A file whose lines end in different ways is written in the style of its first line end;
    // the text of every line stays.
    auto mixed = Open("mixed.c", "a\r\nb\nc\r\nd");
    ASSERT_TRUE(mixed->OnSaveDocument(mixed->GetPathName()));
    EXPECT_EQ(ReadWholeFile(mixed->GetPathName()), "a\r\nb\r\nc\r\nd");
}

TEST_F(TextDoc, TitleShowsTheModifiedStateAndSaveIsEnabledOnlyThen)
{
    auto doc = Open("main.c", "int a;\n");
    EXPECT_EQ(doc->GetTitle(), "main.c");
    CCmdUI save(ID_FILE_SAVE);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &save));
    EXPECT_FALSE(save.m_bEnabled);

    Insert(*doc, 0, 0, "x");
    EXPECT_EQ(doc->GetTitle(), "main.c *");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &save));
    EXPECT_TRUE(save.m_bEnabled);
    TextPos cursor;
    ASSERT_TRUE(doc->GetBuffer()->Undo(cursor));
    EXPECT_EQ(doc->GetTitle(), "main.c");

    Insert(*doc, 0, 0, "y");
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ(doc->GetTitle(), "main.c");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TextDoc, MarkedLine)
{
    auto doc = Open("marks.c", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    CTextBufferEx& buffer = *doc->GetBuffer();
    const int count = buffer.GetLineCount();
    const struct {
        int mark;
        int expected; // 0-based line that carries the mark afterwards, -1 none
    } steps[] = {
        {5, 4}, {9, 8}, {count + 1, 8}, {0, -1}, {count, count - 1}, {-3, -1}, {1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mark);
        doc->SetMarkedLine(s.mark);
        EXPECT_EQ(buffer.FindLineWithFlag(LF_MARKED), s.expected);
        int marked = 0;
        for (int line = 0; line < count; ++line)
            marked += (buffer.GetLineFlags(line) & LF_MARKED) != 0;
        EXPECT_EQ(marked, s.expected < 0 ? 0 : 1);
    }
}

TEST_F(TextDoc, OutsideChangeIsOfferedForReloadOnce)
{
    // Each way of changing a file that keeps its size and its second of modification time.
    enum class How { SameSecondInPlace, ReplacedKeepingTime };
    for (How how : {How::SameSecondInPlace, How::ReplacedKeepingTime}) {
        for (bool modified : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(how) << " modified " << modified);
            prompts.Clear();
            auto doc = Open("watched.c", "aaaa\n");
            const std::string path = doc->GetPathName();
            SetMtime(path, 1700000000, 100);
            ASSERT_TRUE(doc->ReadFileState());
            if (modified)
                Insert(*doc, 0, 0, "z");
            if (how == How::SameSecondInPlace) {
                ASSERT_TRUE(WriteWholeFile(path, "bbbb\n"));
                SetMtime(path, 1700000000, 200);
            } else {
                const std::string other = folder.File("other.c");
                ASSERT_TRUE(WriteWholeFile(other, "bbbb\n"));
                SetMtime(other, 1700000000, 100);
                ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
            }
            prompts.AnswerMessageBox(IDNO);
            EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Kept);
            ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
            const auto box = prompts.MessageBoxes()[0];
            EXPECT_EQ(box.text.substr(0, path.size() + 2), path + "\n\n");
            EXPECT_EQ(box.text.find("(IMPORTANT") != std::string::npos, modified);
            EXPECT_EQ(box.style,
                      modified ? (MB_YESNO | MB_ICONWARNING) : (MB_YESNO | MB_ICONINFORMATION));
            // The answer No is remembered: the same change is not asked about again.
            EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Unchanged);
            EXPECT_EQ(prompts.MessageBoxes().size(), 1u);
            EXPECT_EQ(doc->GetBuffer()->GetLine(0), modified ? "zaaaa" : "aaaa");
        }
    }
}

TEST_F(TextDoc, ReloadTakesTheFileAndClearsTheMarker)
{
    auto doc = Open("reload.c", "old\n");
    Insert(*doc, 0, 0, "x");
    ASSERT_EQ(doc->GetTitle(), "reload.c *");
    ASSERT_TRUE(WriteWholeFile(doc->GetPathName(), "new text\n"));
    prompts.AnswerMessageBox(IDYES);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Reloaded);
    EXPECT_EQ(doc->GetBuffer()->GetLine(0), "new text");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "reload.c");
    EXPECT_FALSE(doc->GetBuffer()->CanUndo());
}

TEST_F(TextDoc, WriteProtectionFollowsTheFileAndDoesNotHideNewContents)
{
    auto doc = Open("prot.c", "abc\n");
    const std::string path = doc->GetPathName();
    EXPECT_FALSE(doc->GetBuffer()->IsReadOnly());

    // Only the protection changes: taken over without a question.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Unchanged);
    EXPECT_TRUE(prompts.MessageBoxes().empty());
    EXPECT_TRUE(doc->GetBuffer()->IsReadOnly());
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Unchanged);
    EXPECT_FALSE(doc->GetBuffer()->IsReadOnly());

    // Protection and contents change together: the protection is taken over and the reload is
    // still offered, so the outside edit is not overwritten by the next save.
    ASSERT_TRUE(WriteWholeFile(path, "outside\n"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    prompts.AnswerMessageBox(IDYES);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Reloaded);
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(doc->GetBuffer()->GetLine(0), "outside");
    EXPECT_TRUE(doc->GetBuffer()->IsReadOnly());
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
}

TEST_F(TextDoc, ReadOnlyFileRefusesEditsAndItsSaveFails)
{
    const std::string path = folder.File("ro.c");
    ASSERT_TRUE(WriteWholeFile(path, "fixed\n"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    auto doc = std::make_unique<CTextDoc>();
    doc->m_bAutoDelete = false;
    ASSERT_TRUE(doc->OnOpenDocument(path));
    doc->SetPathName(path, false);
    EXPECT_TRUE(doc->IsReadOnly());
    int endLine = 0;
    int endColumn = 0;
    EXPECT_FALSE(doc->GetBuffer()->InsertString(nullptr, 0, 0, "x", endLine, endColumn));

    // Made writable by hand in the editor, the save is still refused by the file's protection.
    doc->SetReadOnly(false);
    Insert(*doc, 0, 0, "x");
    EXPECT_FALSE(doc->OnSaveDocument(path));
    const auto boxes = prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot save the file\n\n" + path +
                                 "\n\nMaybe the file is currently used by another application.");
    EXPECT_EQ(ReadWholeFile(path), "fixed\n");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "ro.c *");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
}

TEST_F(TextDoc, SaveOverAnOutsideEditAsksFirst)
{
    auto doc = Open("save.c", "mine\n");
    const std::string path = doc->GetPathName();
    Insert(*doc, 0, 0, "x");

    // Yes: the outside text is reloaded, and that is what gets saved.
    ASSERT_TRUE(WriteWholeFile(path, "theirs\n"));
    prompts.AnswerMessageBox(IDYES);
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadWholeFile(path), "theirs\n");
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);

    // No: the editor's text is saved over the file.
    Insert(*doc, 0, 0, "y");
    ASSERT_TRUE(WriteWholeFile(path, "again and again\n"));
    prompts.AnswerMessageBox(IDNO);
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadWholeFile(path), "ytheirs\n");
    EXPECT_EQ(prompts.MessageBoxes().size(), 2u);
    // What was just written is not an outside change.
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Unchanged);
    EXPECT_EQ(prompts.MessageBoxes().size(), 2u);
}

TEST_F(TextDoc, FailedReloadAtSaveStopsTheSave)
{
    auto doc = Open("fail.c", "mine\n");
    const std::string path = doc->GetPathName();
    Insert(*doc, 0, 0, "x");
    // A name that now leads to a file which opens but cannot be read.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
    prompts.AnswerMessageBox(IDYES);
    EXPECT_FALSE(doc->OnSaveDocument(path));
    const auto boxes = prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text,
              "Cannot re-open the file\n\n" + path + "\n\nConverting existing file to read-only");
    EXPECT_EQ(boxes[2].text.rfind("Cannot save the file\n\n" + path, 0), 0u);
    EXPECT_EQ(boxes[2].style, MB_OK | MB_ICONWARNING);
    struct stat st = {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(doc->IsModified());
    // The document refuses edits until the file can be read again.
    int endLine = 0;
    int endColumn = 0;
    EXPECT_FALSE(doc->GetBuffer()->InsertString(nullptr, 0, 0, "q", endLine, endColumn));
}

TEST_F(TextDoc, ALinkPlantedInTheFilesPlaceIsNeverWrittenThrough)
{
    auto doc = Open("shared.c", "mine\n");
    const std::string path = doc->GetPathName();
    const std::string victim = folder.File("victim.rc");
    ASSERT_TRUE(WriteWholeFile(victim, "precious\n"));
    Insert(*doc, 0, 0, "x");
    // Someone who may replace entries of the folder puts a link in the file's place.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

    // No (keep my text): the save names where the name leads now and writes nothing there.
    prompts.AnswerMessageBox(IDNO);
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadWholeFile(victim), "precious\n");
    struct stat st = {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(doc->IsModified());
    const auto boxes = prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind("Cannot save the file\n\n" + path, 0), 0u);
    EXPECT_NE(boxes[1].text.find("\"" + victim + "\""), std::string::npos) << boxes[1].text;

    // Saved under another name, the text is safe; a link that was there when the document was
    // opened is followed as before.
    const std::string real = folder.File("real.c");
    const std::string link = folder.File("link.c");
    ASSERT_TRUE(WriteWholeFile(real, "old\n"));
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    auto linked = std::make_unique<CTextDoc>();
    linked->m_bAutoDelete = false;
    ASSERT_TRUE(linked->OnOpenDocument(link));
    linked->SetPathName(link, false);
    Insert(*linked, 0, 0, "new ");
    EXPECT_TRUE(linked->OnSaveDocument(linked->GetPathName()));
    EXPECT_EQ(ReadWholeFile(real), "new old\n");
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(TextDoc, VanishedFileAsksNothingAndSaveWritesItAgain)
{
    auto doc = Open("gone.c", "keep\n");
    const std::string path = doc->GetPathName();
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Unchanged);
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadWholeFile(path), "keep\n");
    EXPECT_TRUE(prompts.MessageBoxes().empty());
    // The new file is the one watched now.
    ASSERT_TRUE(WriteWholeFile(path, "changed\n"));
    prompts.AnswerMessageBox(IDNO);
    EXPECT_EQ(doc->CheckFileChanged(), CTextDoc::FileCheck::Kept);
}

TEST_F(TextDoc, SaveAsOffersTheSourceFiltersAndWatchesTheNewName)
{
    auto doc = std::make_unique<CTextDoc>();
    doc->m_bAutoDelete = false;
    ASSERT_TRUE(doc->OnNewDocument());
    doc->SetTitle("a b.c");
    const std::string target = folder.File("saved.c");
    prompts.AnswerFile(target);
    ASSERT_TRUE(doc->DoSave({}));
    ASSERT_EQ(prompts.Prompts().size(), 1u);
    const auto& request = prompts.Prompts()[0].request;
    EXPECT_EQ(request.initialName.substr(0, 1), "a");
    ASSERT_EQ(request.filters.size(), 7u);
    EXPECT_EQ(request.filters[3].pattern, "*.s");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(ReadWholeFile(target), "");
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetWatchedFile(), target);
}

TEST_F(TextDoc, SendAsMessageAttachesACopyOfTheEditorText)
{
    // A stand-in mail program that notes what it was asked to attach.
    const std::string bin = folder.File("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string noted = folder.File("noted.txt");
    ASSERT_TRUE(WriteWholeFile(bin + "/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + noted +
                                                       ".tmp\"\nmv \"" + noted + ".tmp\" \"" +
                                                       noted + "\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-email").c_str(), 0755), 0);
    testsupport::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");

    auto doc = Open("mail me.c", "on disk\n");
    Insert(*doc, 0, 0, "edited ");
    CCmdUI state(ID_FILE_SEND_MAIL);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SEND_MAIL, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_TRUE(state.m_bEnabled);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SEND_MAIL, CN_COMMAND, nullptr));
    std::optional<std::string> args;
    for (int i = 0; i < 1000 && !(args = ReadWholeFile(noted)); ++i)
        usleep(10000);
    ASSERT_TRUE(args.has_value()) << "the mail program was not started";
    ASSERT_EQ(args->rfind("--attach\n", 0), 0u) << *args;
    const std::string copy = args->substr(9, args->size() - 10);
    EXPECT_EQ(copy.substr(copy.size() - 10), "/mail me.c");
    EXPECT_EQ(ReadWholeFile(copy), "edited on disk\n");
    // The document itself is untouched: still modified, file unchanged.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadWholeFile(doc->GetPathName()), "on disk\n");
    unlink(copy.c_str());
    rmdir(copy.substr(0, copy.size() - 10).c_str());
}

TEST_F(TextDoc, LinesAreHandedOutInOrder)
{
    auto doc = Open("lines.c", "a\r\n\r\nccc");
    std::vector<std::string> lines;
    const char* text = nullptr;
    int length = 0;
    while (doc->GetNextLine(text, length))
        lines.emplace_back(text, static_cast<size_t>(length));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "ccc"}));
}

} // namespace
