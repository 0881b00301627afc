// The edit view driven through its keys, mouse and commands: typing, overwrite, deleting,
// indenting, undo groups and their names, the clipboard, drops, and every byte from 0 to 255.
#include "codepage1252.h"
#include "editorcommands.h"
#include "editoruitest.h"

#include <QClipboard>
#include <QMimeData>
#include <functional>

using namespace editoruitest;

namespace
{

using EditView = EditViewTest;

// A blank opens a new undo group, so "ab cd" is recorded as "ab" and then " cd". The first Ctrl+Z
// takes back the blank together with the word after it and leaves the caret at (2, 0).
TEST_F(EditView, TypedRunsUndoAsOneStepAndABlankStartsTheNext)
{
    Load({""});
    Type("ab cd");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab cd"}));
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "&Undo Typing\tCtrl+Z");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(Pos(Cursor()), Pos({2, 0}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{""}));
    // With both groups undone the menu text loses its step name, and the name turns up on the redo
    // command instead.
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "&Undo\tCtrl+Z");
    EXPECT_EQ(MenuText(ID_EDIT_REDO), "&Redo Typing\tCtrl+Y");
    Key(Qt::Key_Y, Qt::ControlModifier);
    // One Ctrl+Y restores one group, so two are needed to get the whole line back.
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab cd"}));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
}

TEST_F(EditView, ACaretSetPastTheTextLandsInsideItAndTypingWorks)
{
    Load({"ab", "cd"});
    const std::pair<TextPos, TextPos> cases[] = {
        {{9, 0}, {2, 0}}, {{0, 7}, {0, 1}}, {{-4, -2}, {0, 0}}, {{1, 1}, {1, 1}}};
    for (const auto& [asked, landed] : cases) {
        view.SetCursorPos(asked);
        EXPECT_EQ(Pos(Cursor()), Pos(landed));
    }
    view.SetCursorPos({9, 0});
    EXPECT_EQ(Pos(Cursor()), Pos({2, 0}));
    Type("x");
    view.SetCursorPos({5, 9});
    EXPECT_EQ(Pos(Cursor()), Pos({2, 1}));
    Type("y");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"abx", "cdy"}));
}

// Column 7 is the end of "\tint a;", the tab counting as one character. Enter first breaks the
// line and then copies the leading tab as a separate step, so the first undo removes only the tab
// and the second removes the line break.
TEST_F(EditView, EnterIndentsAsItsOwnUndoStep)
{
    Load({"\tint a;"});
    Caret({7, 0});
    Key(Qt::Key_Return);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tint a;", "\t"}));
    EXPECT_EQ(Pos(Cursor()), Pos({1, 1}));
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "&Undo Auto Indent\tCtrl+Z");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tint a;", ""}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"\tint a;"}));
}

// The undo name is the sensitive check here: a paste of nothing that still recorded a step, or
// indented once more, would change either the lines or the "Auto Indent" name left by Enter.
TEST_F(EditView, APasteOrACancelledDropThatChangesNothingDoesNotIndentAgain)
{
    Load({"    x"});
    Caret({5, 0});
    Key(Qt::Key_Return);
    ASSERT_EQ(Lines(buffer), (std::vector<std::string>{"    x", "    "}));
    QGuiApplication::clipboard()->clear();
    Key(Qt::Key_V, Qt::ControlModifier); // enabled or not, nothing may change
    view.DoCommand(ID_EDIT_PASTE);
    // An empty string is a different case from a cleared clipboard: text is present but has no
    // characters. Both must leave the buffer alone.
    QGuiApplication::clipboard()->setText("");
    view.DoCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"    x", "    "}));
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "&Undo Auto Indent\tCtrl+Z");
}

