// The edit view.
#include "editview.h"

#include "editcontext.h"
#include "editorcommands.h"
#include "loadresstring.h"
#include "replacedialog.h"
#include "tabstops.h"
#include "textbuffer.h"
#include "winapp.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimerEvent>
#include <algorithm>
#include <cctype>

namespace
{

// Turns keys, commands, the clipboard and drops into edits of the CTextBuffer. A deletion reads
// its range, puts the caret where it will still be valid and then changes the buffer; an insertion
// places the caret or selection afterwards, from the end position that the buffer returns. Edits
// that may take several steps read the undo count and position, call OpenUndoGroup, and must end
// in CloseGroup on every path. Some state outlasts a call: the overwrite mode, the selection saved
// while the replace dialog runs, and the drop caret with its scroll timer while a drag is over the
// view.
const char* const kReplaceSection = "TextEditor\\Replace";

// The menu texts of Undo and Redo: with the action of the step ("&Undo %s\tCtrl+Z"), and without.
constexpr unsigned IDS_EDIT_UNDO_ACTION = 8615;
constexpr unsigned IDS_EDIT_REDO_ACTION = 8616;
constexpr unsigned IDS_EDIT_UNDO = 8617;
constexpr unsigned IDS_EDIT_REDO = 8618;

} // namespace

CEditView::CEditView(QWidget* parent) : CTextView(parent)
{
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    // Called here because a virtual call from the base constructor would not reach the override of
    // this class.
    ResetState();
}

CEditView::~CEditView() = default;

// Also the null check for m_buffer: code that has passed it may use the buffer directly.
bool CEditView::IsEditable() const
{
    return m_buffer != nullptr && !m_buffer->IsReadOnly();
}

void CEditView::ResetState()
{
    m_bAutoIndent = true;
    m_bOvrMode = false;
    CTextView::ResetState();
}

// Collapses the selection and moves the anchor too, so that no part of an earlier selection is
// left behind.
void CEditView::PlaceCaret(TextPos pos)
{
    SetAnchor(pos);
    SetSelection(pos, pos);
    SetCursorPos(pos);
    EnsureVisible(pos);
}

void CEditView::SelectRange(TextPos start, TextPos end)
{
    SetSelection(start, end);
    SetCursorPos(end);
    EnsureVisible(end);
}

// The range is read first because PlaceCaret collapses the selection. The caret moves to start
// before the deletion, as start survives it while a caret at the end would point into removed
// text. TextPos is built as {x, y}, but the buffer takes the line before the column.
bool CEditView::DeleteSelectedText()
{
    if (!HasSelection())
        return false;
    TextPos start;
    TextPos end;
    GetSelection(start, end);
    PlaceCaret(start);
    m_buffer->DeleteRange(this, start.y, start.x, end.y, end.x, CTextBuffer::DeleteSelection);
    return true;
}

// DeleteSelectedText leaves the caret at the old start, which is where the new text goes; the
// result is then selected. No undo group is opened here, and false means there was no selection.
bool CEditView::ReplaceSelectedText(const std::string& text)
{
    if (!HasSelection())
        return false;
    DeleteSelectedText();
    const TextPos start = m_cursor;
    int endLine = start.y;
    int endColumn = start.x;
    m_buffer->InsertString(this, start.y, start.x, text, endLine, endColumn, CTextBuffer::Replace);
    SelectRange(start, TextPos{endColumn, endLine});
    return true;
}

// Tells the buffer whether the group changed anything by passing this view or nullptr. Both
// numbers are compared because one can stand still: a count of 5 at position 4 that ends as 5 at
// position 5 still counts as a change.
void CEditView::CloseGroup(int recordsBefore, int positionBefore)
{
    const bool recorded = m_buffer->GetUndoRecordCount() != recordsBefore ||
                          m_buffer->GetUndoPosition() != positionBefore;
    m_buffer->CloseUndoGroup(recorded ? this : nullptr);
}

void CEditView::OnBufferUpdate(CTextBufferListener* source, const EditContext* context,
                               unsigned hint, int line)
{
    CTextView::OnBufferUpdate(source, context, hint, line);
    // Moves the saved selection along with the edits made while the replace dialog is open, so
    // OnEditReplace can select the same block again afterwards.
    if (m_bSelectionPushed && context != nullptr) {
        context->AdjustPosition(m_ptSavedSelStart);
        context->AdjustPosition(m_ptSavedSelEnd);
    }
}

