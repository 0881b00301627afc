// Tests of the undo history: groups and merged typing, replay, the record limit, the saved
// position and the modified state, read-only buffers and the action texts.
#include "editortest.h"

using namespace editortest;

namespace
{

// Types one character the way the edit view does: a group of its own, merged with the previous
// characters unless it is a blank.
void Type(CTextBuffer& buffer, CTextBufferListener* view, TextPos& caret, char c)
{
    buffer.OpenUndoGroup(c != ' ');
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(view, caret.y, caret.x, std::string(1, c), endLine, endColumn,
                                    CTextBuffer::Typing));
    caret = {endColumn, endLine};
    buffer.CloseUndoGroup(view);
}

void TypeText(CTextBuffer& buffer, TextPos& caret, const std::string& text)
{
    for (char c : text)
        Type(buffer, nullptr, caret, c);
}

std::string UndoName(const CTextBuffer& buffer)
{
    std::string text;
    buffer.UndoText(text);
    return text;
}

std::string RedoName(const CTextBuffer& buffer)
{
    std::string text;
    buffer.RedoText(text);
    return text;
}

TEST(Undo, TypingMergesUntilABlank)
{
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TypeText(buffer, caret, "ab cd");
    EXPECT_EQ(buffer.GetLine(0), "ab cd");
    EXPECT_EQ(UndoName(buffer), "Typing");

    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "ab");
    EXPECT_EQ(cursor, (TextPos{2, 0})) << "where the blank was inserted";
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "");
    EXPECT_EQ(cursor, (TextPos{0, 0}));
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.Undo(cursor)) << "nothing left to undo";

    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "ab");
    EXPECT_EQ(cursor, (TextPos{2, 0}));
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "ab cd");
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_FALSE(buffer.Redo(cursor));
}

TEST(Undo, NewEditDiscardsRedoTail)
{
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TypeText(buffer, caret, "abc");
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_TRUE(buffer.CanRedo());
    caret = {0, 0};
    TypeText(buffer, caret, "x");
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_EQ(buffer.GetUndoRecordCount(), 1);
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "");
}

TEST(Undo, DeletionAcrossLinesRestoresLinesInAnyStyle)
{
    TempDir dir;
    for (const std::string bytes : {"ab\ncd\nef", "ab\r\ncd\r\nef", "ab\n\rcd\n\ref"}) {
        WriteFile(dir.File("f.txt"), bytes);
        CTextBuffer buffer;
        ASSERT_TRUE(buffer.Load(dir.File("f.txt")));
        ASSERT_TRUE(buffer.DeleteRange(nullptr, 0, 1, 2, 1, CTextBuffer::Delete));
        EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"af"}));
        EXPECT_EQ(buffer.GetUndoRecord(0).text, "b\r\ncd\r\ne");
        TextPos cursor;
        ASSERT_TRUE(buffer.Undo(cursor));
        EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab", "cd", "ef"}));
        EXPECT_EQ(cursor, (TextPos{1, 2})) << "a deletion undone puts the cursor at its end";
        EXPECT_FALSE(buffer.IsModified());
        ASSERT_TRUE(buffer.Save(dir.File("g.txt")));
        EXPECT_EQ(ReadFile(dir.File("g.txt")), bytes);
    }
}

TEST(Undo, NulBytesSurviveUndoAndRedo)
{
    CTextBuffer buffer;
    Fill(buffer, {std::string("a\0b", 3), std::string("\0\0", 2)});
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 0, 0, 1, 1, CTextBuffer::Cut));
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer),
              (std::vector<std::string>{std::string("a\0b", 3), std::string("\0\0", 2)}));
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 1, 1, std::string("\0\r\n\0", 4), endLine, endColumn,
                                    CTextBuffer::Paste));
    ASSERT_TRUE(buffer.Undo(cursor));
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(Lines(buffer),
              (std::vector<std::string>{std::string("a\0b", 3), std::string("\0\0", 2),
                                        std::string("\0\0", 2)}));
}

