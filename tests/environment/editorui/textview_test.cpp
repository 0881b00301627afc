// The text view driven offscreen: movement by character, word, line, page and document,
// selections by keyboard and mouse, find, incremental search, bookmarks, the status texts, the
// line-width cache and scrolling.
#include "cppparser.h"
#include "editorcommands.h"
#include "editoruitest.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <climits>
#include <functional>
#include <memory>

using namespace editoruitest;

namespace
{

using TextView = EditViewTest;

// Positions here are {column, line}, so {2, 1} is column 2 of the second line. The keys are
// pressed in order from start, and only the final caret and selection are compared, not the steps
// between.
struct MoveCase {
    const char* name;
    std::vector<std::string> lines;
    TextPos start;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    TextPos cursor;
    std::string selected;
};

TEST_F(TextView, Movement)
{
    const auto none = Qt::NoModifier;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    // Two rows show how runs are cut. In "foo  bar", Ctrl+Left from column 8 stops at 5, the start
    // of "bar". In "a+=", Ctrl+Left from column 3 stops at 1, because "+=" is crossed as one run.
    // Expected selections join lines with "\r\n".
    const std::vector<MoveCase> cases = {
        {"Left at the start does nothing", {"ab"}, {0, 0}, {{Qt::Key_Left, none}}, {0, 0}, ""},
        {"Right at the end does nothing", {"ab"}, {2, 0}, {{Qt::Key_Right, none}}, {2, 0}, ""},
        {"Left wraps to the line above", {"ab", "c"}, {0, 1}, {{Qt::Key_Left, none}}, {2, 0}, ""},
        {"Shift+Right three times",
         {"abcdef"},
         {1, 0},
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
         {4, 0},
         "bcd"},
        {"Left collapses to the selection start",
         {"abcdef"},
         {1, 0},
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, none}},
         {1, 0},
         ""},
        {"Ctrl+Left over blanks to a word",
         {"foo  bar"},
         {8, 0},
         {{Qt::Key_Left, ctrl}},
         {5, 0},
         ""},
        {"Ctrl+Left over punctuation", {"a+="}, {3, 0}, {{Qt::Key_Left, ctrl}}, {1, 0}, ""},
        {"Ctrl+Right over a word and its blanks",
         {"foo  bar"},
         {0, 0},
         {{Qt::Key_Right, ctrl}},
         {5, 0},
         ""},
        {"Ctrl+Shift+Right selects",
         {"foo bar"},
         {0, 0},
         {{Qt::Key_Right, ctrl | shift}},
         {4, 0},
         "foo "},
        {"Up and down keep the column over a short line",
         {"0123456789ab", "abc", "0123456789ab"},
         {10, 0},
         {{Qt::Key_Down, none}, {Qt::Key_Down, none}},
         {10, 2},
         ""},
        {"Home toggles", {"    x"}, {5, 0}, {{Qt::Key_Home, none}}, {4, 0}, ""},
        {"Home twice", {"    x"}, {5, 0}, {{Qt::Key_Home, none}, {Qt::Key_Home, none}}, {0, 0}, ""},
        {"End", {"abc", "de"}, {0, 0}, {{Qt::Key_End, none}}, {3, 0}, ""},
        {"Ctrl+End", {"abc", "de"}, {0, 0}, {{Qt::Key_End, ctrl}}, {2, 1}, ""},
        {"Ctrl+Shift+Home",
         {"abc", "de"},
         {1, 1},
         {{Qt::Key_Home, ctrl | shift}},
         {0, 0},
         "abc\r\nd"},
        {"Select all", {"abc", "de"}, {1, 1}, {{Qt::Key_A, ctrl}}, {2, 1}, "abc\r\nde"},
    };
    for (const MoveCase& c : cases) {
        Load(c.lines);
        Caret(c.start);
        // All keys of a case go to the same view without a reload, so a selection made by one key
        // is what the next one acts on, as in the case where Left collapses it.
        for (const auto& [key, modifiers] : c.keys)
            Key(key, modifiers);
        EXPECT_EQ(Pos(Cursor()), Pos(c.cursor)) << c.name;
        EXPECT_EQ(Selected(), c.selected) << c.name;
    }
}