void CEditView::OnEditAction(int action, const std::string& text)
{
    // Only a line break typed in insert mode gets an indent, and the caret must already be on the
    // new line, since the line above it is the model.
    if (!m_bAutoIndent || action != CTextBuffer::Typing || text != "\r\n" || m_bOvrMode)
        return;
    if (m_cursor.y <= 0)
        return;
    const char* above = GetLineText(m_cursor.y - 1);
    const int length = GetLineLength(m_cursor.y - 1);
    int count = 0;
    // The cast matters: isspace is undefined for negative values, which bytes from 0x80 up give
    // where char is signed. For a tab, two spaces and "foo" the count is 3.
    while (count < length && std::isspace(static_cast<unsigned char>(above[count])))
        ++count;
    if (count == 0)
        return;
    const std::string indent(above, static_cast<size_t>(count));
    int endLine = m_cursor.y;
    int endColumn = m_cursor.x;
    if (m_buffer->InsertString(nullptr, m_cursor.y, m_cursor.x, indent, endLine, endColumn,
                               CTextBuffer::AutoIndent))
        PlaceCaret(TextPos{endColumn, endLine});
}

// Typing ----------------------------------------------------------------------------------------

void CEditView::OnChar(unsigned char ch)
{
    // Read before the base call, because that call may end the search with this very key, and the
    // key must not be typed as well.
    const bool searching = IsIncrementalSearchActive();
    CTextView::OnChar(ch);
    if (searching || IsIncrementalSearchActive())
        return;
    if (QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton))
        return;
    if (ch == 13) {
        // In overwrite mode Enter just goes to the start of the next line; on the last line it
        // falls through and inserts a break.
        if (m_bOvrMode && m_cursor.y < GetLineCount() - 1) {
            PlaceCaret(TextPos{0, m_cursor.y + 1});
            return;
        }
        if (m_buffer == nullptr)
            return;
        const int records = m_buffer->GetUndoRecordCount();
        const int position = m_buffer->GetUndoPosition();
        m_buffer->OpenUndoGroup(false);
        if (!IsEditable()) {
            CloseGroup(records, position);
            return;
        }
        DeleteSelectedText();
        int endLine = 0;
        int endColumn = 0;
        if (m_buffer->InsertString(this, m_cursor.y, m_cursor.x, "\r\n", endLine, endColumn,
                                   CTextBuffer::Typing))
            PlaceCaret(TextPos{endColumn, endLine});
        CloseGroup(records, position);
        return;
    }
    if (ch < 32 || !IsEditable())
        return;
    const int records = m_buffer->GetUndoRecordCount();
    const int position = m_buffer->GetUndoPosition();
    m_buffer->OpenUndoGroup(ch != ' ');
    TextPos at = m_cursor;
    // A selection takes precedence over overwriting. Otherwise one character is removed first:
    // typing X at column 2 of "abcd" gives "abXd", while at the end of a line nothing is removed
    // and the line grows.
    if (HasSelection()) {
        DeleteSelectedText();
        at = m_cursor;
    } else if (m_bOvrMode && at.x < GetLineLength(at.y)) {
        m_buffer->DeleteRange(this, at.y, at.x, at.y, at.x + 1, CTextBuffer::Typing);
    }
    int endLine = 0;
    int endColumn = 0;
    const char text[1] = {static_cast<char>(ch)};
    if (m_buffer->InsertString(this, at.y, at.x, std::string_view(text, 1), endLine, endColumn,
                               CTextBuffer::Typing))
        PlaceCaret(TextPos{endColumn, endLine});
    CloseGroup(records, position);
}

// Deleting --------------------------------------------------------------------------------------

void CEditView::OnEditDelete()
{
    if (!IsEditable())
        return;
    TextPos start;
    TextPos end;
    if (HasSelection()) {
        GetSelection(start, end);
    } else {
        start = end = m_cursor;
        // At the end of a line the range runs to column 0 of the next, which removes the break and
        // joins the two; at the end of the text there is nothing to delete.
        if (m_cursor.x < GetLineLength(m_cursor.y))
            end.x = m_cursor.x + 1;
        else if (m_cursor.y < GetLineCount() - 1)
            end = TextPos{0, m_cursor.y + 1};
        else
            return;
    }
    PlaceCaret(start);
    m_buffer->DeleteRange(this, start.y, start.x, end.y, end.x, CTextBuffer::Delete);
}

