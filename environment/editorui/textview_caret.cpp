// The text view's caret, selection and movement.
#include "textview.h"

#include "codepage1252.h"
#include "editorcommands.h"
#include "textbuffer.h"

#include <algorithm>

// A position a caller hands in (a session file, a search, another view) may lie past the text;
// the caret never does, or the next keystroke would edit outside the buffer.
TextPos CTextView::ClampToText(TextPos pos) const
{
    // The line is settled first, because the limit for x is that line's length. std::clamp needs
    // its low bound no higher than its high one, so GetLineCount() must be at least 1 here.
    pos.y = std::clamp(pos.y, 0, GetLineCount() - 1);
    pos.x = std::clamp(pos.x, 0, GetLineLength(pos.y));
    return pos;
}

// Selection -------------------------------------------------------------------------------------

void CTextView::SetCursorPos(TextPos pos)
{
    pos = ClampToText(pos);
    m_cursor = pos;
    m_anchor = pos;
    m_idealColumn = ExpandedColumn(pos.y, pos.x);
    UpdateCaret();
}

// Anchor and ideal column stay as they were, unlike in SetCursorPos.
void CTextView::SetCursorOnly(TextPos pos)
{
    m_cursor = ClampToText(pos);
    UpdateCaret();
}

// The state is a flag and not a count: one ShowCursor undoes any number of HideCursor calls.
void CTextView::HideCursor()
{
    m_caretHidden = true;
    UpdateCaret();
}

void CTextView::ShowCursor()
{
    m_caretHidden = false;
    UpdateCaret();
}

// The ends are stored in the order given, so start may lie after end when the user selects
// backwards. They are not clamped here; callers must pass positions inside the text.
void CTextView::SetSelection(TextPos start, TextPos end)
{
    if (start == m_selStart && end == m_selEnd)
        return;
    if (start == m_selStart) {
        InvalidateLineRange(std::min(end.y, m_selEnd.y), std::max(end.y, m_selEnd.y));
    } else {
        // With a new start, both the new range and the old one are repainted, the old one to take
        // its highlight away.
        InvalidateLineRange(std::min(start.y, end.y), std::max(start.y, end.y));
        InvalidateLineRange(std::min(m_selStart.y, m_selEnd.y), std::max(m_selStart.y, m_selEnd.y));
    }
    m_selStart = start;
    m_selEnd = end;
    NormalizeSelection();
}

// Keeps an ordered copy of the ends for drawing and copying. m_selStart and m_selEnd stay
// unordered, since they also tell which way the selection was made.
void CTextView::NormalizeSelection()
{
    if (Before(m_selEnd, m_selStart)) {
        m_drawSelStart = m_selEnd;
        m_drawSelEnd = m_selStart;
    } else {
        m_drawSelStart = m_selStart;
        m_drawSelEnd = m_selEnd;
    }
}

void CTextView::GetSelection(TextPos& start, TextPos& end)
{
    NormalizeSelection();
    start = m_drawSelStart;
    end = m_drawSelEnd;
}

// The end is exclusive: a selection from x 2 to x 5 on one line holds 2, 3 and 4. The ends are
// ordered in local copies, because a const method can't refresh the drawn ones.
bool CTextView::IsInSelection(TextPos pos) const
{
    TextPos s = m_selStart;
    TextPos e = m_selEnd;
    if (Before(e, s))
        std::swap(s, e);
    if (s == e)
        return false;
    if (s.y == e.y)
        return pos.y == s.y && pos.x >= s.x && pos.x < e.x;
    if (pos.y > s.y && pos.y < e.y)
        return true;
    // The selection spans several lines from here on, so its first line counts from s.x onwards
    // with no upper limit.
    if (pos.y == s.y)
        return pos.x >= s.x;
    if (pos.y == e.y)
        return pos.x < e.x;
    return false;
}

void CTextView::SetShowInactiveSelection(bool show)
{
    if (show == m_showInactiveSelection)
        return;
    m_showInactiveSelection = show;
    // An empty selection looks the same either way, so no repaint is needed.
    if (HasSelection())
        viewport()->update();
}

void CTextView::GoToLine(int line)
{
    // Lines count from 0, and a number outside the text goes to the nearest end.
    line = std::clamp(line, 0, GetLineCount() - 1);
    SetCursorPos(TextPos{0, line});
    // A line out of sight is shown with the text around it, not on the last row.
    ScrollLineToMiddle(line);
    EnsureVisible(m_cursor);
}

void CTextView::GetRangeText(TextPos start, TextPos end, std::string& out) const
{
    out.clear();
    if (m_buffer == nullptr)
        return;
    m_buffer->CopyRange(start.y, start.x, end.y, end.x, out, "\r\n");
}