TEST(Undo, GroupsReplayWholeAndViewsFollow)
{
    CTextBuffer buffer;
    Fill(buffer, {"one", "two"});
    RecordingView view;
    buffer.AttachView(&view);
    // A paste over a selection: the deletion and the insertion undo together.
    buffer.OpenUndoGroup(false);
    ASSERT_TRUE(buffer.DeleteRange(&view, 0, 1, 1, 1, CTextBuffer::DeleteSelection));
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(
        buffer.InsertString(&view, 0, 1, "XY\r\nZ", endLine, endColumn, CTextBuffer::Paste));
    buffer.CloseUndoGroup(&view);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"oXY", "Zwo"}));
    EXPECT_EQ(UndoName(buffer), "Delete Selection") << "a group is named by its first record";
    ASSERT_EQ(view.actions.size(), 1u);
    EXPECT_EQ(view.actions[0], (std::pair<int, std::string>{CTextBuffer::Paste, "XY\r\nZ"}));

    view.updates.clear();
    view.caret = {3, 1};
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(cursor, (TextPos{1, 1}));
    EXPECT_EQ(RedoName(buffer), "Delete Selection");
    ASSERT_EQ(view.updates.size(), 2u);
    for (const auto& u : view.updates)
        EXPECT_EQ(u.source, nullptr) << "replayed changes come from no view";
    EXPECT_EQ(view.caret, (TextPos{3, 1})) << "the view's caret stays on its character";
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"oXY", "Zwo"}));
    EXPECT_EQ(cursor, (TextPos{1, 1}));
    buffer.DetachView(&view);
}

TEST(Undo, AutoIndentBecomesAGroupOfItsOwn)
{
    // The view indents from inside the closing of the Enter's group.
    struct IndentingView : RecordingView {
        void OnEditAction(int action, const std::string& text) override
        {
            RecordingView::OnEditAction(action, text);
            if (action == CTextBuffer::Typing && text == "\r\n") {
                int endLine = 0;
                int endColumn = 0;
                buffer->InsertString(nullptr, caret.y, caret.x, "\t", endLine, endColumn,
                                     CTextBuffer::AutoIndent);
                caret = {endColumn, endLine};
            }
        }
    };
    CTextBuffer buffer;
    Fill(buffer, {"\tx"});
    IndentingView view;
    view.buffer = &buffer;
    buffer.OpenUndoGroup(false);
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(&view, 0, 2, "\r\n", endLine, endColumn, CTextBuffer::Typing));
    view.caret = {endColumn, endLine};
    buffer.CloseUndoGroup(&view);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tx", "\t"}));
    EXPECT_EQ(UndoName(buffer), "Auto Indent");
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tx", ""}));
    EXPECT_EQ(UndoName(buffer), "Typing");
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tx"}));
}

TEST(Undo, SavedPositionDecidesModified)
{
    TempDir dir;
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TextPos cursor;
    TypeText(buffer, caret, "a b");
    EXPECT_TRUE(buffer.IsModified());

    // Saving, typing one character and undoing it: not modified.
    ASSERT_TRUE(buffer.Save(dir.File("s.txt")));
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_EQ(buffer.GetSavedPosition(), 3);
    TypeText(buffer, caret, " ");
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_FALSE(buffer.IsModified());

    // Undoing past the saved position marks it again; redoing back clears it.
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_FALSE(buffer.IsModified());

    // A save that fails changes nothing.
    caret = {3, 0};
    TypeText(buffer, caret, "z");
    EXPECT_FALSE(buffer.Save(dir.File("missing/s.txt")));
    EXPECT_EQ(buffer.GetSavedPosition(), 3);
    EXPECT_TRUE(buffer.IsModified());

    // A save that keeps the modified flag keeps the saved position too.
    ASSERT_TRUE(buffer.Save(dir.File("copy.txt"), LineEndDetect, false));
    EXPECT_EQ(buffer.GetSavedPosition(), 3);
    EXPECT_TRUE(buffer.IsModified());
}