void CEditView::OnEditDeleteBack()
{
    // The base class gets the key first; if an incremental search is active after that, the
    // document must stay untouched.
    CTextView::OnEditDeleteBack();
    if (IsIncrementalSearchActive())
        return;
    if (HasSelection()) {
        OnEditDelete();
        return;
    }
    if (!IsEditable())
        return;
    TextPos start = m_cursor;
    bool range = false;
    if (m_cursor.x > 0) {
        start.x = m_cursor.x - 1;
        range = true;
    } else if (m_cursor.y > 0 && !m_bNoJoin) {
        // At column 0 the range starts at the end of the line above, so only the break goes: from
        // {0, 5} below a line of 12 characters it starts at {12, 4}. m_bNoJoin forbids this.
        start = TextPos{GetLineLength(m_cursor.y - 1), m_cursor.y - 1};
        range = true;
    }
    const TextPos end = m_cursor;
    PlaceCaret(start);
    if (range)
        m_buffer->DeleteRange(this, start.y, start.x, end.y, end.x, CTextBuffer::Backspace);
}

// Extends the selection to the right by a word and deletes that; a selection that exists already
// is deleted as it is, without growing.
void CEditView::OnEditDeleteWord()
{
    if (!HasSelection())
        CaretWordRight(true);
    OnEditDelete();
}

void CEditView::OnEditDeleteWordBack()
{
    if (!HasSelection())
        CaretWordLeft(true);
    OnEditDeleteBack();
}

// Indenting -------------------------------------------------------------------------------------

bool CEditView::BlockLines(int& first, int& last, TextPos& start, TextPos& end)
{
    if (!HasSelection())
        return false;
    GetSelection(start, end);
    if (start.y == end.y)
        return false;
    first = start.y;
    last = end.x == 0 ? end.y - 1 : end.y;
    start = TextPos{0, start.y};
    if (end.x > 0)
        end = end.y < GetLineCount() - 1 ? TextPos{0, end.y + 1}
                                         : TextPos{GetLineLength(end.y), end.y};
    return true;
}

void CEditView::OnEditTab()
{
    if (!IsEditable())
        return;
    int first = 0;
    int last = 0;
    TextPos start;
    TextPos end;
    if (BlockLines(first, last, start, end)) {
        const int records = m_buffer->GetUndoRecordCount();
        const int position = m_buffer->GetUndoPosition();
        m_buffer->OpenUndoGroup(false);
        SelectRange(start, end);
        // Holds the horizontal scroll bar still during the loop, so it is brought up to date once
        // at the end and not for each line.
        m_horzScrollBarLocked = true;
        int endLine = 0;
        int endColumn = 0;
        for (int line = first; line <= last; ++line)
            m_buffer->InsertString(this, line, 0, "\t", endLine, endColumn, CTextBuffer::Indent);
        m_horzScrollBarLocked = false;
        UpdateHorzScrollBar();
        CloseGroup(records, position);
        return;
    }
    if (m_bOvrMode && m_cursor.x < GetLineLength(m_cursor.y)) {
        const char* text = GetLineText(m_cursor.y);
        const int length = GetLineLength(m_cursor.y);
        // In overwrite mode Tab moves over text without changing it. With tabs of 4 and the caret
        // in column 5 the next stop is 8, so it passes 3 characters, but ends early behind a tab
        // character or at the end of the line.
        const int column = ExpandedColumn(m_cursor.y, m_cursor.x);
        const int n = tabstops::NextStop(column, m_tabSize) - column;
        int x = m_cursor.x;
        for (int step = 0; step < n && x < length; ++step) {
            const bool tab = text[x] == '\t';
            ++x;
            if (tab)
                break;
        }
        PlaceCaret(TextPos{x, m_cursor.y});
        return;
    }
    const int records = m_buffer->GetUndoRecordCount();
    const int position = m_buffer->GetUndoPosition();
    m_buffer->OpenUndoGroup(false);
    DeleteSelectedText();
    int endLine = 0;
    int endColumn = 0;
    if (m_buffer->InsertString(this, m_cursor.y, m_cursor.x, "\t", endLine, endColumn,
                               CTextBuffer::Typing))
        PlaceCaret(TextPos{endColumn, endLine});
    CloseGroup(records, position);
}

