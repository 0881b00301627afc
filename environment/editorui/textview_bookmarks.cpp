// The text view's bookmarks: the numbered ones (0 to 9) and the plain ones with their navigation.
#include "textview.h"

#include "editorcommands.h"
#include "textbuffer.h"

// Moves the caret between marked lines and sets or clears the marks, which are flag bits kept per
// line in m_buffer, so each handler that uses the buffer first returns if there is none. Numbered
// marks take their digit from the command id, while plain marks share LF_BOOKMARK.
// m_bookmarksPresent caches whether a plain mark exists, and OnUpdateBookmarkNav enables
// navigation from it.
void CTextView::OnToggleBookmark(UINT id)
{
    if (m_buffer == nullptr)
        return;
    const uint32_t flag = LF_BOOKMARK_N(static_cast<int>(id - ID_EDIT_TOGGLE_BOOKMARK0));
    const bool has = (m_buffer->GetLineFlags(m_cursor.y) & flag) != 0;
    m_buffer->ChangeLineFlag(m_cursor.y, flag, !has, true);
}

void CTextView::OnGoBookmark(UINT id)
{
    if (m_buffer == nullptr)
        return;
    // The Go ids must run in digit order: ID_EDIT_GO_BOOKMARK0 + 3 looks for bookmark 3.
    const int line =
        m_buffer->FindLineWithFlag(LF_BOOKMARK_N(static_cast<int>(id - ID_EDIT_GO_BOOKMARK0)));
    if (line < 0)
        return;
    const TextPos pos{0, line};
    SetCursorPos(pos);
    SetSelection(pos, pos);
    EnsureVisible(pos);
}

void CTextView::OnClearBookmarks()
{
    if (m_buffer == nullptr)
        return;
    for (int n = 0; n <= 9; ++n)
        m_buffer->ChangeLineFlag(-1, LF_BOOKMARK_N(n), false, false);
}

void CTextView::OnToggleBookmarkPlain()
{
    if (m_buffer == nullptr)
        return;
    const bool has = (m_buffer->GetLineFlags(m_cursor.y) & LF_BOOKMARK) != 0;
    m_buffer->ChangeLineFlag(m_cursor.y, LF_BOOKMARK, !has, false);
    // Searched afresh, because taking one mark off may leave others elsewhere.
    m_bookmarksPresent = m_buffer->FindLineWithFlag(LF_BOOKMARK) >= 0;
}

void CTextView::OnNextBookmark()
{
    if (m_buffer == nullptr)
        return;
    const int line = m_buffer->NextBookmark(m_cursor.y);
    if (line >= 0)
        OnGoBookmarkLine(line);
}

void CTextView::OnPrevBookmark()
{
    if (m_buffer == nullptr)
        return;
    const int line = m_buffer->PreviousBookmark(m_cursor.y);
    if (line >= 0)
        OnGoBookmarkLine(line);
}

// SetCursorPos leaves the selection alone, so the empty SetSelection is what drops the old one.
void CTextView::OnGoBookmarkLine(int line)
{
    const TextPos pos{0, line};
    SetCursorPos(pos);
    SetSelection(pos, pos);
    EnsureVisible(pos);
}

void CTextView::OnClearAllBookmarks()
{
    if (m_buffer == nullptr)
        return;
    // Only LF_BOOKMARK is cleared, so numbered bookmarks survive.
    for (int line = 0; line < m_buffer->GetLineCount(); ++line)
        if (m_buffer->GetLineFlags(line) & LF_BOOKMARK)
            m_buffer->ChangeLineFlag(line, LF_BOOKMARK, false, false);
    m_bookmarksPresent = false;
}

void CTextView::OnUpdateBookmarkNav(CCmdUI* ui)
{
    ui->Enable(m_bookmarksPresent);
}