TEST(Undo, SavedTextInDiscardedRedoTailIsUnreachable)
{
    TempDir dir;
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TypeText(buffer, caret, "a b");
    ASSERT_TRUE(buffer.Save(dir.File("s.txt"))); // saved at position 3: "a b"
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor)); // the blank and the b go together: "a" at position 1
    ASSERT_EQ(buffer.GetLine(0), "a");
    caret = {1, 0};
    TypeText(buffer, caret, "x"); // "ax" at position 2: the saved text is gone from the history
    EXPECT_EQ(buffer.GetSavedPosition(), -1);
    EXPECT_EQ(buffer.GetUndoPosition(), 2);
    EXPECT_TRUE(buffer.IsModified());
    // Neither undo nor redo may claim that "a" or "ax" is the saved "a b".
    while (buffer.CanUndo()) {
        ASSERT_TRUE(buffer.Undo(cursor));
        EXPECT_TRUE(buffer.IsModified()) << buffer.GetLine(0);
    }
    while (buffer.CanRedo()) {
        ASSERT_TRUE(buffer.Redo(cursor));
        EXPECT_TRUE(buffer.IsModified()) << buffer.GetLine(0);
    }
}

TEST(Undo, LimitDropsTheOldestGroup)
{
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    // Groups of two records: a letter merged into the preceding blank.
    for (int i = 0; i < 512; ++i)
        TypeText(buffer, caret, " a");
    ASSERT_EQ(buffer.GetUndoRecordCount(), 1024);
    TypeText(buffer, caret, " ");
    EXPECT_EQ(buffer.GetUndoRecordCount(), 1023) << "the 1025th record drops a whole group";
    EXPECT_TRUE(buffer.GetUndoRecord(0).flags & UNDO_GROUP_START);
    TextPos cursor;
    int steps = 0;
    while (buffer.CanUndo()) {
        ASSERT_TRUE(buffer.Undo(cursor));
        ++steps;
    }
    EXPECT_EQ(steps, 512);
    EXPECT_EQ(buffer.GetLine(0), " a") << "the oldest group can no longer be undone";
}

TEST(Undo, SavedPositionMovesDownWithDroppedRecords)
{
    TempDir dir;
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    for (int i = 0; i < 10; ++i)
        TypeText(buffer, caret, " a");
    ASSERT_TRUE(buffer.Save(dir.File("s.txt"))); // saved at 20 records
    const std::string saved(buffer.GetLine(0));
    for (int i = 0; i < 502; ++i)
        TypeText(buffer, caret, " a");
    ASSERT_EQ(buffer.GetUndoRecordCount(), 1024);
    TypeText(buffer, caret, " "); // drops the two oldest records
    EXPECT_EQ(buffer.GetSavedPosition(), 18);
    TextPos cursor;
    while (buffer.GetUndoPosition() > 18)
        ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(buffer.GetLine(0), saved);
    EXPECT_FALSE(buffer.IsModified());

    // Once the saved text itself has been dropped, no position claims it.
    CTextBuffer fresh;
    Fill(fresh, {""});
    caret = {0, 0};
    ASSERT_TRUE(fresh.Save(dir.File("t.txt"))); // saved at position 0: the empty text
    for (int i = 0; i < 513; ++i)
        TypeText(fresh, caret, " a");
    EXPECT_EQ(fresh.GetSavedPosition(), -1);
    while (fresh.CanUndo()) {
        ASSERT_TRUE(fresh.Undo(cursor));
        EXPECT_TRUE(fresh.IsModified());
    }
    EXPECT_NE(fresh.GetLine(0), "");
}

