// The text view's incremental search: the search that follows each typed character, and its
// text in the status bar.
#include "textview.h"

#include "afxstrings.h"
#include "loadresstring.h"
#include "promptservice.h"

namespace
{

// The status texts of an incremental search.
constexpr unsigned IDS_INCREMENTAL_FORWARD = 8640;
constexpr unsigned IDS_INCREMENTAL_BACKWARD = 8641;
constexpr unsigned IDS_INCREMENTAL_FAILED = 8642;

// Set while some view shows an incremental-search text in the status bar.
bool g_incrementalStatusShown = false;

} // namespace

// Begins a search, or acts on the running one: the same direction steps to the next match or
// recalls the previous string, and the other direction searches again from the same start.
void CTextView::StartIncrementalSearch(bool backward)
{
    if (!IsIncrementalSearchActive()) {
        if (!m_incrementalString.empty())
            m_incrementalPrevious = m_incrementalString;
        m_incrementalString.clear();
        NormalizeSelection();
        // This state is what EndIncrementalSearch puts back when the search is cancelled.
        m_savedCursor = m_cursor;
        m_savedSelStart = m_drawSelStart;
        m_savedSelEnd = m_drawSelEnd;
        m_incrementalStart = m_cursor;
        m_incrementalForward = !backward;
        m_incrementalBackward = backward;
        m_incrementalFound = true;
        IncrementalSearch();
        return;
    }
    if (backward == m_incrementalBackward) {
        if (!m_incrementalString.empty()) {
            NormalizeSelection();
            // The new start lies beyond the current match in the direction of travel, so the same
            // match is not found again.
            m_incrementalStart = backward ? m_drawSelStart : m_drawSelEnd;
        } else {
            m_incrementalString = m_incrementalPrevious;
            m_incrementalPrevious.clear();
        }
        IncrementalSearch();
        return;
    }
    m_incrementalForward = !backward;
    m_incrementalBackward = backward;
    m_incrementalFound = true;
    IncrementalSearch();
}

// Each search starts at m_incrementalStart, not at the cursor, so a match can grow in place: after
// "ca" selects columns 4 to 6, adding "t" can select 4 to 7. An empty string collapses the
// selection to the start.
void CTextView::IncrementalSearch()
{
    if (m_incrementalString.empty()) {
        SetSelection(m_incrementalStart, m_incrementalStart);
        m_cursor = m_anchor = m_incrementalStart;
        UpdateCaret();
        return;
    }
    TextPos found;
    // No case flag is passed, so upper and lower case match each other.
    m_incrementalFound = LocateText(m_incrementalString, m_incrementalStart,
                                    m_incrementalBackward ? SEARCH_BACKWARD : 0, true, found);
    if (!m_incrementalFound) {
        MessageBeep(MB_SIMPLEBEEP);
        return;
    }
    SelectFound(found, static_cast<int>(m_incrementalString.size()));
}

// The typed string is kept either way, so that the next search can recall it. Without restore the
// last match stays selected.
void CTextView::EndIncrementalSearch(bool restore)
{
    m_incrementalForward = m_incrementalBackward = false;
    if (restore) {
        SetSelection(m_savedSelStart, m_savedSelEnd);
        m_cursor = m_anchor = m_savedCursor;
        m_idealColumn = ExpandedColumn(m_cursor.y, m_cursor.x);
        UpdateCaret();
        EnsureVisible(m_cursor);
    }
}

void CTextView::OnEditFindIncrementalForward()
{
    StartIncrementalSearch(false);
}

void CTextView::OnEditFindIncrementalBackward()
{
    StartIncrementalSearch(true);
}

void CTextView::OnChar(unsigned char ch)
{
    if (!IsIncrementalSearchActive())
        return;
    if (ch == 27) {
        EndIncrementalSearch(true);
        return;
    }
    // A tab can be searched for; other control characters end the search and keep the selection.
    const bool printable = (ch >= 0x20 && ch != 0x7F) || ch == '\t';
    if (ch == 13 || !printable) {
        EndIncrementalSearch(false);
        return;
    }
    // Once the string has failed, longer ones are refused until a deletion makes it match again.
    if (!m_incrementalFound) {
        MessageBeep(MB_SIMPLEBEEP);
        return;
    }
    m_incrementalString += static_cast<char>(ch);
    IncrementalSearch();
}

void CTextView::OnEditDeleteBack()
{
    if (!IsIncrementalSearchActive() || m_incrementalString.empty())
        return;
    // Searching again from the unchanged start returns to the match of the shorter string.
    m_incrementalString.pop_back();
    IncrementalSearch();
}

void CTextView::UpdateIncrementalStatus()
{
    if (IsIncrementalSearchActive()) {
        const unsigned id = !m_incrementalFound    ? IDS_INCREMENTAL_FAILED
                            : m_incrementalForward ? IDS_INCREMENTAL_FORWARD
                                                   : IDS_INCREMENTAL_BACKWARD;
        ShowStatusText(FormatRes(id, m_incrementalString));
        g_incrementalStatusShown = true;
    } else if (g_incrementalStatusShown) {
        ShowStatusText(LoadResString(AFX_IDS_IDLEMESSAGE));
        g_incrementalStatusShown = false;
    }
}