TEST_F(TextView, PagesAndScrolling)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back("line " + std::to_string(i));
    Load(lines);
    const int visible = view.VisibleLines();
    // The page arithmetic below needs several rows. With a very low pane the minimum step of one
    // line, tested at the end, would apply instead.
    ASSERT_GT(visible, 3);
    Key(Qt::Key_PageDown);
    // A page is one row less than the pane shows, so the old bottom line becomes the new top line.
    // With 20 visible rows the top goes from 0 to 19.
    EXPECT_EQ(view.GetTopLine(), visible - 1);
    EXPECT_EQ(Cursor().y, visible - 1);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(view.GetTopLine(), 0);
    EXPECT_EQ(Cursor().y, 0);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Cursor().y, 299);
    EXPECT_EQ(view.GetTopLine(), 299 - visible + 1);
    // The scroll bar's bottom leaves one empty row below the last line.
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view.GetTopLine(), 300 - visible + 1);
    // Ctrl+Down scrolls without moving the caret.
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.GetTopLine(), 1);
    EXPECT_EQ(Pos(Cursor()), Pos({0, 0}));

    // When everything fits again the view goes back to the top.
    Key(Qt::Key_End, Qt::ControlModifier);
    view.SetSelection({0, 5}, {0, 299});
    Key(Qt::Key_Delete);
    EXPECT_EQ(buffer.GetLineCount(), 6);
    EXPECT_EQ(view.GetTopLine(), 0);

    // A pane too small for one line still moves by a line.
    Load(lines);
    // A height of 10 pixels leaves no room for a page of "visible rows less one". That step would
    // be zero or negative, and Page Down would stick or go backwards.
    view.resize(200, 10);
    QApplication::processEvents();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Cursor().y, 1);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Cursor().y, 2);
}

TEST_F(TextView, TabSizeIsClampedAndWidthsFollowEdits)
{
    Load({"\tx", "abcdefgh", "\t\t"});
    view.SetTabSize(0);
    EXPECT_EQ(view.GetTabSize(), 1);
    EXPECT_FALSE(view.grab().isNull()); // drawing with the clamped size divides by nothing
    view.SetTabSize(1000);
    EXPECT_EQ(view.GetTabSize(), 20); // the widest the Text Format page accepts
    view.SetTabSize(4);
    // With tabs of 4 the tab fills columns 0 to 3 and the "x" takes column 4, which gives a length
    // of 5.
    EXPECT_EQ(view.GetExpandedLength(0), 5);
    // Both "abcdefgh" and the line of two tabs are 8 columns wide.
    EXPECT_EQ(view.LongestLineWidth(), 8);
    // The second argument is an offset in the line's characters, the result a screen column:
    // offset 1, just after the tab, is column 4.
    EXPECT_EQ(view.ExpandedColumn(0, 1), 4);

    // Every edit keeps the longest width equal to a fresh count.
    const auto fresh = [this] {
        int longest = 0;
        for (int line = 0; line < buffer.GetLineCount(); ++line) {
            int column = 0;
            // A tab goes on to the next multiple of 4: at column 5 it adds 4 - 1 = 3 and ends at
            // 8. The 4 is written out here and must agree with the tab size set on the view above.
            for (const char c : buffer.GetLine(line))
                column += c == '\t' ? 4 - column % 4 : 1;
            longest = std::max(longest, column);
        }
        return longest;
    };
    int endLine = 0;
    int endColumn = 0;
    // Buffer calls take line before column, the reverse of TextPos. The edits build on each other,
    // so their order matters: the longest width goes 18, 14, 12, 32, 12, 15. The second, third and
    // fifth edits shorten the longest line, which a cache that only ever grows would miss.
    const std::vector<std::function<void()>> edits = {
        [&] { buffer.InsertString(nullptr, 1, 8, "0123456789", endLine, endColumn); },
        [&] { buffer.InsertString(nullptr, 1, 4, "\r\n\r\n", endLine, endColumn); },
        [&] { buffer.DeleteRange(nullptr, 0, 0, 3, 2); },
        [&] { buffer.InsertString(nullptr, 0, 0, "\t\t\t\t\t", endLine, endColumn); },
        [&] { buffer.DeleteRange(nullptr, 0, 0, 0, 5); },
        [&] { buffer.InsertString(nullptr, 0, 0, "a\r\nbb\r\nccc", endLine, endColumn); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        // Comparing after each edit, not just at the end, shows which edit left a stale width
        // before a later one could cover it up.
        EXPECT_EQ(view.LongestLineWidth(), fresh()) << "edit " << i;
    }
}

// Mouse helpers: a press and release at a text position (or a margin row).
class MouseTest : public EditViewTest
{
  protected:
    // The small offset puts the point inside the character's cell. On the exact corner, rounding
    // could pick the neighbouring column or row.
    QPoint At(TextPos pos) { return view.PositionToPoint(pos) + QPoint(1, 3); }
    void Click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, point);
    }
};