TEST_F(EditView, Overwrite)
{
    Load({"abc", "line 1", "last"});
    Key(Qt::Key_Insert);
    EXPECT_TRUE(view.GetOverwriteMode());
    Caret({1, 0});
    // Inside the line a typed character replaces the one at the caret, so "abc" becomes "axc". At
    // the line end there is nothing to replace, so "yz" is appended and gives "axcyz".
    Type("x");
    Caret({3, 0});
    Type("yz");
    EXPECT_EQ(Lines(buffer)[0], "axcyz");
    // Enter above the last line only moves to the start of the next line.
    Caret({2, 1});
    Key(Qt::Key_Return);
    EXPECT_EQ(Pos(Cursor()), Pos({0, 2}));
    EXPECT_EQ(buffer.GetLineCount(), 3);
    // The last line has no next line to move to, so here Enter does insert a break and the count
    // goes from 3 to 4.
    Caret({4, 2});
    Key(Qt::Key_Return);
    EXPECT_EQ(buffer.GetLineCount(), 4);
    // Tab moves to the next tab stop without changing text.
    Caret({1, 1});
    Key(Qt::Key_Tab);
    EXPECT_EQ(Pos(Cursor()), Pos({4, 1}));
    EXPECT_EQ(Lines(buffer)[1], "line 1");
    Key(Qt::Key_Insert);
    EXPECT_FALSE(view.GetOverwriteMode());
}

// One row of the table below: the text and caret before the key, and the text and caret expected
// after it. The name is printed when a row fails.
struct DeleteCase {
    const char* name;
    std::vector<std::string> lines;
    TextPos caret;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> expected;
    TextPos caretAfter;
};

TEST_F(EditView, DeleteAndBackspace)
{
    // An empty modifiers field means no modifier. Ctrl+Delete at column 4 of "foo bar baz" removes
    // "bar " with its trailing blank, while Ctrl+Backspace at column 7 of "foo bar" removes only
    // "bar" and keeps the blank before it.
    const std::vector<DeleteCase> cases = {
        {"Delete inside a line", {"abc"}, {1, 0}, Qt::Key_Delete, {}, {"ac"}, {1, 0}},
        {"Delete at a line end joins", {"ab", "cd"}, {2, 0}, Qt::Key_Delete, {}, {"abcd"}, {2, 0}},
        {"Delete at the text end", {"ab", "cd"}, {2, 1}, Qt::Key_Delete, {}, {"ab", "cd"}, {2, 1}},
        {"Backspace", {"abc"}, {2, 0}, Qt::Key_Backspace, {}, {"ac"}, {1, 0}},
        {"Backspace joins", {"ab", "cd"}, {0, 1}, Qt::Key_Backspace, {}, {"abcd"}, {2, 0}},
        {"Backspace at the start", {"ab"}, {0, 0}, Qt::Key_Backspace, {}, {"ab"}, {0, 0}},
        {"Ctrl+Delete between words",
         {"foo bar baz"},
         {4, 0},
         Qt::Key_Delete,
         Qt::ControlModifier,
         {"foo baz"},
         {4, 0}},
        {"Ctrl+Backspace",
         {"foo bar"},
         {7, 0},
         Qt::Key_Backspace,
         Qt::ControlModifier,
         {"foo "},
         {4, 0}},
    };
    for (const DeleteCase& c : cases) {
        Load(c.lines);
        Caret(c.caret);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Lines(buffer), c.expected) << c.name;
        EXPECT_EQ(Pos(Cursor()), Pos(c.caretAfter)) << c.name;
    }
    // Nothing recorded when nothing was deleted.
    Load({"ab"});
    // Column 2 is the end of the only line, so Delete has nothing to remove or join. An empty step
    // recorded anyway would make CanUndo true.
    Caret({2, 0});
    Key(Qt::Key_Delete);
    EXPECT_FALSE(buffer.CanUndo());
}

// Only the end of the resulting selection is stored per row, because its start is expected at
// column 0 in each of them.
struct IndentCase {
    const char* name;
    std::vector<std::string> lines;
    TextPos selStart;
    TextPos selEnd;
    int key;
    std::vector<std::string> expected;
    TextPos selEndAfter;
};

