// The editing view: typing in insert and overwrite mode, Enter with automatic indentation,
// deleting, indenting, cut and paste, undo and redo, Replace, and dropping dragged text.
#pragma once

#include "textview.h"

class CEditView : public CTextView
{
    Q_OBJECT

  public:
    explicit CEditView(QWidget* parent = nullptr);
    ~CEditView() override;

    virtual bool IsEditable() const;
    bool DeleteSelectedText();
    bool ReplaceSelectedText(const std::string& text);
    void ResetState() override;
    void OnBufferUpdate(CTextBufferListener* source, const EditContext* context, unsigned hint,
                        int line) override;
    void OnEditAction(int action, const std::string& text) override;
    void SetNoJoinAtLineStart(bool noJoin) { m_bNoJoin = noJoin; }
    bool GetOverwriteMode() const { return m_bOvrMode; }

    // Places the caret at pos with an empty selection there, scrolled into view.
    void PlaceCaret(TextPos pos);
    // Selects from start to end with the caret at end.
    void SelectRange(TextPos start, TextPos end);

    // Drop feedback.
    void ShowDropCaret(QPoint point);
    void HideDropCaret();
    // Inserts dropped text at the point; false when nothing was inserted.
    bool DropText(const std::string& text, QPoint point, QObject* source);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

  protected:
    void OnChar(unsigned char ch) override;
    void OnMiddleClick(QPoint point) override;
    Qt::DropActions DragEffects() const override;
    void OnDragFinished(Qt::DropAction effect) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Scrolls while a drag rests near an edge of the window.
    void OnDragScroll(QPoint point);

    void OnEditDelete();
    void OnEditDeleteBack();
    void OnEditDeleteWord();
    void OnEditDeleteWordBack();
    void OnEditTab();
    void OnEditUntab();
    void OnEditSwitchOvrmode();
    void OnUpdateEditSwitchOvrmode(CCmdUI* ui);
    void OnEditCut();
    void OnUpdateEditCut(CCmdUI* ui);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* ui);
    // Undo and Redo, told apart by the command id.
    void OnEditUndoRedo(UINT id);
    void OnUpdateEditUndoRedo(CCmdUI* ui);
    void OnEditReplace();
    void OnEditGotoLastChange();
    void OnUpdateEditGotoLastChange(CCmdUI* ui);
    void OnUpdateIndicatorOvr(CCmdUI* ui);
    void OnUpdateIndicatorRead(CCmdUI* ui);
    void OnUpdateIndicatorCol(CCmdUI* ui);

  private:
    // Closes an undo group; the view hears of it (and may indent) only when the group recorded
    // something, so that a group that changed nothing cannot repeat the action before it.
    void CloseGroup(int recordsBefore, int positionBefore);
    bool AcceptsDrag(const QMimeData* data) const;
    // The block of whole lines that a multi-line selection covers: first and last line, and the
    // selection widened to them.
    bool BlockLines(int& first, int& last, TextPos& start, TextPos& end);

    bool m_bOvrMode = false;
    bool m_bDropPosVisible = false;
    TextPos m_ptSavedCaretPos;
    TextPos m_ptDropPos;
    bool m_bSelectionPushed = false;
    TextPos m_ptSavedSelStart;
    TextPos m_ptSavedSelEnd;
    bool m_bAutoIndent = true;
    bool m_bNoJoin = false;
    QBasicTimer m_dragScrollTimer;
    QPoint m_dragPoint;
};