TEST_F(MouseTest, SelectingWithTheMouse)
{
    Load({"int foo_bar = 1;", "second", "last line"});
    Click(At({4, 0}));
    EXPECT_EQ(Pos(Cursor()), Pos({4, 0}));
    // Shift keeps the anchor at column 4 from the click before, so the selection covers columns 4
    // to 8.
    Click(At({8, 0}), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "foo_");
    // For a double click the underscore belongs to the word, so the hit in the middle selects all
    // of "foo_bar".
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At({6, 0}));
    EXPECT_EQ(Selected(), "foo_bar");
    // A drag from one character to another selects between them.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 1}));
    // The event is built by hand so that it names no changed button but lists the left one as held
    // down, which is what makes the movement a drag.
    QMouseEvent move(QEvent::MouseMove, At({3, 1}), view.viewport()->mapToGlobal(At({3, 1})),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, At({3, 1}));
    EXPECT_EQ(Selected(), "sec");
    // A click in the margin of the last line selects that whole line.
    Click(QPoint(5, view.PositionToPoint({0, 2}).y() + 3));
    // The last line has no line end to select. The click on the line above it, checked next, takes
    // the "\r\n" as well.
    EXPECT_EQ(Selected(), "last line");
    Click(QPoint(5, view.PositionToPoint({0, 1}).y() + 3));
    EXPECT_EQ(Selected(), "second\r\n");
}

TEST_F(TextView, FindForwardBackwardCaseAndWholeWord)
{
    Load({"Alpha beta", "xab ab", "abc", "ending word", "alpha"});
    // The expected position is compared only when found is true, so the rows that fail leave it
    // empty.
    struct Case {
        const char* name;
        std::string text;
        TextPos start;
        unsigned flags;
        bool wrap;
        bool found;
        TextPos at;
    };
    // Two rows guard the word test. In "xab ab" the hit at column 1 follows an "x", so the one at
    // column 4 counts. In "abc", searched from column 1, "bc" starts right at the search position;
    // the "a" before it must still be looked at, or "bc" would pass for a whole word.
    const std::vector<Case> cases = {
        {"ignoring case", "ALPHA", {0, 0}, 0, false, true, {0, 0}},
        {"matching case", "alpha", {0, 0}, SEARCH_MATCH_CASE, false, true, {0, 4}},
        {"whole word at its true column", "ab", {0, 1}, SEARCH_WHOLE_WORD, false, true, {4, 1}},
        {"word boundaries on the whole line", "bc", {1, 2}, SEARCH_WHOLE_WORD, false, false, {}},
        {"backward finds a word ending a line",
         "word",
         {0, 4},
         SEARCH_BACKWARD,
         false,
         true,
         {7, 3}},
        {"backward wraps to the last line",
         "alpha",
         {0, 0},
         SEARCH_BACKWARD | SEARCH_MATCH_CASE,
         true,
         true,
         {0, 4}},
        {"no wrap, not found", "Alpha", {1, 0}, SEARCH_MATCH_CASE, false, false, {}},
        {"wrap forward", "Alpha", {1, 0}, SEARCH_MATCH_CASE, true, true, {0, 0}},
        {"missing", "zzz", {0, 0}, 0, true, false, {}},
    };
    for (const Case& c : cases) {
        // Starting at {-1, -1}, which is no valid position, keeps an unset result from matching an
        // expected {0, 0} by accident.
        TextPos found{-1, -1};
        EXPECT_EQ(view.LocateText(c.text, c.start, c.flags, c.wrap, found), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(Pos(found), Pos(c.at)) << c.name;
        }
    }
    // In a range: a hit at or after the range's end column does not count.
    TextPos found;
    // In "xab ab" the first hit begins at column 1. A range ending at column 1 excludes it and one
    // ending at column 2 includes it, although the hit itself runs on to column 3: only where it
    // starts is compared with the end.
    EXPECT_FALSE(view.LocateTextInRange("ab", {0, 1}, {0, 1}, {1, 1}, 0, false, found));
    EXPECT_TRUE(view.LocateTextInRange("ab", {0, 1}, {0, 1}, {2, 1}, 0, false, found));
}

