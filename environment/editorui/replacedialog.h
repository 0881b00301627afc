// The Replace dialog of the edit view: steps through the occurrences, replaces one or all of
// them in the whole file or in the selection it was opened with.
#pragma once

#include "textpos.h"

#include <QDialog>
#include <string>

class CEditView;
class CMRUTrackSelComboBox;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CReplaceDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit CReplaceDialog(CEditView* view);
    ~CReplaceDialog() override;

    CEditView* m_pBuddy;
    bool m_bFound = false;
    TextPos m_ptFoundAt;
    bool m_bEnableScopeSelection = true;
    TextPos m_ptCurrentPos;
    TextPos m_ptBlockBegin;
    TextPos m_ptBlockEnd;
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    std::string m_sText;    // document bytes
    std::string m_sNewText; // document bytes
    int m_nScope = -1;      // 0 selection, 1 whole file
    int m_nReplacements = 0;

    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitDialog();
    void LoadControls();
    bool StoreControls();
    void AddHistories();
    bool SearchNext();
    void ReplaceOne();

    CMRUTrackSelComboBox* m_findHistory;
    CMRUTrackSelComboBox* m_replaceHistory;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QRadioButton* m_selection;
    QRadioButton* m_wholeFile;
    QPushButton* m_findNext;
    bool m_initialised = false;
};
