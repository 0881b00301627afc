// The text view's caret, selection, movement, mouse selection, drag source and clipboard.
#include "codepage1252.h"
#include "editorcommands.h"
#include "textbuffer.h"
#include "textview.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace
{

bool Before(TextPos a, TextPos b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

} // namespace

// A position a caller hands in (a session file, a search, another view) may lie past the text;
// the caret never does, or the next keystroke would edit outside the buffer.
TextPos CTextView::ClampToText(TextPos pos) const
{
    pos.y = std::clamp(pos.y, 0, GetLineCount() - 1);
    pos.x = std::clamp(pos.x, 0, GetLineLength(pos.y));
    return pos;
}

namespace
{

} // namespace

// Selection -------------------------------------------------------------------------------------

void CTextView::SetCursorPos(TextPos pos)
{
    pos = ClampToText(pos);
    m_cursor = pos;
    m_anchor = pos;
    m_idealColumn = ExpandedColumn(pos.y, pos.x);
    UpdateCaret();
}

void CTextView::SetCursorOnly(TextPos pos)
{
    m_cursor = ClampToText(pos);
    UpdateCaret();
}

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

void CTextView::SetSelection(TextPos start, TextPos end)
{
    if (start == m_selStart && end == m_selEnd)
        return;
    if (start == m_selStart) {
        InvalidateLineRange(std::min(end.y, m_selEnd.y), std::max(end.y, m_selEnd.y));
    } else {
        InvalidateLineRange(std::min(start.y, end.y), std::max(start.y, end.y));
        InvalidateLineRange(std::min(m_selStart.y, m_selEnd.y), std::max(m_selStart.y, m_selEnd.y));
    }
    m_selStart = start;
    m_selEnd = end;
    NormalizeSelection();
}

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
    if (HasSelection())
        viewport()->update();
}

void CTextView::GoToLine(int line)
{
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
        pos = TextPos{GetLineLength(pos.y - 1), pos.y - 1};
    }
    const auto* text = reinterpret_cast<const unsigned char*>(GetLineText(pos.y));
    while (pos.x > 0 && cp1252::IsBlank(text[pos.x - 1]))
        --pos.x;
    if (pos.x > 0 && cp1252::IsWordChar(text[pos.x - 1])) {
        while (pos.x > 0 && cp1252::IsWordChar(text[pos.x - 1]))
            --pos.x;
    } else {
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
    while (pos.x < length && cp1252::IsBlank(text[pos.x]))
        ++pos.x;
    MoveCaret(pos, extend);
}

void CTextView::CaretUp(bool extend)
{
    NormalizeSelection();
    TextPos pos = HasSelection() && !extend ? m_drawSelStart : m_cursor;
    if (m_idealColumn < 0)
        m_idealColumn = ExpandedColumn(pos.y, pos.x);
    if (pos.y > 0)
        --pos.y;
    pos.x = IndexForCellColumn(pos.y, m_idealColumn);
    MoveCaret(pos, extend, true);
}

void CTextView::CaretDown(bool extend)
{
    NormalizeSelection();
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
    const int step = std::max(1, VisibleLines() - 1);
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
    m_cursor = TextPos{GetLineLength(last), last};
    SetSelection(TextPos{0, 0}, m_cursor);
    UpdateCaret();
}

void CTextView::OnMoveCommand(UINT id)
{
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

// Clipboard -------------------------------------------------------------------------------------

QString CTextView::ToTransferText(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else {
            text += bytes[i];
        }
    }
    return cp1252::ToQString(text);
}

std::string CTextView::FromTransferText(const QString& text)
{
    const std::string bytes = cp1252::FromQString(text);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool CTextView::ClipboardHasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

bool CTextView::WriteClipboard(const std::string& text)
{
    if (text.empty())
        return false;
    QGuiApplication::clipboard()->setText(ToTransferText(text), QClipboard::Clipboard);
    return true;
}

bool CTextView::ReadClipboard(std::string& out) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText())
        return false;
    out = FromTransferText(data->text());
    return true;
}

void CTextView::Copy()
{
    if (!HasSelection())
        return;
    NormalizeSelection();
    std::string text;
    GetRangeText(m_drawSelStart, m_drawSelEnd, text);
    WriteClipboard(text);
}

void CTextView::OnEditCopy()
{
    Copy();
}

void CTextView::OnUpdateEditCopy(CCmdUI* ui)
{
    ui->Enable(HasSelection());
}

void CTextView::OnEditSelectAll()
{
    SelectAll();
}

// Mouse -----------------------------------------------------------------------------------------

namespace
{

// The X selection follows every selection made with the mouse.
void OfferXSelection(CTextView* view)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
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
        SetSelection(anchorEnd, m_cursor);
        UpdateCaret();
        EnsureVisible(m_cursor);
        m_selectionTimer.start(100, this);
        m_dragSelection = true;
        m_wordSelection = false;
        m_lineSelection = true;
        return;
    }
    if (IsInSelection(PointToPosition(point))) {
        m_preparingToDrag = true;
    } else {
        m_cursor = PointToPosition(NearestBoundary(point));
        if (!shift)
            m_anchor = m_cursor;
        TextPos start = m_anchor;
        TextPos end = m_cursor;
        if (ctrl) {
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
        m_preparingToDrag = false;
        QMimeData* data = MakeDragData();
        if (data == nullptr)
            return;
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
            if (row < m_anchor.y)
                SetSelection(RowEnd(*this, m_anchor.y), TextPos{0, row});
            else
                SetSelection(TextPos{0, m_anchor.y}, RowEnd(*this, row));
            m_cursor = TextPos{0, row};
            UpdateCaret();
            return;
        }
        viewport()->setCursor(Qt::IBeamCursor);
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
            mouseMoveEvent(event);
        }
        EnsureVisible(m_cursor);
        UpdateCaret();
        StopMouseSelection();
        OfferXSelection(this);
        return;
    }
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
    m_draggedBegin = m_drawSelStart;
    m_draggedEnd = m_drawSelEnd;
    auto* data = new QMimeData;
    data->setText(ToTransferText(text));
    return data;
}

bool CTextView::DraggedRangeContains(TextPos pos) const
{
    return m_draggingText && !Before(pos, m_draggedBegin) && Before(pos, m_draggedEnd);
}

Qt::DropActions CTextView::DragEffects() const
{
    return Qt::CopyAction;
}

void CTextView::OnDragFinished(Qt::DropAction effect)
{
    (void)effect;
}
