// The Find dialog of the text view: searches once from the caret and closes on success.
#pragma once

#include "textpos.h"

#include <QDialog>
#include <string>

class CMRUTrackSelComboBox;
class CTextView;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CFindDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit CFindDialog(CTextView* view);
    ~CFindDialog() override;

    CTextView* m_pBuddy;
    TextPos m_ptCurrentPos;
    int m_nDirection = 1; // 0 up, 1 down
    bool m_bMatchCase = false;
    std::string m_sText; // document bytes
    bool m_bWholeWord = false;

    void accept() override; // "&Find Next"
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitDialog();
    void LoadControls();
    void StoreControls();
    void UpdateFindNext();

    CMRUTrackSelComboBox* m_findHistory;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
    bool m_initialised = false;
};