TEST_F(TextView, FindNextAndFindPrevious)
{
    Load({"one two", "two one two"});
    // With no earlier search there is nothing to repeat, so the command is disabled.
    EXPECT_FALSE(Enabled(ID_EDIT_REPEAT));
    view.SetLastSearch("two", 0);
    Caret({0, 0});
    Key(Qt::Key_F3);
    // The hit starts at column 4 and the caret goes to its end, column 7.
    EXPECT_EQ(Pos(Cursor()), Pos({7, 0}));
    Key(Qt::Key_F3); // from inside the hit it goes on after it
    EXPECT_EQ(Pos(Cursor()), Pos({3, 1}));
    Key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Pos(Cursor()), Pos({7, 0}));
    // Shift turns the direction for this one search only. If the flag were stored, the next plain
    // F3 would go backward too.
    EXPECT_EQ(view.GetLastSearchFlags() & SEARCH_BACKWARD, 0u);
    view.SetLastSearch("three", 0);
    Key(Qt::Key_F3);
    ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text, "Cannot find string\"three\"");
}

// A view that keeps the status texts it is asked to show.
class StatusView : public CEditView
{
  public:
    // The text is only recorded, in the order it arrives, so the tests can read the latest one
    // from the back of the list.
    void ShowStatusText(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

TEST_F(TextView, IncrementalSearchKeys)
{
    Load({"alpha", "beta gamma", "alphabet"});
    // This pane is separate from the fixture's view but shares its buffer. It is shown and given
    // the focus because the keys go to it directly.
    StatusView status;
    status.resize(400, 300);
    status.show();
    status.BindBuffer(&buffer);
    status.setFocus();
    const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&status, static_cast<Qt::Key>(k), m);
    };
    // Each event carries key code 0 and only its text, so the search has to take the character
    // from the text and not from the key.
    const auto type = [&](const char* text) {
        for (const char* p = text; *p; ++p) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
            QApplication::sendEvent(&status, &press);
        }
    };
    const auto selected = [&] {
        TextPos s;
        TextPos e;
        status.GetSelection(s, e);
        std::string text;
        status.GetRangeText(s, e, text);
        return text;
    };
    // The indicator's command update is run first, and then the newest recorded text is read.
    // Reading without the update could return the text from before the last key.
    const auto statusText = [&] {
        CCmdUI ui(ID_EDIT_INDICATOR_POSITION);
        UpdateCommandState(status, ui);
        return status.shown.empty() ? std::string() : status.shown.back();
    };
    status.SetCursorPos({1, 0});
    key(Qt::Key_I, Qt::ControlModifier);
    type("be");
    EXPECT_EQ(selected(), "be");
    EXPECT_EQ(Pos(status.GetCursorPos()), Pos({2, 1}));
    EXPECT_EQ(statusText(), "Incremental search: be");
    type("t");
    EXPECT_EQ(Pos(status.GetCursorPos()), Pos({3, 1}));
    key(Qt::Key_I, Qt::ControlModifier); // next occurrence
    // The next "bet" is in "alphabet" at column 5, so the caret ends at 8.
    EXPECT_EQ(Pos(status.GetCursorPos()), Pos({8, 2}));
    type("x");
    EXPECT_EQ(statusText(), "Incremental search failed: betx");
    const int beeps = prompts.BeepCount();
    type("y"); // after a failure typing only beeps
    EXPECT_EQ(prompts.BeepCount(), beeps + 1);
    EXPECT_EQ(status.GetIncrementalSearchText(), "betx");
    // The rejected "y" was not added to the search text, so a single Backspace removes the "x" and
    // brings back the last hit.
    key(Qt::Key_Backspace);
    EXPECT_EQ(status.GetIncrementalSearchText(), "bet");
    EXPECT_EQ(selected(), "bet");
    // Escape returns to where the search started; the text was not changed.
    key(Qt::Key_Escape);
    EXPECT_FALSE(status.IsIncrementalSearchActive());
    EXPECT_EQ(Pos(status.GetCursorPos()), Pos({1, 0}));
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"alpha", "beta gamma", "alphabet"}));
    EXPECT_EQ(statusText(), "");

    // Backward, ended by a movement key that keeps the selection's place.
    status.SetCursorPos({0, 2});
    key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    type("gam");
    EXPECT_EQ(statusText(), "Incremental search backward: gam");
    key(Qt::Key_Right);
    EXPECT_FALSE(status.IsIncrementalSearchActive());
    // "gam" covers columns 5 to 8 of "beta gamma". Right ends the search and drops the selection
    // at its end, without stepping one further.
    EXPECT_EQ(Pos(status.GetCursorPos()), Pos({8, 1}));
}