void CEditView::OnEditUntab()
{
    if (!IsEditable())
        return;
    int first = 0;
    int last = 0;
    TextPos start;
    TextPos end;
    if (BlockLines(first, last, start, end)) {
        const int records = m_buffer->GetUndoRecordCount();
        const int position = m_buffer->GetUndoPosition();
        m_buffer->OpenUndoGroup(false);
        SelectRange(start, end);
        m_horzScrollBarLocked = true;
        for (int line = first; line <= last; ++line) {
            const char* text = GetLineText(line);
            const int length = GetLineLength(line);
            int count = 0;
            // Takes up to one tab width of spaces, or through the first tab: with a width of 4,
            // six spaces lose 4, two spaces and a tab lose all 3, and a line that starts with text
            // loses none.
            while (count < length && count < m_tabSize) {
                if (text[count] == '\t') {
                    ++count;
                    break;
                }
                if (text[count] != ' ')
                    break;
                ++count;
            }
            if (count > 0)
                m_buffer->DeleteRange(this, line, 0, line, count, CTextBuffer::Indent);
        }
        m_horzScrollBarLocked = false;
        UpdateHorzScrollBar();
        CloseGroup(records, position);
        return;
    }
    if (m_cursor.x == 0)
        return;
    // Back to the tab stop before the caret. No tab reaches over a stop, so a stop is always the
    // start of a character (or the end of the line).
    const int target = tabstops::PreviousStop(ExpandedColumn(m_cursor.y, m_cursor.x), m_tabSize);
    PlaceCaret(TextPos{IndexForCellColumn(m_cursor.y, target), m_cursor.y});
}

void CEditView::OnEditSwitchOvrmode()
{
    m_bOvrMode = !m_bOvrMode;
}

void CEditView::OnUpdateEditSwitchOvrmode(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(m_bOvrMode ? 1 : 0);
}

// Clipboard -------------------------------------------------------------------------------------

void CEditView::OnEditCut()
{
    if (!IsEditable() || !HasSelection())
        return;
    TextPos start;
    TextPos end;
    GetSelection(start, end);
    std::string text;
    GetRangeText(start, end, text);
    WriteClipboard(text);
    PlaceCaret(start);
    m_buffer->DeleteRange(this, start.y, start.x, end.y, end.x, CTextBuffer::Cut);
}

void CEditView::OnUpdateEditCut(CCmdUI* ui)
{
    ui->Enable(HasSelection());
}

void CEditView::OnEditPaste()
{
    if (!IsEditable())
        return;
    const int records = m_buffer->GetUndoRecordCount();
    const int position = m_buffer->GetUndoPosition();
    m_buffer->OpenUndoGroup(false);
    DeleteSelectedText();
    std::string text;
    if (ReadClipboard(text) && !text.empty()) {
        int endLine = 0;
        int endColumn = 0;
        if (m_buffer->InsertString(this, m_cursor.y, m_cursor.x, text, endLine, endColumn,
                                   CTextBuffer::Paste))
            PlaceCaret(TextPos{endColumn, endLine});
    }
    CloseGroup(records, position);
}

void CEditView::OnUpdateEditPaste(CCmdUI* ui)
{
    ui->Enable(ClipboardHasText());
}

// Platforms with a primary selection, such as X11, paste it with the middle button. It goes in at
// the clicked position, not at the caret, and selected text is not deleted first.
void CEditView::OnMiddleClick(QPoint point)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!IsEditable() || !clipboard->supportsSelection())
        return;
    const std::string text = FromTransferText(clipboard->text(QClipboard::Selection));
    if (text.empty())
        return;
    const TextPos at = PointToPosition(NearestBoundary(point));
    const int records = m_buffer->GetUndoRecordCount();
    const int position = m_buffer->GetUndoPosition();
    m_buffer->OpenUndoGroup(false);
    int endLine = 0;
    int endColumn = 0;
    if (m_buffer->InsertString(this, at.y, at.x, text, endLine, endColumn, CTextBuffer::Paste))
        PlaceCaret(TextPos{endColumn, endLine});
    CloseGroup(records, position);
}

// Undo and redo ---------------------------------------------------------------------------------