// Gives the selection if there is one, otherwise the run of letters or digits around the caret.
// The result is empty when the caret is at the line's end or on another character.
void CTextView::GetWordOrSelection(std::string& out)
{
    out.clear();
    if (HasSelection()) {
        NormalizeSelection();
        GetRangeText(m_drawSelStart, m_drawSelEnd, out);
        return;
    }
    const char* text = GetLineText(m_cursor.y);
    const int length = GetLineLength(m_cursor.y);
    // The underscore ends a run here, unlike in WordStart and WordEnd. In "foo_bar" with the caret
    // at 5, from stops at 4 and to at 7, which gives "bar".
    const auto alnum = [](char c) {
        return cp1252::IsWordChar(static_cast<unsigned char>(c)) && c != '_';
    };
    if (text == nullptr || m_cursor.x >= length || !alnum(text[m_cursor.x]))
        return;
    int from = m_cursor.x;
    int to = m_cursor.x;
    while (from > 0 && alnum(text[from - 1]))
        --from;
    while (to < length && alnum(text[to]))
        ++to;
    out.assign(text + from, static_cast<size_t>(to - from));
}

// pos.x must not exceed the line's length, since text[pos.x - 1] is read without a check.
TextPos CTextView::WordStart(TextPos pos) const
{
    const char* text = GetLineText(pos.y);
    while (pos.x > 0 && cp1252::IsWordChar(static_cast<unsigned char>(text[pos.x - 1])))
        --pos.x;
    return pos;
}

TextPos CTextView::WordEnd(TextPos pos) const
{
    const char* text = GetLineText(pos.y);
    const int length = GetLineLength(pos.y);
    while (pos.x < length && cp1252::IsWordChar(static_cast<unsigned char>(text[pos.x])))
        ++pos.x;
    return pos;
}

// Movement --------------------------------------------------------------------------------------

void CTextView::MoveCaret(TextPos cursor, bool extend, bool keepIdealColumn)
{
    m_cursor = cursor;
    if (!keepIdealColumn)
        m_idealColumn = ExpandedColumn(cursor.y, cursor.x);
    EnsureVisible(m_cursor);
    UpdateCaret();
    if (!extend)
        m_anchor = m_cursor;
    SetSelection(m_anchor, m_cursor);
}

// A selection that isn't being extended collapses to its start without a further step. At a line's
// start the caret goes to the end of the line above; at the start of the text it stays.
void CTextView::CaretLeft(bool extend)
{
    NormalizeSelection();
    TextPos pos = m_cursor;
    if (HasSelection() && !extend)
        pos = m_drawSelStart;
    else if (pos.x > 0)
        --pos.x;
    else if (pos.y > 0)
        pos = TextPos{GetLineLength(pos.y - 1), pos.y - 1};
    MoveCaret(pos, extend);
}

// Mirrors CaretLeft: collapses to the selection's end, and steps from a line's end to the start of
// the next line.
void CTextView::CaretRight(bool extend)
{
    NormalizeSelection();
    TextPos pos = m_cursor;
    if (HasSelection() && !extend)
        pos = m_drawSelEnd;
    else if (pos.x < GetLineLength(pos.y))
        ++pos.x;
    else if (pos.y < GetLineCount() - 1)
        pos = TextPos{0, pos.y + 1};
    MoveCaret(pos, extend);
}

void CTextView::CaretWordLeft(bool extend)
{
    NormalizeSelection();
    if (HasSelection() && !extend) {
        CaretLeft(false);
        return;
    }
    TextPos pos = m_cursor;
    if (pos.x == 0) {
        if (pos.y == 0)
            return;
        // The search goes on from the end of the line above, so the caret lands on that line's
        // last word rather than at its end.
        pos = TextPos{GetLineLength(pos.y - 1), pos.y - 1};
    }
    const auto* text = reinterpret_cast<const unsigned char*>(GetLineText(pos.y));
    // Blanks are skipped before the word: in "foo  bar" the caret at 5 goes back to 3 here, then
    // to 0 below.
    while (pos.x > 0 && cp1252::IsBlank(text[pos.x - 1]))
        --pos.x;
    if (pos.x > 0 && cp1252::IsWordChar(text[pos.x - 1])) {
        while (pos.x > 0 && cp1252::IsWordChar(text[pos.x - 1]))
            --pos.x;
    } else {
        // A run of punctuation counts as one stop, just as a word does.
        while (pos.x > 0 && !cp1252::IsWordChar(text[pos.x - 1]) &&
               !cp1252::IsBlank(text[pos.x - 1]))
            --pos.x;
    }
    MoveCaret(pos, extend);
}