TEST_F(TextView, SearchTextsAboveAsciiAreShownAsTheEditorShowsThem)
{
    // The euro sign and the typographic quotes lie in 0x80..0x9F, the accents above 0xBF.
    Load({"caf\xe9 \x93quoted\x94 \x80"});
    // The search text is held as one byte per character, as in the buffer, while the message
    // expected below is UTF-8. The bytes 0xEF and 0x80 have to arrive there as U+00EF and U+20AC.
    view.SetLastSearch("na\xefve \x80", 0);
    Key(Qt::Key_F3);
    ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text, "Cannot find string\"na\u00efve \u20ac\"");

    StatusView status;
    status.resize(400, 300);
    status.show();
    status.BindBuffer(&buffer);
    status.setFocus();
    // This helper takes a QString because the characters typed below do not fit in one plain char.
    // It sends one event per QChar.
    const auto type = [&](const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&status, &press);
        }
    };
    const auto statusText = [&] {
        CCmdUI ui(ID_EDIT_INDICATOR_POSITION);
        UpdateCommandState(status, ui);
        return status.shown.empty() ? std::string() : status.shown.back();
    };
    QTest::keyClick(&status, Qt::Key_I, Qt::ControlModifier);
    type(QString::fromUtf8("\u201cquoted\u201d \u20ac"));
    // Typed Unicode is turned into the buffer's bytes before it is compared: U+201C becomes 0x93
    // and U+20AC becomes 0x80. Without that step the quoted text would not be found.
    EXPECT_EQ(status.GetIncrementalSearchText(), "\x93quoted\x94 \x80");
    EXPECT_EQ(statusText(), "Incremental search: \u201cquoted\u201d \u20ac");
    // The line does contain this accent, in its first word, but not after the euro sign, so the
    // longer text fails.
    type(QString::fromUtf8("\u00e9"));
    EXPECT_EQ(statusText(), "Incremental search failed: \u201cquoted\u201d \u20ac\u00e9");
}

TEST_F(TextView, Bookmarks)
{
    Load({"a", "b", "c", "d", "e", "f"});
    EXPECT_FALSE(Enabled(ID_EDIT_GOTO_NEXT_BOOKMARK));
    Caret({0, 2});
    Key(Qt::Key_3, Qt::ControlModifier);
    Caret({0, 4});
    Key(Qt::Key_3, Qt::ControlModifier); // numbered bookmarks are unique: it moves
    EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK_N(3)), 4);
    Caret({0, 0});
    Key(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(Pos(Cursor()), Pos({0, 4}));
    // The caret is already on the line that holds bookmark 3, so the same key removes it, and the
    // lookup then gives -1.
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK_N(3)), -1);

    // Plain bookmarks: with one, Next stays on it.
    Caret({0, 1});
    Key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(Enabled(ID_EDIT_GOTO_NEXT_BOOKMARK));
    Key(Qt::Key_F2);
    EXPECT_EQ(Cursor().y, 1);
    Caret({0, 5});
    Key(Qt::Key_F2, Qt::ControlModifier);
    Caret({0, 3});
    Key(Qt::Key_F2);
    EXPECT_EQ(Cursor().y, 5);
    Key(Qt::Key_F2);
    EXPECT_EQ(Cursor().y, 1);
    Key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(Cursor().y, 5);
    // Ctrl+Shift+F2 clears the plain bookmarks on all lines, those on 1 and 5, whichever line the
    // caret is on.
    Key(Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK), -1);
    EXPECT_FALSE(Enabled(ID_EDIT_GOTO_NEXT_BOOKMARK));
}

TEST_F(TextView, StatusIndicators)
{
    Load({"abc", "defgh"});
    Caret({4, 1});
    CCmdUI position(ID_EDIT_INDICATOR_POSITION);
    UpdateCommandState(view, position);
    EXPECT_EQ(position.m_text.value_or(""), "Ln 2, Col 5");
    CCmdUI style(ID_EDIT_INDICATOR_CRLF);
    UpdateCommandState(view, style);
    EXPECT_EQ(style.m_text.value_or(""), "DOS");
    EXPECT_TRUE(style.m_bEnabled);
    // Without a buffer there is no line-end style to report, so the indicator has to be disabled
    // and not keep its old state.
    view.UnbindBuffer();
    CCmdUI none(ID_EDIT_INDICATOR_CRLF);
    UpdateCommandState(view, none);
    EXPECT_FALSE(none.m_bEnabled);
}