void CEditView::OnEditUndoRedo(UINT id)
{
    // The two commands share this handler through a range entry, so an id other than ID_EDIT_REDO
    // means undo.
    const bool redo = id == ID_EDIT_REDO;
    if (m_buffer == nullptr || !(redo ? m_buffer->CanRedo() : m_buffer->CanUndo()))
        return;
    TextPos cursor;
    if (redo ? m_buffer->Redo(cursor) : m_buffer->Undo(cursor))
        PlaceCaret(cursor);
}

void CEditView::OnUpdateEditUndoRedo(CCmdUI* ui)
{
    const bool redo = ui->m_nID == ID_EDIT_REDO;
    const bool can = m_buffer != nullptr && (redo ? m_buffer->CanRedo() : m_buffer->CanUndo());
    ui->Enable(can);
    if (!ui->IsMenuItem())
        return;
    if (!can) {
        ui->SetText(LoadResString(redo ? IDS_EDIT_REDO : IDS_EDIT_UNDO));
        return;
    }
    std::string action;
    if (redo)
        m_buffer->RedoText(action);
    else
        m_buffer->UndoText(action);
    std::string text = LoadResString(redo ? IDS_EDIT_REDO_ACTION : IDS_EDIT_UNDO_ACTION);
    const size_t at = text.find("%s");
    // With the action "Typing", "&Undo %s" becomes "&Undo Typing" and the shortcut behind it is
    // kept; a text without %s stays unchanged.
    if (at != std::string::npos)
        text.replace(at, 2, action);
    ui->SetText(text);
}

// Replace, last change, indicators --------------------------------------------------------------

void CEditView::OnEditReplace()
{
    if (!IsEditable())
        return;
    CReplaceDialog dialog(this);
    CWinApp* app = AfxGetApp();
    if (app != nullptr) {
        dialog.m_bMatchCase = app->GetProfileInt(kReplaceSection, "MatchCase", 0) != 0;
        dialog.m_bWholeWord = app->GetProfileInt(kReplaceSection, "WholeWord", 0) != 0;
        dialog.m_sText = app->GetProfileString(kReplaceSection, "FindWhat", "");
        dialog.m_sNewText = app->GetProfileString(kReplaceSection, "ReplaceWith", "");
    }
    // The range is saved before the dialog runs, because the dialog may move the selection, and
    // the flag makes OnBufferUpdate keep it up to date. With a selection the dialog starts with
    // scope 0 and the scope can be changed; without one it starts with scope 1 and the choice is
    // disabled.
    if (HasSelection()) {
        GetSelection(m_ptSavedSelStart, m_ptSavedSelEnd);
        m_bSelectionPushed = true;
        dialog.m_ptCurrentPos = m_ptSavedSelStart;
        dialog.m_ptBlockBegin = m_ptSavedSelStart;
        dialog.m_ptBlockEnd = m_ptSavedSelEnd;
        dialog.m_nScope = 0;
        dialog.m_bEnableScopeSelection = true;
    } else {
        dialog.m_ptCurrentPos = m_cursor;
        dialog.m_nScope = 1;
        dialog.m_bEnableScopeSelection = false;
    }
    SetShowInactiveSelection(true);
    dialog.exec();
    SetShowInactiveSelection(false);
    if (m_bSelectionPushed) {
        SelectRange(m_ptSavedSelStart, m_ptSavedSelEnd);
        m_bSelectionPushed = false;
    }
    if (app != nullptr) {
        app->WriteProfileInt(kReplaceSection, "MatchCase", dialog.m_bMatchCase ? 1 : 0);
        app->WriteProfileInt(kReplaceSection, "WholeWord", dialog.m_bWholeWord ? 1 : 0);
        app->WriteProfileString(kReplaceSection, "FindWhat", dialog.m_sText);
        app->WriteProfileString(kReplaceSection, "ReplaceWith", dialog.m_sNewText);
    }
}

void CEditView::OnEditGotoLastChange()
{
    if (m_buffer == nullptr)
        return;
    const TextPos last = m_buffer->GetLastChange();
    if (last.x < 0 || last.y < 0)
        return;
    // The remembered place can lie past the present text: {12, 40} in a text of 30 lines whose
    // last has 5 characters becomes {5, 29}. Negative values mean that there is no last change.
    const TextPos pos{std::min(last.x, GetLineLength(std::min(last.y, GetLineCount() - 1))),
                      std::min(last.y, GetLineCount() - 1)};
    PlaceCaret(pos);
}

