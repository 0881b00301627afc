// The text view's mouse: selecting by clicks and drags, scrolling while selecting, and the
// selection as a drag source.
#include "textview.h"

#include "textbuffer.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace
{

// The X selection follows every selection made with the mouse.
void OfferXSelection(CTextView* view)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty selection is not offered, so a plain click leaves the current X selection alone.
    if (!clipboard->supportsSelection() || !view->HasSelection())
        return;
    TextPos start;
    TextPos end;
    view->GetSelection(start, end);
    std::string text;
    view->GetRangeText(start, end, text);
    clipboard->setText(CTextView::ToTransferText(text), QClipboard::Selection);
}

} // namespace

// Decides what the following moves and the release will mean. A press in the margin starts
// selecting lines, one inside the selection may become a drag of the text, and one elsewhere
// starts selecting characters, or words with Ctrl. Shift keeps the old anchor, so the selection is
// extended from it.
void CTextView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_lastMousePoint = point;
    if (event->button() == Qt::MiddleButton) {
        OnMiddleClick(point);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::RightButton) {
        // A right click inside the selection leaves it as it is; elsewhere the cursor moves there
        // and the selection collapses.
        if (!IsInSelection(PointToPosition(point))) {
            const TextPos pos = PointToPosition(NearestBoundary(point));
            SetCursorPos(pos);
            SetSelection(pos, pos);
            EnsureVisible(pos);
            UpdateCaret();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (point.x() < MarginWidth()) {
        if (ctrl) {
            SelectAll();
            return;
        }
        const TextPos pos = PointToPosition(QPoint(MarginWidth(), point.y()));
        m_cursor = TextPos{0, pos.y};
        if (!shift)
            m_anchor = m_cursor;
        const int last = GetLineCount() - 1;
        const TextPos anchorEnd =
            m_anchor.y < last ? TextPos{0, m_anchor.y + 1} : TextPos{GetLineLength(last), last};
        // The moving end comes second. A plain click on row 4 selects from the start of row 5 back
        // to the start of row 4, and the cursor stays on the clicked row.
        SetSelection(anchorEnd, m_cursor);
        UpdateCaret();
        EnsureVisible(m_cursor);
        // The timer fires every 100 milliseconds, so scrolling continues while the pointer rests
        // outside the view and sends no moves.
        m_selectionTimer.start(100, this);
        m_dragSelection = true;
        m_wordSelection = false;
        m_lineSelection = true;
        return;
    }
    if (IsInSelection(PointToPosition(point))) {
        // The selection must survive until it is known whether the mouse moves: mouseMoveEvent
        // then starts a drag, while a release without movement collapses the selection.
        m_preparingToDrag = true;
    } else {
        m_cursor = PointToPosition(NearestBoundary(point));
        if (!shift)
            m_anchor = m_cursor;
        TextPos start = m_anchor;
        TextPos end = m_cursor;
        if (ctrl) {
            // The swap keeps the moving side in end. With the anchor in a word at columns 10 to 14
            // and the cursor in one at 2 to 5, the selection runs from 14 to 2 and the cursor
            // lands at 2.
            const bool ordered = !Before(end, start);
            start = WordStart(ordered ? m_anchor : m_cursor);
            end = WordEnd(ordered ? m_cursor : m_anchor);
            if (!ordered)
                std::swap(start, end);
        }
        m_cursor = end;
        UpdateCaret();
        EnsureVisible(m_cursor);
        SetSelection(start, end);
        m_selectionTimer.start(100, this);
        m_dragSelection = true;
        m_wordSelection = ctrl;
        m_lineSelection = false;
    }
    m_idealColumn = ExpandedColumn(m_cursor.y, m_cursor.x);
}

// Selects the word under the pointer and leaves word selection on, so that moving with the button
// still down extends by whole words.
void CTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_dragSelection)
        return;
    const QPoint point = event->position().toPoint();
    if (point.x() < MarginWidth())
        return;
    const TextPos pos = PointToPosition(NearestBoundary(point));
    const TextPos start = WordStart(pos);
    const TextPos end = WordEnd(pos);
    m_cursor = end;
    m_anchor = start;
    SetSelection(start, end);
    UpdateCaret();
    EnsureVisible(m_cursor);
    m_selectionTimer.start(100, this);
    m_dragSelection = true;
    m_wordSelection = true;
    m_lineSelection = false;
    m_preparingToDrag = false;
}

namespace
{

// The start of the row after pos's row, or the end of the last line.
TextPos RowEnd(const CTextView& view, int line)
{
    const int last = view.GetLineCount() - 1;
    return line < last ? TextPos{0, line + 1} : TextPos{view.GetLineLength(last), last};
}

} // namespace

void CTextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_lastMousePoint = point;
    if (m_preparingToDrag && (event->buttons() & Qt::LeftButton)) {
        // Cleared before exec, which runs its own event loop, so that later moves cannot start a
        // second drag.
        m_preparingToDrag = false;
        QMimeData* data = MakeDragData();
        if (data == nullptr)
            return;
        // The group is opened before the drag and closed after OnDragFinished, so changes made to
        // this buffer by either fall between the two calls.
        if (m_buffer != nullptr)
            m_buffer->OpenUndoGroup(false);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        m_draggingText = true;
        const Qt::DropAction effect = drag->exec(DragEffects(), Qt::MoveAction);
        if (effect != Qt::IgnoreAction)
            OnDragFinished(effect);
        m_draggingText = false;
        if (m_buffer != nullptr)
            m_buffer->CloseUndoGroup(this);
        return;
    }
    if (!m_dragSelection) {
        if (point.x() < MarginWidth())
            viewport()->setCursor(Qt::PointingHandCursor);
        else if (IsInSelection(PointToPosition(point)))
            viewport()->setCursor(Qt::ArrowCursor);
        else
            viewport()->setCursor(Qt::IBeamCursor);
        return;
    }
    const TextPos pos = PointToPosition(NearestBoundary(point));
    if (m_lineSelection) {
        if (point.x() < MarginWidth()) {
            const int row = PointToPosition(QPoint(MarginWidth(), point.y())).y;
            // The anchor row stays selected in both directions. With the anchor on row 4, moving
            // to row 2 selects from row 5 back to row 2, and moving to row 6 selects from row 4 to
            // the start of row 7.
            if (row < m_anchor.y)
                SetSelection(RowEnd(*this, m_anchor.y), TextPos{0, row});
            else
                SetSelection(TextPos{0, m_anchor.y}, RowEnd(*this, row));
            m_cursor = TextPos{0, row};
            UpdateCaret();
            return;
        }
        viewport()->setCursor(Qt::IBeamCursor);
        // Leaving the margin turns the rest of the drag into a character selection from the
        // anchor; coming back does not restore line selection.
        m_lineSelection = false;
        m_wordSelection = false;
    }
    if (m_wordSelection) {
        const bool ordered = !Before(pos, m_anchor);
        TextPos start = WordStart(ordered ? m_anchor : pos);
        TextPos end = WordEnd(ordered ? pos : m_anchor);
        if (!ordered)
            std::swap(start, end);
        m_cursor = end;
        SetSelection(start, end);
    } else {
        m_cursor = pos;
        SetSelection(m_anchor, m_cursor);
    }
    UpdateCaret();
}

void CTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragSelection) {
        if (m_lineSelection) {
            // The rows are worked out again because a click may bring no move event. After a
            // downward selection the cursor goes to its end, not to the start of the row as during
            // the move.
            const int row = PointToPosition(QPoint(MarginWidth(), point.y())).y;
            if (row < m_anchor.y) {
                SetSelection(RowEnd(*this, m_anchor.y), TextPos{0, row});
                m_cursor = TextPos{0, row};
            } else {
                const TextPos end = RowEnd(*this, row);
                SetSelection(TextPos{0, m_anchor.y}, end);
                m_cursor = end;
            }
        } else {
            // The final position is handled as one more move. It cannot start a drag, since
            // buttons() no longer holds the released button.
            mouseMoveEvent(event);
        }
        EnsureVisible(m_cursor);
        UpdateCaret();
        // The mode flags are cleared only now because the code above still needs m_lineSelection.
        StopMouseSelection();
        OfferXSelection(this);
        return;
    }
    // The press in the selection never became a drag, so it counts as a plain click.
    if (m_preparingToDrag) {
        m_preparingToDrag = false;
        m_cursor = PointToPosition(NearestBoundary(point));
        SetSelection(m_cursor, m_cursor);
        EnsureVisible(m_cursor);
        UpdateCaret();
    }
}

void CTextView::StopMouseSelection()
{
    m_selectionTimer.stop();
    m_dragSelection = false;
    m_wordSelection = false;
    m_lineSelection = false;
}

// Scrolls while the pointer is outside the view and extends the selection to the text that comes
// into sight. Inside the view it changes nothing, as mouseMoveEvent does the work there.
void CTextView::OnSelectionTimer()
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QRect client = viewport()->rect();
    const int lh = GetLineHeight();
    bool scrolled = false;
    int top = m_topLine;
    if (point.y() < client.top())
        top -= point.y() < client.top() - lh ? 3 : 1;
    else if (point.y() >= client.bottom())
        top += point.y() >= client.bottom() + lh ? 3 : 1;
    // The clamp needs at least one line, or its upper bound would fall below zero.
    top = std::clamp(top, 0, GetLineCount() - 1);
    if (top != m_topLine) {
        ScrollToLine(top);
        SyncSiblingPanes(true);
        scrolled = true;
    }
    int column = m_firstVisibleColumn;
    if (point.x() < client.left())
        --column;
    else if (point.x() >= client.right())
        ++column;
    column = std::clamp(column, 0, std::max(0, LongestLineWidth() - 1));
    if (column != m_firstVisibleColumn) {
        ScrollToColumn(column);
        UpdateCaret();
        scrolled = true;
    }
    if (!scrolled)
        return;
    const TextPos pos = PointToPosition(NearestBoundary(point));
    if (!(pos == m_cursor)) {
        m_cursor = pos;
        UpdateCaret();
    }
    SetSelection(m_anchor, m_cursor);
}

void CTextView::OnMiddleClick(QPoint point)
{
    (void)point; // a view that cannot edit has nothing to paste into
}

// Drag source -----------------------------------------------------------------------------------

QMimeData* CTextView::MakeDragData()
{
    if (!HasSelection())
        return nullptr;
    NormalizeSelection();
    std::string text;
    GetRangeText(m_drawSelStart, m_drawSelEnd, text);
    // The range is remembered so that DraggedRangeContains can recognize positions within the
    // dragged text even if the selection changes during the drag.
    m_draggedBegin = m_drawSelStart;
    m_draggedEnd = m_drawSelEnd;
    auto* data = new QMimeData;
    data->setText(ToTransferText(text));
    return data;
}

bool CTextView::DraggedRangeContains(TextPos pos) const
{
    // The range is half open: its first position counts as inside and its end does not.
    return m_draggingText && !Before(pos, m_draggedBegin) && Before(pos, m_draggedEnd);
}

Qt::DropActions CTextView::DragEffects() const
{
    // Only copying is offered here, so OnDragFinished has no source text to remove.
    return Qt::CopyAction;
}

void CTextView::OnDragFinished(Qt::DropAction effect)
{
    (void)effect;
}
