// The Find dialog.
#include "finddialog.h"

#include "codepage1252.h"
#include "controlid.h"
#include "finddialogids.h"
#include "loadresstring.h"
#include "mrutrackselcombobox.h"
#include "promptservice.h"
#include "textview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Runs a search dialog over a text view. The public members fill the controls when the dialog is
// first shown, and both accept and reject write the controls back to them. accept then turns the
// options into search flags and has the view locate the text from m_ptCurrentPos: a hit is
// selected and closes the dialog, a miss shows a message and leaves it open. Callers therefore set
// the members before showing the dialog.
std::string CannotFind(const std::string& text)
{
    std::string message = LoadResString(IDS_EDIT_TEXT_NOT_FOUND);
    // Plain replacement, not printf formatting, keeps percent signs in the searched text literal:
    // 100%d is shown as typed.
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, text);
    return message;
}
} // namespace

CFindDialog::CFindDialog(CTextView* view) : QDialog(nullptr), m_pBuddy(view)
{
    SetControlId(this, IDD_EDIT_FIND);
    setWindowTitle("Find");
    m_findHistory = new CMRUTrackSelComboBox("Settings\\FindReplace\\MRUFind", "Find%d", 10, true,
                                             true, false, false, this);
    SetControlId(m_findHistory, IDC_EDIT_TEXT);
    m_findHistory->setMinimumContentsLength(24);
    m_wholeWord = new QCheckBox("Match &whole word only", this);
    SetControlId(m_wholeWord, IDC_EDIT_WHOLE_WORD);
    m_matchCase = new QCheckBox("Match &case", this);
    SetControlId(m_matchCase, IDC_EDIT_MATCH_CASE);
    m_up = new QRadioButton("&Up", this);
    SetControlId(m_up, IDC_EDIT_DIRECTION_UP);
    m_down = new QRadioButton("&Down", this);
    SetControlId(m_down, IDC_EDIT_DIRECTION_DOWN);
    m_findNext = new QPushButton("&Find Next", this);
    SetControlId(m_findNext, IDOK);
    m_findNext->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);

    auto* label = new QLabel("Fi&nd what:", this);
    label->setBuddy(m_findHistory);
    auto* direction = new QGroupBox("Direction", this);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_findHistory, 0, 1, 1, 2);
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    grid->addLayout(checks, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(m_findNext, &QPushButton::clicked, this, &CFindDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CFindDialog::reject);
    connect(m_findHistory, &QComboBox::editTextChanged, this, [this] { UpdateFindNext(); });
}

CFindDialog::~CFindDialog() = default;

void CFindDialog::showEvent(QShowEvent* event)
{
    // The members are set after construction, so the controls are filled here and not in the
    // constructor. The flag keeps a later show from overwriting what the user has entered.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CFindDialog::OnInitDialog()
{
    LoadControls();
    m_findHistory->RefreshList();
    // With no text handed over, the first history entry is offered, and StoreControls copies it
    // into m_sText so that member and control agree.
    if (m_sText.empty() && m_findHistory->count() > 0) {
        m_findHistory->setCurrentIndex(0);
        StoreControls();
    }
    UpdateFindNext();
    m_findHistory->lineEdit()->selectAll();
    m_findHistory->setFocus();
}

void CFindDialog::LoadControls()
{
    m_findHistory->setEditText(cp1252::ToQString(m_sText));
    m_wholeWord->setChecked(m_bWholeWord);
    m_matchCase->setChecked(m_bMatchCase);
    (m_nDirection == 0 ? m_up : m_down)->setChecked(true);
}

void CFindDialog::StoreControls()
{
    // The text becomes Windows-1252 document bytes here, the form in which the view is searched.
    m_sText = cp1252::FromQString(m_findHistory->currentText());
    m_bWholeWord = m_wholeWord->isChecked();
    m_bMatchCase = m_matchCase->isChecked();
    m_nDirection = m_up->isChecked() ? 0 : 1;
}

void CFindDialog::UpdateFindNext()
{
    m_findNext->setEnabled(!m_findHistory->currentText().isEmpty());
}

void CFindDialog::accept()
{
    StoreControls();
    if (m_sText.empty())
        return;
    // The history gets the control's text as UTF-8, not m_sText: an é is two bytes there but the
    // single byte E9 in m_sText.
    m_findHistory->AddToMRU(m_findHistory->currentText().toStdString());
    unsigned flags = 0;
    if (m_bMatchCase)
        flags |= SEARCH_MATCH_CASE;
    if (m_bWholeWord)
        flags |= SEARCH_WHOLE_WORD;
    if (m_nDirection == 0)
        flags |= SEARCH_BACKWARD;
    TextPos found;
    if (m_pBuddy != nullptr && m_pBuddy->LocateText(m_sText, m_ptCurrentPos, flags, true, found)) {
        // The length counts document bytes, which is why it comes from m_sText and not from the
        // control's text.
        m_pBuddy->SelectFound(found, static_cast<int>(m_sText.size()));
        QDialog::accept();
        return;
    }
    AfxMessageBox(this, CannotFind(m_findHistory->currentText().toStdString()), "", MB_OK);
    // After a miss the next try starts from the beginning of the text, no longer from the position
    // the caller gave.
    m_ptCurrentPos = TextPos{0, 0};
}

void CFindDialog::reject()
{
    StoreControls();
    // Clearing must follow StoreControls, which would fill the text again. The caller finds an
    // empty text after a cancel, while direction and check boxes keep the user's last choice.
    m_sText.clear();
    QDialog::reject();
}