void CEditView::OnUpdateEditGotoLastChange(CCmdUI* ui)
{
    const TextPos last = m_buffer != nullptr ? m_buffer->GetLastChange() : TextPos{-1, -1};
    ui->Enable(last.x >= 0 && last.y >= 0);
}

void CEditView::OnUpdateIndicatorOvr(CCmdUI* ui)
{
    ui->Enable(m_bOvrMode);
}

void CEditView::OnUpdateIndicatorRead(CCmdUI* ui)
{
    ui->Enable(m_buffer != nullptr && m_buffer->IsReadOnly());
}

void CEditView::OnUpdateIndicatorCol(CCmdUI* ui)
{
    ui->Enable(false);
}

bool CEditView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // Runs for every message, before the lookup. The map is built once, on the first call; an id
    // that it does not handle goes on to CTextView.
    BeforeCommand(id, code, ui);
    using E = CCmdEntry<CEditView>;
    static const CCmdMap<CEditView> map = {
        E::Command(ID_EDIT_DELETE, &CEditView::OnEditDelete),
        E::Command(ID_EDIT_DELETE_BACK, &CEditView::OnEditDeleteBack),
        E::Command(ID_EDIT_DELETE_WORD, &CEditView::OnEditDeleteWord),
        E::Command(ID_EDIT_DELETE_WORD_BACK, &CEditView::OnEditDeleteWordBack),
        E::Command(ID_EDIT_TAB, &CEditView::OnEditTab),
        E::Command(ID_EDIT_UNTAB, &CEditView::OnEditUntab),
        E::Command(ID_EDIT_SWITCH_OVRMODE, &CEditView::OnEditSwitchOvrmode,
                   &CEditView::OnUpdateEditSwitchOvrmode),
        E::Command(ID_EDIT_CUT, &CEditView::OnEditCut, &CEditView::OnUpdateEditCut),
        E::Command(ID_EDIT_PASTE, &CEditView::OnEditPaste, &CEditView::OnUpdateEditPaste),
        E::Range(ID_EDIT_UNDO, ID_EDIT_REDO, &CEditView::OnEditUndoRedo,
                 &CEditView::OnUpdateEditUndoRedo),
        E::Command(ID_EDIT_REPLACE, &CEditView::OnEditReplace),
        E::Command(ID_EDIT_GOTO_LAST_CHANGE, &CEditView::OnEditGotoLastChange,
                   &CEditView::OnUpdateEditGotoLastChange),
        E::Update(ID_INDICATOR_OVR, &CEditView::OnUpdateIndicatorOvr),
        E::Update(ID_EDIT_INDICATOR_READ, &CEditView::OnUpdateIndicatorRead),
        E::Update(ID_EDIT_INDICATOR_COL, &CEditView::OnUpdateIndicatorCol),
    };
    return DispatchCmdMsg(this, map, id, code, ui) || CTextView::OnCmdMsg(id, code, ui);
}

// Drag and drop ---------------------------------------------------------------------------------

Qt::DropActions CEditView::DragEffects() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

void CEditView::OnDragFinished(Qt::DropAction effect)
{
    // By now the target has taken its copy, so removing the dragged range completes a move. After
    // a copy or a refused drop the text must stay.
    if (effect != Qt::MoveAction || !IsDraggingText() || m_buffer == nullptr)
        return;
    m_buffer->DeleteRange(this, m_draggedBegin.y, m_draggedBegin.x, m_draggedEnd.y, m_draggedEnd.x,
                          CTextBuffer::DragAndDrop);
}

bool CEditView::AcceptsDrag(const QMimeData* data) const
{
    // Files dragged in are opened by the frame, not inserted as text.
    return data != nullptr && data->hasText() && !data->hasUrls();
}

void CEditView::ShowDropCaret(QPoint point)
{
    // Only the first call of a drag saves the caret; later ones just move the drop caret.
    if (!m_bDropPosVisible) {
        HideCursor();
        m_ptSavedCaretPos = m_cursor;
        m_bDropPosVisible = true;
    }
    m_ptDropPos = PointToPosition(NearestBoundary(point));
    // Repaints the old place before m_caretRect is replaced, or the former drop caret could stay
    // on screen; the new place is repainted at the end.
    viewport()->update(m_caretRect);
    m_dropCaret = true;
    // A position scrolled out to the left gets an empty rectangle, so nothing is drawn over the
    // margin.
    if (ExpandedColumn(m_ptDropPos.y, m_ptDropPos.x) < m_firstVisibleColumn)
        m_caretRect = QRect();
    else
        m_caretRect = QRect(PositionToPoint(m_ptDropPos), QSize(2, GetLineHeight()));
    m_blinkOn = true;
    viewport()->update(m_caretRect);
}

