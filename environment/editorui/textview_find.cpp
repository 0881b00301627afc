// The text view's search: finding text in a range or the whole text, the Find dialog, repeating
// the last search, and the helpers that search, incremental search and printing share.
#include "textview.h"

#include "codepage1252.h"
#include "finddialog.h"
#include "loadresstring.h"
#include "promptservice.h"
#include "winapp.h"

#include <algorithm>

namespace
{

// Finds text by scanning one line at a time, so a match never spans two lines. LocateText and
// LocateTextInRange prepare the pattern, choose the order of lines and handle wrapping, while
// SearchLine tests the bytes of a single line. The Find dialog only stores the text and flags
// through SetLastSearch; FindNext later reads them, searches from the cursor and passes the result
// to SelectFound. SelectFound leaves the cursor at the end of the match, and repeated searches
// depend on that position to move on.
const char* const kFindSection = "TextEditor\\Find";

} // namespace

// A string resource with its one "%s" filled in by document bytes, shown as the editor shows them.
std::string CTextView::FormatRes(unsigned id, const std::string& bytes)
{
    std::string format = LoadResString(id);
    // The text is spliced in rather than used with a formatting call, so percent signs in it stay
    // literal. A string without the marker comes back unchanged.
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, cp1252::ToQString(bytes).toStdString());
    return format;
}

int CTextView::ProfileInt(const char* section, const char* entry, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->GetProfileInt(section, entry, defaultValue) : defaultValue;
}

// Searches columns from (inclusive) to to (exclusive) and writes column only on success. With last
// set it keeps scanning and returns the rightmost match, which is the nearest one for a backward
// search. Unless SEARCH_MATCH_CASE is set, the caller must pass a pattern already in upper case.
bool CTextView::SearchLine(int line, int from, int to, const std::string& pattern, unsigned flags,
                           bool last, int& column)
{
    const char* text = GetLineText(line);
    const int length = GetLineLength(line);
    const int size = static_cast<int>(pattern.size());
    // Rejecting an empty pattern here is what allows want[0] to be read below, and the length test
    // also keeps the haystack size from going negative.
    if (to - from < size || size == 0)
        return false;
    const auto isWord = [text](int i) {
        return cp1252::IsWordChar(static_cast<unsigned char>(text[i]));
    };
    // Word boundaries are judged on the whole line, not on the piece searched.
    const auto whole = [&](int start) {
        // For "cat" in "concat cat", the hit at column 3 is refused because "n" precedes it, and
        // the one at column 7 is accepted.
        return !(flags & SEARCH_WHOLE_WORD) || ((start == 0 || !isWord(start - 1)) &&
                                                (start + size >= length || !isWord(start + size)));
    };
    int result = -1;
    if (flags & SEARCH_MATCH_CASE) {
        const std::string_view haystack(text + from, static_cast<size_t>(to - from));
        size_t at = 0;
        while ((at = haystack.find(pattern, at)) != std::string_view::npos) {
            const int start = from + static_cast<int>(at);
            if (whole(start)) {
                result = start;
                if (!last)
                    break;
            }
            // Advancing by one byte keeps overlapping matches in play: the last "aa" in "aaa" is
            // at column 1, not 0.
            ++at;
        }
    } else {
        // The pattern is upper-cased already; the line is compared through the same folding,
        // byte by byte, without copying it.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        const auto* want = reinterpret_cast<const unsigned char*>(pattern.data());
        const unsigned char* upper = cp1252::UpperTable();
        const unsigned char first = want[0];
        for (int start = from; start <= to - size; ++start) {
            if (upper[bytes[start]] != first)
                continue;
            int i = 1;
            while (i < size && upper[bytes[start + i]] == want[i])
                ++i;
            if (i == size && whole(start)) {
                result = start;
                if (!last)
                    break;
            }
        }
    }
    if (result < 0)
        return false;
    column = result;
    return true;
}

bool CTextView::LocateText(const std::string& text, TextPos start, unsigned flags, bool wrap,
                           TextPos& found)
{
    const int last = GetLineCount() - 1;
    return LocateTextInRange(text, start, TextPos{0, 0}, TextPos{GetLineLength(last), last}, flags,
                             wrap, found);
}

// Tries the lines from start in the search direction and, if wrap is set, makes a second pass from
// the opposite end. An empty range finds nothing, even for an empty pattern, and found is written
// only on success.
bool CTextView::LocateTextInRange(const std::string& text, TextPos start, TextPos begin,
                                  TextPos end, unsigned flags, bool wrap, TextPos& found)
{
    if (begin == end)
        return false;
    if (Before(start, begin))
        start = begin;
    std::string pattern = text;
    if (!(flags & SEARCH_MATCH_CASE))
        for (char& c : pattern)
            c = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(c)));
    const int lineCount = GetLineCount();
    int column = 0;
    // The second, wrapped pass stops at the line where the first began: the lines after it
    // were searched already.
    const TextPos origin = start;
    if (!(flags & SEARCH_BACKWARD)) {
        for (int pass = 0; pass < 2; ++pass) {
            const int lastLine = pass == 0 ? end.y : std::min(end.y, origin.y);
            for (int line = start.y; line <= lastLine && line < lineCount; ++line) {
                const int from = line == start.y ? start.x : 0;
                const int length = GetLineLength(line);
                // An empty pattern may still match at the very end of a line, where no bytes
                // remain to be searched.
                if (from >= length && !(pattern.empty() && from == length))
                    continue;
                if (pattern.empty()) {
                    found = TextPos{from, line};
                    return true;
                }
                if (!SearchLine(line, from, length, pattern, flags, false, column))
                    continue;
                // On the last line of the range a match starting at or after end.x lies outside
                // it. The break leaves only this pass, so wrapping can still follow.
                if (line == end.y && column >= end.x)
                    break;
                found = TextPos{column, line};
                return true;
            }
            if (!wrap)
                return false;
            start = begin;
        }
        return false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int firstLine = pass == 0 ? 0 : std::min(origin.y, lineCount - 1);
        for (int line = std::min(start.y, lineCount - 1); line >= firstLine; --line) {
            // On the starting line a match must end at or before start.x, so searching back from
            // the start of one match cannot return it again.
            const int to =
                line == start.y ? std::min(start.x, GetLineLength(line)) : GetLineLength(line);
            if (pattern.empty()) {
                found = TextPos{to, line};
                return true;
            }
            if (to > 0 && SearchLine(line, 0, to, pattern, flags, true, column)) {
                found = TextPos{column, line};
                return true;
            }
        }
        if (!wrap)
            return false;
        start = TextPos{GetLineLength(lineCount - 1), lineCount - 1};
    }
    return false;
}