TEST_F(EditView, BlockIndentAndUnindent)
{
    const std::vector<std::string> five = {"a", "b", "c", "d", "e", "f"};
    // A selection that ends inside a line grows to the start of the following line, as (3, 4)
    // becomes (0, 5). The last line has no following one, so there it ends at the line's own end,
    // (3, 1) for "\tbb". Unindent removes up to one tab stop of 4: six blanks become two, two
    // blanks with a tab vanish together, and "letter" stays.
    const std::vector<IndentCase> cases = {
        {"ending at column 0 leaves that line",
         five,
         {0, 1},
         {0, 4},
         Qt::Key_Tab,
         {"a", "\tb", "\tc", "\td", "e", "f"},
         {0, 4}},
        {"ending inside a line takes it",
         {"a", "bb", "cc", "dd", "eeee", "f"},
         {1, 1},
         {3, 4},
         Qt::Key_Tab,
         {"a", "\tbb", "\tcc", "\tdd", "\teeee", "f"},
         {0, 5}},
        {"ending on the last line",
         {"a", "bb"},
         {0, 0},
         {1, 1},
         Qt::Key_Tab,
         {"\ta", "\tbb"},
         {3, 1}},
        {"unindent",
         {"      six", "  \tx", "letter", "\t\ty"},
         {0, 0},
         {1, 3},
         Qt::Key_Backtab,
         {"  six", "x", "letter", "\ty"},
         {2, 3}},
    };
    for (const IndentCase& c : cases) {
        Load(c.lines);
        view.SetSelection(c.selStart, c.selEnd);
        // The caret and the anchor are put on the two ends of the selection, so that all three
        // agree before the key arrives.
        view.SetCursorPos(c.selEnd);
        view.SetAnchor(c.selStart);
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        Key(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Lines(buffer), c.expected) << c.name;
        TextPos start;
        TextPos end;
        view.GetSelection(start, end);
        EXPECT_EQ(Pos(end), Pos(c.selEndAfter)) << c.name;
        EXPECT_EQ(start.x, 0) << c.name;
        // However many lines were changed, a single Ctrl+Z must bring back all of them.
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Lines(buffer), c.lines) << c.name << ": one undo step";
    }
    // Shift+Tab without a selection moves the caret to the previous tab stop.
    Load({"\tab  cd"});
    // Column 5 is the "c", which is shown at column 8 because the tab fills 0 to 3. The stop
    // before it is 4, where the "a" at index 1 stands.
    Caret({5, 0});
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Pos(Cursor()), Pos({1, 0}));
}

// Without a selection, Shift+Tab moves the caret back to the tab stop before it and Tab in
// overwrite mode moves it on towards the next one (stopping after a tab), with tab size 4.
TEST_F(EditView, CaretMovesBetweenTabStops)
{
    struct Case {
        const char* line;
        int from;
        int key;
        int to;
    };
    // The positions are character indexes, but the stops are counted in shown columns. Index 7 of
    // "\tab  cd" is shown at column 10, the stop before it is 8, and that is index 5. In the last
    // row the line ends at shown column 6, before the stop at 8, so the caret stops at the line
    // end.
    const Case cases[] = {
        {"\tab  cd", 7, Qt::Key_Backtab, 5}, {"\tab  cd", 3, Qt::Key_Backtab, 1},
        {"\tab  cd", 1, Qt::Key_Backtab, 0}, {"ab\tcd", 5, Qt::Key_Backtab, 3},
        {"ab\tcd", 3, Qt::Key_Backtab, 0},   {"abcdefgh", 8, Qt::Key_Backtab, 4},
        {"abcdefgh", 6, Qt::Key_Backtab, 4}, {"abcdefgh", 0, Qt::Key_Backtab, 0},
        {"abcdefgh", 1, Qt::Key_Tab, 4},     {"abcdefgh", 4, Qt::Key_Tab, 8},
        {"a\tbc", 0, Qt::Key_Tab, 2},        {"ab\tcd", 3, Qt::Key_Tab, 5},
    };
    for (const Case& c : cases) {
        Load({c.line});
        // Insert is a toggle, so it is pressed only while the mode is off; pressing it for every
        // Tab row could switch overwrite off again.
        if (c.key == Qt::Key_Tab && !view.GetOverwriteMode())
            Key(Qt::Key_Insert);
        Caret({c.from, 0});
        Key(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Pos(Cursor()), Pos({c.to, 0})) << c.line << " from " << c.from;
        EXPECT_EQ(Lines(buffer), std::vector<std::string>{c.line}) << "the text stays";
    }
}