void CEditView::HideDropCaret()
{
    if (!m_bDropPosVisible)
        return;
    m_dropCaret = false;
    viewport()->update(m_caretRect);
    m_caretRect = QRect();
    SetCursorPos(m_ptSavedCaretPos);
    ShowCursor();
    m_bDropPosVisible = false;
}

namespace
{
// Ctrl asks for a copy, anything else for a move; if the source does not offer that, its proposed
// action is used.
Qt::DropAction ChosenAction(const QDropEvent* event)
{
    const bool copy = event->modifiers() & Qt::ControlModifier;
    const Qt::DropAction wanted = copy ? Qt::CopyAction : Qt::MoveAction;
    return event->possibleActions() & wanted ? wanted : event->proposedAction();
}
} // namespace

void CEditView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptsDrag(event->mimeData())) {
        HideDropCaret();
        event->ignore();
        return;
    }
    m_dragPoint = event->position().toPoint();
    ShowDropCaret(m_dragPoint);
    event->setDropAction(ChosenAction(event));
    event->accept();
    // Ticks every 100 ms so the view keeps scrolling while the pointer rests near an edge.
    m_dragScrollTimer.start(100, this);
}

void CEditView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!IsEditable() || !AcceptsDrag(event->mimeData())) {
        HideDropCaret();
        event->ignore();
        return;
    }
    m_dragPoint = event->position().toPoint();
    ShowDropCaret(m_dragPoint);
    event->setDropAction(ChosenAction(event));
    event->accept();
}

void CEditView::dragLeaveEvent(QDragLeaveEvent* event)
{
    (void)event;
    m_dragScrollTimer.stop();
    HideDropCaret();
}

void CEditView::dropEvent(QDropEvent* event)
{
    m_dragScrollTimer.stop();
    // Must come before DropText: it restores the caret saved at the start of the drag and would
    // undo the caret that the drop sets.
    HideDropCaret();
    if (!IsEditable() || !AcceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = ChosenAction(event);
    if (DropText(FromTransferText(event->mimeData()->text()), event->position().toPoint(),
                 event->source())) {
        event->setDropAction(action);
        event->accept();
    } else {
        // Accepting with IgnoreAction tells the source that nothing was moved, so OnDragFinished
        // does not delete the dragged text.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

bool CEditView::DropText(const std::string& text, QPoint point, QObject* source)
{
    const TextPos pos = PointToPosition(NearestBoundary(point));
    // A drop onto the text being dragged moves nothing, whichever pane of the same document
    // the drag started in.
    if (auto* origin = qobject_cast<CTextView*>(source);
        origin != nullptr && origin->GetBuffer() == m_buffer && origin->IsDraggingText() &&
        origin->DraggedRangeContains(pos)) {
        PlaceCaret(pos);
        return false;
    }
    if (text.empty())
        return false;
    int endLine = 0;
    int endColumn = 0;
    if (!m_buffer->InsertString(this, pos.y, pos.x, text, endLine, endColumn,
                                CTextBuffer::DragAndDrop))
        return false;
    SelectRange(pos, TextPos{endColumn, endLine});
    return true;
}

void CEditView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_dragScrollTimer.timerId()) {
        OnDragScroll(m_dragPoint);
        return;
    }
    CTextView::timerEvent(event);
}

void CEditView::OnDragScroll(QPoint point)
{
    if (!m_bDropPosVisible)
        return;
    const QRect client = viewport()->rect();
    // The edge bands are 5 pixels deep and the top and bottom are tested first, so a corner
    // scrolls by lines. The left band includes the margin.
    if (point.y() < client.top() + 5)
        ScrollLineUp();
    else if (point.y() >= client.bottom() - 5)
        ScrollLineDown();
    else if (point.x() < client.left() + MarginWidth() + 5)
        ScrollColumnLeft();
    else if (point.x() >= client.right() - 5)
        ScrollColumnRight();
    else
        return;
    // The text has moved under a pointer that has not, so the drop position is worked out again.
    ShowDropCaret(point);
}