// The length is that of the pattern in bytes. It fits the match because case folding compares byte
// for byte.
void CTextView::SelectFound(TextPos pos, int length)
{
    const TextPos end{pos.x + length, pos.y};
    SetSelection(pos, end);
    m_cursor = end;
    m_anchor = end;
    m_idealColumn = ExpandedColumn(end.y, end.x);
    UpdateCaret();
    EnsureVisible(end);
}

void CTextView::SetLastSearch(const std::string& text, unsigned flags)
{
    m_lastSearchPresent = true;
    m_lastSearchText = text;
    m_lastSearchFlags = flags;
}

void CTextView::OnEditFind()
{
    CFindDialog dialog(this);
    if (m_lastSearchPresent) {
        dialog.m_sText = m_lastSearchText;
        dialog.m_bMatchCase = (m_lastSearchFlags & SEARCH_MATCH_CASE) != 0;
        dialog.m_bWholeWord = (m_lastSearchFlags & SEARCH_WHOLE_WORD) != 0;
        dialog.m_nDirection = (m_lastSearchFlags & SEARCH_BACKWARD) ? 0 : 1;
    } else {
        // With no earlier search in this view the stored settings fill the dialog. The direction
        // is not stored, so it begins as forward.
        CWinApp* app = AfxGetApp();
        dialog.m_bMatchCase = ProfileInt(kFindSection, "MatchCase", 0) != 0;
        dialog.m_bWholeWord = ProfileInt(kFindSection, "WholeWord", 0) != 0;
        dialog.m_sText = app != nullptr ? app->GetProfileString(kFindSection, "FindWhat", "") : "";
        dialog.m_nDirection = 1;
    }
    // The drawn selection ends are read only after normalizing. A selection within one line then
    // replaces the remembered text as the proposal.
    NormalizeSelection();
    if (HasSelection() && m_drawSelStart.y == m_drawSelEnd.y)
        GetRangeText(m_drawSelStart, m_drawSelEnd, dialog.m_sText);
    dialog.m_ptCurrentPos = m_cursor;
    SetShowInactiveSelection(true);
    dialog.exec();
    SetShowInactiveSelection(false);

    // The fields are read back whatever exec returned, so the settings are remembered however the
    // dialog was closed.
    unsigned flags = 0;
    if (dialog.m_bMatchCase)
        flags |= SEARCH_MATCH_CASE;
    if (dialog.m_bWholeWord)
        flags |= SEARCH_WHOLE_WORD;
    if (dialog.m_nDirection == 0)
        flags |= SEARCH_BACKWARD;
    SetLastSearch(dialog.m_sText, flags);
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kFindSection, "MatchCase", dialog.m_bMatchCase ? 1 : 0);
        app->WriteProfileInt(kFindSection, "WholeWord", dialog.m_bWholeWord ? 1 : 0);
        app->WriteProfileString(kFindSection, "FindWhat", dialog.m_sText);
    }
}

void CTextView::FindNext(bool invertDirection)
{
    if (!m_lastSearchPresent)
        return;
    // The exclusive or flips the stored direction for this call alone: a remembered backward
    // search goes forward when inverted, and m_lastSearchFlags stays as it was.
    const unsigned flags = m_lastSearchFlags ^ (invertDirection ? SEARCH_BACKWARD : 0);
    TextPos start = m_cursor;
    NormalizeSelection();
    // After a hit at columns 4 to 7 the cursor is at 7, and searching back from there would find
    // the same hit. Starting at 4 moves on to the one before.
    if ((flags & SEARCH_BACKWARD) && HasSelection())
        start = m_drawSelStart;
    TextPos found;
    // The search wraps, so failure means that neither pass found a match.
    if (LocateText(m_lastSearchText, start, flags, true, found))
        SelectFound(found, static_cast<int>(m_lastSearchText.size()));
    else
        AfxMessageBox(this, FormatRes(8606, m_lastSearchText), "", MB_OK);
}

void CTextView::OnEditRepeat()
{
    FindNext(false);
}

void CTextView::OnEditFindPrevious()
{
    FindNext(true);
}

void CTextView::OnUpdateEditRepeat(CCmdUI* ui)
{
    ui->Enable(m_lastSearchPresent);
}