TEST_F(TextView, AMegabyteLineDrawsWithItsColoursOnTheHeap)
{
    // The piece is 38 characters long and doubles until it passes a million, ending at 1,245,184.
    // Each copy has code, a comment, a string and a tab, so colour changes and tab stops occur
    // along the whole line.
    std::string line = "int x = 1; /* a comment */ \"a string\"\t";
    while (line.size() < 1000000)
        line += line;
    Load({"before", line, "after"});
    CCppParser parser;
    view.SetParser(&parser);
    EXPECT_FALSE(view.grab().isNull());
    // Far to the right the tab stops still line up with the start of the line.
    Caret({static_cast<int>(line.size()) - 1, 1});
    view.EnsureVisible(Cursor());
    EXPECT_GT(view.GetFirstVisibleColumn(), 900000);
    EXPECT_FALSE(view.grab().isNull());
    // The full length and the column after the last character are two ways to the same number;
    // they must agree across all the tabs.
    EXPECT_EQ(view.GetExpandedLength(1), view.ExpandedColumn(1, static_cast<int>(line.size())));
    // The parser is local to this test and the view outlives it, so the view must let go of it
    // before the function ends.
    view.SetParser(nullptr);
}

// What the window shows now, as the backing store holds it (grab would paint everything anew).
QImage Shown(CTextView& view)
{
    // Pending paint events run first, or the picture would show the state before the last change.
    QApplication::processEvents();
    // The backing store is a readable QImage only where the platform draws in software. Elsewhere
    // a null image is returned, and callers have to check for it.
    auto* image = dynamic_cast<QImage*>(view.window()->backingStore()->paintDevice());
    if (image == nullptr)
        return QImage();
    const QPoint origin = view.viewport()->mapTo(view.window(), QPoint(0, 0));
    // The copy has its own pixels, so later painting in the window does not alter a picture
    // already taken.
    return image->copy(QRect(origin, view.viewport()->size()));
}