TEST_F(EditView, CutPasteAndTheClipboardWithLfAndCrLf)
{
    Load({"one", "two"});
    // The selection covers "ne", the line break and "tw", so the cut joins the remaining "o" of
    // each line into "oo".
    view.SetSelection({1, 0}, {2, 1});
    view.SetCursorPos({2, 1});
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ne\ntw");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"oo"}));
    // The cut left no selection, and without one there is nothing to cut.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));

    // The first text mixes CR LF, a lone LF and a lone CR, and each must count as exactly one line
    // break. Both texts therefore give the same four lines, with the brackets around them showing
    // that the paste went in at the caret.
    for (const QString& incoming : {QString("x\r\ny\nz\rw"), QString("x\ny\nz\nw")}) {
        Load({"[]"});
        QGuiApplication::clipboard()->setText(incoming);
        EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
        Caret({1, 0});
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"[x", "y", "z", "w]"}))
            << incoming.toStdString();
        EXPECT_EQ(Pos(Cursor()), Pos({1, 3}));
        // Copy gives LF between lines.
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "[x\ny\nz\nw]");
    }

    // A paste over a selection undoes in one step.
    Load({"abcdef"});
    QGuiApplication::clipboard()->setText("XY");
    view.SetSelection({1, 0}, {4, 0});
    // Shift+Insert is the second paste key. It replaces "bcd", columns 1 to 4, so the step holds a
    // deletion and an insertion.
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Lines(buffer)[0], "aXYef");
    // The step is named after its first change.
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "&Undo Delete Selection\tCtrl+Z");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer)[0], "abcdef");
}

TEST_F(EditView, EveryByteSurvivesTypingCopyPasteAndSave)
{
    Load({""});
    // Typed: every byte from the blank on (control bytes arrive as commands or not at all).
    // (The blank goes last: a line that starts with one is indented after Enter.)
    QString typed;
    // The counter runs one past 255 and 256 stands for the blank, which puts byte 32 at the end.
    // The conversion to Unicode is needed because code page 1252 has characters from 128 to 159
    // that Latin-1 lacks.
    for (int b = 33; b <= 256; ++b)
        typed += QChar(cp1252::ToUnicode(static_cast<unsigned char>(b == 256 ? 32 : b)));
    Type(typed);
    // Pasted: the control bytes, but for the two line breaks.
    QString controls;
    // This includes the zero byte, so the clipboard path must work by length and not stop at a
    // terminator. The two break characters are left out because they would split the line.
    for (int b = 0; b < 32; ++b)
        if (b != '\n' && b != '\r')
            controls += QChar(cp1252::ToUnicode(static_cast<unsigned char>(b)));
    QGuiApplication::clipboard()->setText(controls);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The expected bytes are built in the same order as the input, typed ones first and then the
    // control bytes, and are compared as a single line.
    std::string expected;
    for (int b = 33; b <= 256; ++b)
        expected += static_cast<char>(b == 256 ? 32 : b);
    for (int b = 0; b < 32; ++b)
        if (b != '\n' && b != '\r')
            expected += static_cast<char>(b);
    ASSERT_EQ(Lines(buffer), (std::vector<std::string>{expected}));

    // Copied and pasted into a second line, then saved.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ControlModifier);
    // The line starts with "!", byte 33, so Enter adds no indent and the pasted copy begins at
    // column 0.
    Key(Qt::Key_Return);
    Key(Qt::Key_V, Qt::ControlModifier);
    testsupport::TempFolder folder;
    const std::string path = folder.File("bytes.txt");
    ASSERT_TRUE(buffer.Save(path));
    // The saved file has CR LF between the two lines and no break after the last one.
    EXPECT_EQ(testsupport::ReadWholeFile(path).value_or(""), expected + "\r\n" + expected);
}