void CTextView::CaretWordRight(bool extend)
{
    NormalizeSelection();
    if (HasSelection() && !extend) {
        CaretRight(false);
        return;
    }
    TextPos pos = m_cursor;
    if (pos.x >= GetLineLength(pos.y)) {
        if (pos.y >= GetLineCount() - 1)
            return;
        pos = TextPos{0, pos.y + 1};
        // An empty line is a stop of its own.
        if (GetLineLength(pos.y) == 0) {
            MoveCaret(pos, extend);
            return;
        }
    }
    const auto* text = reinterpret_cast<const unsigned char*>(GetLineText(pos.y));
    const int length = GetLineLength(pos.y);
    if (pos.x < length && cp1252::IsWordChar(text[pos.x])) {
        while (pos.x < length && cp1252::IsWordChar(text[pos.x]))
            ++pos.x;
    } else {
        while (pos.x < length && !cp1252::IsWordChar(text[pos.x]) && !cp1252::IsBlank(text[pos.x]))
            ++pos.x;
    }
    // Blanks are skipped after the word, so the caret lands on the next word's start: in "foo
    // bar" it goes from 0 to 3, then to 5.
    while (pos.x < length && cp1252::IsBlank(text[pos.x]))
        ++pos.x;
    MoveCaret(pos, extend);
}

void CTextView::CaretUp(bool extend)
{
    NormalizeSelection();
    TextPos pos = HasSelection() && !extend ? m_drawSelStart : m_cursor;
    // A negative ideal column means none is set yet, so it is taken from the present position.
    if (m_idealColumn < 0)
        m_idealColumn = ExpandedColumn(pos.y, pos.x);
    if (pos.y > 0)
        --pos.y;
    // x is worked out anew for each line from the ideal column, and MoveCaret is told to keep that
    // column. Passing a short line therefore doesn't lose the column the user started from.
    pos.x = IndexForCellColumn(pos.y, m_idealColumn);
    MoveCaret(pos, extend, true);
}

void CTextView::CaretDown(bool extend)
{
    NormalizeSelection();
    // Going down leaves a selection from its end, where CaretUp leaves it from its start.
    TextPos pos = HasSelection() && !extend ? m_drawSelEnd : m_cursor;
    if (m_idealColumn < 0)
        m_idealColumn = ExpandedColumn(pos.y, pos.x);
    if (pos.y < GetLineCount() - 1)
        ++pos.y;
    pos.x = IndexForCellColumn(pos.y, m_idealColumn);
    MoveCaret(pos, extend, true);
}

void CTextView::CaretPageUp(bool extend)
{
    NormalizeSelection();
    // A pane too small for one line still moves by one line.
    const int step = std::max(1, VisibleLines() - 1);
    // The view and the caret move by the same step, so the caret keeps its row unless one of them
    // is stopped at the first line.
    const int top = std::max(0, m_topLine - step);
    if (top != m_topLine) {
        ScrollToLine(top);
        SyncSiblingPanes(true);
    }
    if (m_idealColumn < 0)
        m_idealColumn = ExpandedColumn(m_cursor.y, m_cursor.x);
    TextPos pos{0, std::max(0, m_cursor.y - step)};
    pos.x = IndexForCellColumn(pos.y, m_idealColumn);
    MoveCaret(pos, extend);
}

void CTextView::CaretPageDown(bool extend)
{
    NormalizeSelection();
    // With 30 visible lines the step is 29, which keeps one line of the old page in view.
    const int step = std::max(1, VisibleLines() - 1);
    // The view may scroll until the last line is the top one.
    const int top = std::min(GetLineCount() - 1, m_topLine + step);
    if (top != m_topLine) {
        ScrollToLine(top);
        SyncSiblingPanes(true);
    }
    if (m_idealColumn < 0)
        m_idealColumn = ExpandedColumn(m_cursor.y, m_cursor.x);
    TextPos pos{0, std::min(GetLineCount() - 1, m_cursor.y + step)};
    pos.x = IndexForCellColumn(pos.y, m_idealColumn);
    MoveCaret(pos, extend);
}

void CTextView::CaretLineHome(bool extend)
{
    NormalizeSelection();
    const auto* text = reinterpret_cast<const unsigned char*>(GetLineText(m_cursor.y));
    const int length = GetLineLength(m_cursor.y);
    int first = 0;
    while (first < length && cp1252::IsBlank(text[first]))
        ++first;
    // Home switches between the first non-blank character and column 0. With four leading blanks,
    // a caret at 9 goes to 4, and pressed again to 0. A line of blanks alone goes straight to 0.
    TextPos pos{first == length || m_cursor.x == first ? 0 : first, m_cursor.y};
    MoveCaret(pos, extend);
}