TEST_F(TextView, RowsPaintedAfterAnEditMatchAFullRepaint)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back(i % 4 == 0 ? "/* note */ int a" + std::to_string(i) + " = 1;"
                                   : "\tcall(\"text\", " + std::to_string(i) + ");");
    CTextView plain; // no focus: no caret blinking into the pictures
    plain.resize(500, 300);
    plain.show();
    Fill(buffer, lines);
    plain.BindBuffer(&buffer);
    CCppParser parser;
    plain.SetParser(&parser);
    // Two null images compare equal, so without this check the test would pass on a platform that
    // gives no picture.
    ASSERT_FALSE(Shown(plain).isNull());
    int endLine = 0;
    int endColumn = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"Enter", [&] { buffer.InsertString(nullptr, 3, 4, "\r\n", endLine, endColumn); }},
        {"typing", [&] { buffer.InsertString(nullptr, 5, 2, "x", endLine, endColumn); }},
        {"opening a comment",
         [&] { buffer.InsertString(nullptr, 2, 0, "/*", endLine, endColumn); }},
        {"joining lines", [&] { buffer.DeleteRange(nullptr, 1, 3, 2, 0); }},
        {"closing it", [&] { buffer.DeleteRange(nullptr, 1, 3, 1, 5); }},
        {"several lines in",
         [&] { buffer.InsertString(nullptr, 6, 1, "a\r\n/*\r\nb", endLine, endColumn); }},
        {"several lines out", [&] { buffer.DeleteRange(nullptr, 4, 0, 9, 2); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // This picture holds only what the edit itself caused to be repainted. It has to be taken
        // before the full update below, which would paint over any row left stale.
        const QImage incremental = Shown(plain);
        plain.viewport()->update();
        const QImage full = Shown(plain);
        int differing = 0;
        QPoint first(-1, -1);
        // The loop only collects details for the failure message: how many pixels differ and the
        // first one in reading order. The verdict is the comparison of the whole images below,
        // which also catches a difference in size.
        for (int y = 0; y < std::min(full.height(), incremental.height()); ++y)
            for (int x = 0; x < std::min(full.width(), incremental.width()); ++x)
                if (incremental.pixel(x, y) != full.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_TRUE(incremental == full)
            << name << ": " << differing << " pixels differ, first at " << first.x() << ", "
            << first.y() << " sizes " << incremental.width() << "x" << incremental.height();
    }
    // The parser was declared after the pane and so is destroyed before it; the pane must not keep
    // pointing to it.
    plain.SetParser(nullptr);
}

// Waits until the window shows the view's rows as the picture has them: a repaint is delivered
// only at the platform's next update.
bool ShowsAtLast(CTextView& view, const QImage& picture)
{
    QElapsedTimer waited;
    waited.start();
    // Each call to Shown also handles waiting events, so the repaint can arrive during this loop.
    // The limit of 20 seconds turns a repaint that does not come into a failure, not a hang.
    while (Shown(view) != picture) {
        if (waited.elapsed() > 20000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Lets the idle parse of the view run until every row drawn from a guessed state is confirmed.
bool Settle(CTextView& view)
{
    QElapsedTimer waited;
    waited.start();
    // The idle parse advances only while events are handled. After 30 seconds the loop gives up,
    // and the result below is then false.
    while (view.HasPendingParse() && waited.elapsed() < 30000)
        QApplication::processEvents();
    return !view.HasPendingParse();
}

TEST_F(TextView, ColoursAfterAFarJumpSettleToThoseOfAFullParse)
{
    // A comment opened on the first line covers the whole file: the end can only be coloured
    // right by parsing everything above it.
    std::vector<std::string> lines = {"/* opened here and closed only at the end"};
    for (int i = 1; i < 3000; ++i)
        lines.push_back(i % 3 == 0 ? "int value = 0x10; // n" : "\tcall(\"text\", 'c');");
    lines.push_back("*/ int after = 1;");
    Fill(buffer, lines);
    // Each pane gets a parser of its own, so the full parse in one cannot hand its results to the
    // other.
    CCppParser guessingParser;
    CCppParser fullParser;
    // Two panes side by side in one window, never focused: no caret in the pictures.
    QWidget window;
    window.resize(1000, 300);
    // The panes are children of the window but live on the stack. Declared after it, they are
    // destroyed first and leave its child list, so the window does not try to delete them.
    CTextView guessing(&window);
    CTextView full(&window);
    for (CTextView* pane : {&guessing, &full}) {
        pane->setFocusPolicy(Qt::NoFocus);
        pane->setGeometry(pane == &guessing ? 0 : 500, 0, 500, 300);
        pane->BindBuffer(&buffer);
    }
    window.show();
    guessing.SetParser(&guessingParser);
    full.SetParser(&fullParser);
    // The low limit lets this pane draw distant rows before all the lines above are parsed.
    // INT_MAX makes the other parse everything first, so it serves as the reference.
    guessing.SetSyncParseLimit(100);
    full.SetSyncParseLimit(INT_MAX);
    // This confirms only the rows drawn so far, near the top. The jump to the end still lands on
    // lines whose state is not known.
    ASSERT_TRUE(Settle(guessing));

    guessing.CaretTextEnd(false);
    full.CaretTextEnd(false);
    // The pictures can be compared only if both panes show the same lines at the same size.
    ASSERT_EQ(guessing.GetTopLine(), full.GetTopLine());
    ASSERT_GT(guessing.GetTopLine(), 2900);
    const QImage truth = full.viewport()->grab().toImage();
    EXPECT_FALSE(full.HasPendingParse());
    // Drawn at once from a guess: the comment is not known down here yet.
    EXPECT_FALSE(guessing.viewport()->grab().toImage() == truth)
        << "the end was drawn from a guessed state";
    EXPECT_TRUE(guessing.HasPendingParse());
    ASSERT_TRUE(Settle(guessing));
    // This reads what the window really shows. A grab would draw the rows anew and hide a repaint
    // that was not requested after the parse.
    EXPECT_TRUE(ShowsAtLast(guessing, truth)) << "settled colours equal a full parse's";

    // Edits at the top while the pane shows the end: opening and closing a comment there
    // changes the state of every line below; typing that changes no state changes nothing.
    int endLine = 0;
    int endColumn = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"closing the comment at the top",
         [&] { buffer.InsertString(nullptr, 1, 0, "*/", endLine, endColumn); }},
        {"typing", [&] { buffer.InsertString(nullptr, 2, 3, "x", endLine, endColumn); }},
        {"opening it again", [&] { buffer.DeleteRange(nullptr, 1, 0, 1, 2); }},
        {"a line of its own",
         [&] { buffer.InsertString(nullptr, 5, 0, "/*\r\n", endLine, endColumn); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // The reference is drawn again after every edit, as the edit can change both the text and
        // the colours at the end.
        const QImage now = full.viewport()->grab().toImage();
        ASSERT_TRUE(Settle(guessing)) << name;
        // The rows on the screen, as the pane repainted them after the edit and the parse.
        EXPECT_TRUE(ShowsAtLast(guessing, now)) << name;
    }
    guessing.SetParser(nullptr);
    full.SetParser(nullptr);
}

TEST_F(TextView, WithoutTheFocusTheSelectionShowsOnlyWhileAskedTo)
{
    CTextView other; // never focused
    other.resize(300, 120);
    Fill(buffer, {"selected text", "more"});
    other.BindBuffer(&buffer);
    other.show();
    // This picture without a selection is the baseline: the selection must stay invisible at
    // first, appear on request and vanish again without a trace.
    const QImage plain = other.grab().toImage();
    other.SetSelection({0, 0}, {8, 0});
    EXPECT_TRUE(other.grab().toImage() == plain) << "no focus, no selection drawn";
    other.SetShowInactiveSelection(true); // as while the Find dialog is open
    EXPECT_FALSE(other.grab().toImage() == plain);
    other.SetShowInactiveSelection(false);
    EXPECT_TRUE(other.grab().toImage() == plain);
}

TEST_F(MouseTest, DraggingBelowTheWindowScrollsDown)
{
    std::vector<std::string> lines(300, "text");
    Load(lines);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 2}));
    // Five line heights below the bottom edge is well past the distance of one line at which the
    // faster scrolling starts.
    const QPoint below = view.viewport()->mapToGlobal(
        QPoint(40, view.viewport()->height() + 5 * view.GetLineHeight()));
    QCursor::setPos(below);
    // Some platforms ignore a request to move the pointer. The button is released before skipping,
    // so that the view is not left in the middle of a drag.
    if (QCursor::pos() != below) {
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 2}));
        GTEST_SKIP() << "this platform cannot place the mouse cursor";
    }
    // Three lines every 100 ms while the mouse is more than a line below the window.
    QElapsedTimer waited;
    waited.start();
    while (view.GetTopLine() < 9 && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_GE(view.GetTopLine(), 9);
    // The top starts at 0 and moves in threes, so it is a multiple of 3 even if another step came
    // before this check.
    EXPECT_EQ(view.GetTopLine() % 3, 0);
    EXPECT_GT(Cursor().y, 9) << "the selection follows the mouse";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                        view.viewport()->mapFromGlobal(below));
    const int top = view.GetTopLine();
    // 300 ms is room for about three more steps, so scrolling that went on after the release would
    // show up here.
    QTest::qWait(300);
    EXPECT_EQ(view.GetTopLine(), top) << "the release stops the scrolling";
}