TEST(Undo, GroupLargerThanTheLimitStopsAtItsOldestRecord)
{
    CTextBuffer buffer;
    Fill(buffer, std::vector<std::string>(1500, "x"));
    TextPos caret;
    TypeText(buffer, caret, "q"); // an earlier step, dropped by the big group
    // An indent of 1500 lines at once.
    buffer.OpenUndoGroup(false);
    for (int line = 0; line < 1500; ++line) {
        int endLine = 0;
        int endColumn = 0;
        ASSERT_TRUE(
            buffer.InsertString(nullptr, line, 0, "\t", endLine, endColumn, CTextBuffer::Indent));
    }
    buffer.CloseUndoGroup(nullptr);
    EXPECT_EQ(buffer.GetUndoRecordCount(), 1024);
    EXPECT_TRUE(buffer.GetUndoRecord(0).flags & UNDO_GROUP_START);
    EXPECT_EQ(UndoName(buffer), "Indent");

    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_EQ(buffer.GetUndoPosition(), 0);
    // The 476 oldest indents are beyond recall; the others are gone.
    EXPECT_EQ(buffer.GetLine(0), "\tqx");
    EXPECT_EQ(buffer.GetLine(475), "\tx");
    EXPECT_EQ(buffer.GetLine(476), "x");
    EXPECT_EQ(buffer.GetLine(1499), "x");
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(buffer.GetLine(1499), "\tx");

    // The next step pushes the whole oversized group out, not only its oldest record: undo never
    // stops halfway through an indent.
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 0, "z", endLine, endColumn, CTextBuffer::Paste));
    EXPECT_EQ(buffer.GetUndoRecordCount(), 1);
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_EQ(buffer.GetLine(1499), "\tx");
    EXPECT_EQ(buffer.GetLine(476), "\tx");
}

TEST(Undo, NothingMovesWhileReadOnly)
{
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TypeText(buffer, caret, "ab");
    TextPos cursor{7, 7};
    ASSERT_TRUE(buffer.Undo(cursor));
    TypeText(buffer, caret = {0, 0}, "c");
    ASSERT_TRUE(buffer.Undo(cursor));
    buffer.SetReadOnly(true);
    const int position = buffer.GetUndoPosition();
    cursor = {7, 7};
    EXPECT_TRUE(buffer.CanRedo());
    EXPECT_FALSE(buffer.Redo(cursor));
    EXPECT_EQ(buffer.GetUndoPosition(), position);
    EXPECT_EQ(cursor, (TextPos{7, 7}));
    buffer.SetReadOnly(false);
    ASSERT_TRUE(buffer.Redo(cursor));
    buffer.SetReadOnly(true);
    EXPECT_FALSE(buffer.Undo(cursor));
    EXPECT_EQ(buffer.GetLine(0), "c");
}

TEST(Undo, ActionTexts)
{
    const std::pair<int, const char*> cases[] = {
        {CTextBuffer::Unknown, "Unknown"},
        {CTextBuffer::Paste, "Paste"},
        {CTextBuffer::DeleteSelection, "Delete Selection"},
        {CTextBuffer::Cut, "Cut"},
        {CTextBuffer::Typing, "Typing"},
        {CTextBuffer::Backspace, "Backspace"},
        {CTextBuffer::Indent, "Indent"},
        {CTextBuffer::DragAndDrop, "Drag And Drop"},
        {CTextBuffer::Replace, "Replace"},
        {CTextBuffer::Delete, "Delete"},
        {CTextBuffer::AutoIndent, "Auto Indent"},
    };
    CTextBuffer buffer;
    std::string text;
    for (const auto& [action, name] : cases) {
        EXPECT_TRUE(buffer.ActionText(action, text));
        EXPECT_EQ(text, name);
    }
    EXPECT_FALSE(buffer.ActionText(11, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(buffer.ActionText(-1, text));

    // A record of an unknown code gives an empty description.
    Fill(buffer, {""});
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 0, "x", endLine, endColumn, 42));
    EXPECT_EQ(UndoName(buffer), "");
    EXPECT_EQ(RedoName(buffer), "");
}