void CTextView::CaretLineEnd(bool extend)
{
    NormalizeSelection();
    MoveCaret(TextPos{GetLineLength(m_cursor.y), m_cursor.y}, extend);
}

void CTextView::CaretTextStart(bool extend)
{
    NormalizeSelection();
    MoveCaret(TextPos{0, 0}, extend);
}

void CTextView::CaretTextEnd(bool extend)
{
    NormalizeSelection();
    const int last = GetLineCount() - 1;
    MoveCaret(TextPos{GetLineLength(last), last}, extend);
}

// Only the view scrolls: m_cursor keeps its place in the text, even if that leaves the window. The
// sibling panes are brought along.
void CTextView::ScrollLineUp()
{
    if (m_topLine > 0) {
        ScrollToLine(m_topLine - 1);
        SyncSiblingPanes(true);
    }
}

void CTextView::ScrollLineDown()
{
    if (m_topLine < GetLineCount() - 1) {
        ScrollToLine(m_topLine + 1);
        SyncSiblingPanes(true);
    }
}

void CTextView::ScrollColumnLeft()
{
    if (m_firstVisibleColumn > 0) {
        ScrollToColumn(m_firstVisibleColumn - 1);
        UpdateCaret();
    }
}

void CTextView::ScrollColumnRight()
{
    if (m_firstVisibleColumn < LongestLineWidth() - 1) {
        ScrollToColumn(m_firstVisibleColumn + 1);
        UpdateCaret();
    }
}

void CTextView::SelectAll()
{
    const int last = GetLineCount() - 1;
    // The caret goes to the end of the text, but EnsureVisible is not called, so the view doesn't
    // jump there.
    m_cursor = TextPos{GetLineLength(last), last};
    SetSelection(TextPos{0, 0}, m_cursor);
    UpdateCaret();
}

void CTextView::OnMoveCommand(UINT id)
{
    // Relies on how the ids are numbered: plain moves lie at even distances from
    // ID_EDIT_CHAR_LEFT, extending ones at odd distances. A new id that breaks the pairs would
    // shift the meaning of those after it. The scroll commands ignore the result.
    const bool extend = (id - ID_EDIT_CHAR_LEFT) % 2 == 1;
    switch (id) {
    case ID_EDIT_CHAR_LEFT:
    case ID_EDIT_EXT_CHAR_LEFT:
        CaretLeft(extend);
        break;
    case ID_EDIT_CHAR_RIGHT:
    case ID_EDIT_EXT_CHAR_RIGHT:
        CaretRight(extend);
        break;
    case ID_EDIT_WORD_LEFT:
    case ID_EDIT_EXT_WORD_LEFT:
        CaretWordLeft(extend);
        break;
    case ID_EDIT_WORD_RIGHT:
    case ID_EDIT_EXT_WORD_RIGHT:
        CaretWordRight(extend);
        break;
    case ID_EDIT_LINE_UP:
    case ID_EDIT_EXT_LINE_UP:
        CaretUp(extend);
        break;
    case ID_EDIT_LINE_DOWN:
    case ID_EDIT_EXT_LINE_DOWN:
        CaretDown(extend);
        break;
    case ID_EDIT_SCROLL_UP:
        ScrollLineUp();
        break;
    case ID_EDIT_SCROLL_DOWN:
        ScrollLineDown();
        break;
    case ID_EDIT_PAGE_UP:
    case ID_EDIT_EXT_PAGE_UP:
        CaretPageUp(extend);
        break;
    case ID_EDIT_PAGE_DOWN:
    case ID_EDIT_EXT_PAGE_DOWN:
        CaretPageDown(extend);
        break;
    case ID_EDIT_LINE_END:
    case ID_EDIT_EXT_LINE_END:
        CaretLineEnd(extend);
        break;
    case ID_EDIT_HOME:
    case ID_EDIT_EXT_HOME:
        CaretLineHome(extend);
        break;
    case ID_EDIT_TEXT_BEGIN:
    case ID_EDIT_EXT_TEXT_BEGIN:
        CaretTextStart(extend);
        break;
    case ID_EDIT_TEXT_END:
    case ID_EDIT_EXT_TEXT_END:
        CaretTextEnd(extend);
        break;
    default:
        break;
    }
}

void CTextView::OnEditSelectAll()
{
    SelectAll();
}