TEST_F(TextView, GetWordOrSelection)
{
    Load({"call foo_bar2(x);"});
    std::string word;
    Caret({6, 0});
    view.GetWordOrSelection(word);
    EXPECT_EQ(word, "foo"); // the underscore ends the run here
    // Column 4 is the blank right after "call". The word that ends there does not count, so the
    // result is empty, which also shows that the earlier "foo" is cleared.
    Caret({4, 0});
    view.GetWordOrSelection(word);
    EXPECT_EQ(word, "");
    // With a selection its text is returned, whatever word the caret is at.
    view.SetSelection({0, 0}, {4, 0});
    view.GetWordOrSelection(word);
    EXPECT_EQ(word, "call");
}

} // namespace

TEST_F(TextView, AViewForgetsABufferDestroyedBeforeIt)
{
    // A closed window's views can be deleted after their document and its buffer.
    auto owned = std::make_unique<CTextBuffer>();
    ASSERT_TRUE(owned->CreateEmpty(LineEndDos));
    CTextView other;
    other.BindBuffer(owned.get());
    ASSERT_EQ(other.GetBuffer(), owned.get());
    // The buffer goes away while the view is still bound to it. The view has to drop its pointer
    // by itself, or the calls below would use freed memory.
    owned.reset();
    EXPECT_EQ(other.GetBuffer(), nullptr);
    // Without a buffer the view still counts one line, not zero.
    EXPECT_EQ(other.GetLineCount(), 1);
}