TEST(Undo, LoadAndCreateEmptyStartAFreshHistory)
{
    TempDir dir;
    WriteFile(dir.File("f.txt"), "x");
    CTextBuffer buffer;
    Fill(buffer, {""});
    TextPos caret;
    TypeText(buffer, caret, "abc");
    ASSERT_TRUE(buffer.Load(dir.File("f.txt")));
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_EQ(buffer.GetSavedPosition(), 0);
    TypeText(buffer, caret = {1, 0}, "y ");
    TextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    buffer.Clear();
    // A cleared buffer (a document between its contents and a reload) offers nothing to undo
    // or redo, and asking for the texts reads no record that is gone.
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_FALSE(buffer.Undo(cursor));
    EXPECT_FALSE(buffer.Redo(cursor));
    EXPECT_EQ(UndoName(buffer), "");
    EXPECT_EQ(RedoName(buffer), "");
    ASSERT_TRUE(buffer.CreateEmpty());
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.IsModified());
}

} // namespace

namespace
{

// The same edits on the buffer and on a plain list of lines must give the same text; undoing all
// of them must give back the loaded text, and redoing them the edited one. Loaded lines start in
// shared storage and move out as they grow, and the line array keeps a gap where it was last
// changed, so random edits all over a loaded file exercise both.
TEST(Undo, RandomEditsMatchAModelAndUndoBackToTheFile)
{
    TempDir dir;
    std::string bytes;
    std::vector<std::string> model;
    for (int i = 0; i < 300; ++i) {
        model.push_back("line " + std::to_string(i) +
                        std::string(static_cast<size_t>(i % 23), 'x'));
        bytes += model.back() + "\n";
    }
    model.emplace_back();
    WriteFile(dir.File("f.txt"), bytes);
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.Load(dir.File("f.txt")));
    const std::vector<std::string> original = model;

    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    const char* pieces[] = {"a", "bc", "\r\n", "x\r\ny\r\nz", ""};
    for (int step = 0; step < 400; ++step) {
        const int line = static_cast<int>(next(static_cast<unsigned>(model.size())));
        const int column = static_cast<int>(next(static_cast<unsigned>(model[line].size()) + 1));
        if (next(3) != 0) {
            const std::string text = step % 7 == 0 ? std::string("\0\n", 2) : pieces[next(5)];
            int endLine = 0;
            int endColumn = 0;
            ASSERT_TRUE(buffer.InsertString(nullptr, line, column, text, endLine, endColumn,
                                            CTextBuffer::Paste));
            // The model: CR LF breaks the line, everything else is a character.
            std::string tail = model[line].substr(static_cast<size_t>(column));
            model[line].resize(static_cast<size_t>(column));
            size_t pos = 0;
            int current = line;
            for (;;) {
                const size_t br = text.find("\r\n", pos);
                model[current] +=
                    text.substr(pos, br == std::string::npos ? std::string::npos : br - pos);
                if (br == std::string::npos)
                    break;
                model.insert(model.begin() + ++current, std::string());
                pos = br + 2;
            }
            EXPECT_EQ((TextPos{endColumn, endLine}),
                      (TextPos{static_cast<int>(model[current].size()), current}));
            model[current] += tail;
        } else {
            const int endLine =
                std::min(line + static_cast<int>(next(3)), static_cast<int>(model.size()) - 1);
            const int endColumn =
                endLine == line
                    ? column + static_cast<int>(
                                   next(static_cast<unsigned>(model[line].size() - column) + 1))
                    : static_cast<int>(next(static_cast<unsigned>(model[endLine].size()) + 1));
            ASSERT_TRUE(
                buffer.DeleteRange(nullptr, line, column, endLine, endColumn, CTextBuffer::Delete));
            model[line] = model[line].substr(0, static_cast<size_t>(column)) +
                          model[endLine].substr(static_cast<size_t>(endColumn));
            model.erase(model.begin() + line + 1, model.begin() + endLine + 1);
        }
        ASSERT_TRUE(Lines(buffer) == model) << "after step " << step;
    }
    const std::vector<std::string> edited = model;
    TextPos cursor;
    while (buffer.CanUndo())
        ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_TRUE(Lines(buffer) == original);
    EXPECT_FALSE(buffer.IsModified());
    while (buffer.CanRedo())
        ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_TRUE(Lines(buffer) == edited);
    EXPECT_TRUE(buffer.IsModified());
}

} // namespace