// An edit view whose drag state the test sets, as a running drag would.
class DraggingView : public CEditView
{
  public:
    // The data object is deleted unused, so the call can matter only through what it leaves in the
    // view. The flag is set afterwards to mark the drag as running.
    void PretendDrag()
    {
        QMimeData* data = MakeDragData();
        delete data;
        m_draggingText = true;
    }
    void FinishDrag(Qt::DropAction effect)
    {
        // The flag is still set while the end of the drag is handled and is cleared only
        // afterwards.
        OnDragFinished(effect);
        m_draggingText = false;
    }
};

// Two views share one buffer, and the drop arrives at the view that did not start the drag. It has
// to learn from the source passed to DropText which text is being dragged.
TEST_F(EditView, ADropIntoTheDraggedTextThroughTheOtherPaneMovesNothing)
{
    Load({"keep this text", "second line"});
    DraggingView source;
    source.resize(640, 200);
    source.BindBuffer(&buffer);
    source.SetSelection({5, 0}, {9, 0}); // "this"
    source.PretendDrag();
    // The other pane of the same document: a drop inside the dragged word is refused.
    const QPoint inside = view.PositionToPoint({7, 0}) + QPoint(1, 2);
    EXPECT_FALSE(view.DropText("this", inside, &source));
    EXPECT_EQ(Lines(buffer)[0], "keep this text");
    // Elsewhere it moves the word.
    const QPoint elsewhere = view.PositionToPoint({0, 1}) + QPoint(1, 2);
    EXPECT_TRUE(view.DropText("this", elsewhere, &source));
    // The text is compared only after the source has been told of the move. Taking "this" out
    // leaves the two blanks that stood around it.
    source.FinishDrag(Qt::MoveAction);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"keep  text", "thissecond line"}));
}

TEST_F(EditView, ReadOnlyBufferRefusesEveryEdit)
{
    Load({"abc"});
    // The flag is set after Load, which has to write the lines first.
    buffer.SetReadOnly(true);
    Caret({1, 0});
    Type("xy");
    Key(Qt::Key_Delete);
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    QGuiApplication::clipboard()->setText("p");
    // Paste stays enabled for a read-only buffer, so the refusal has to happen when the command
    // runs; the unchanged text and the missing undo step show that it does.
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(buffer.CanUndo());
    CCmdUI read(ID_EDIT_INDICATOR_READ);
    UpdateCommandState(view, read);
    EXPECT_TRUE(read.m_bEnabled);
}

TEST_F(EditView, GoToLastChange)
{
    // A newly created empty buffer has no change to go to, so the command starts out disabled.
    buffer.Clear();
    buffer.CreateEmpty(LineEndDos);
    view.BindBuffer(&buffer);
    EXPECT_FALSE(Enabled(ID_EDIT_GOTO_LAST_CHANGE));
    Load({"a", "b", "c"});
    Caret({1, 1});
    Type("x");
    // Moving the caret is not a change: Ctrl+B goes back to (2, 1), just behind the typed "x" in
    // "bx".
    Caret({0, 0});
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Pos(Cursor()), Pos({2, 1}));
}

} // namespace
