// The Replace dialog.
#include "replacedialog.h"

#include "codepage1252.h"
#include "controlid.h"
#include "editview.h"
#include "finddialogids.h"
#include "loadresstring.h"
#include "mrutrackselcombobox.h"
#include "promptservice.h"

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
// Drives find and replace against an edit view, with the search state kept in the dialog's public
// members. On the first show the members are loaded into the controls, and each button stores them
// back before it acts. SearchNext does the searching for Find Next, Replace and Replace All: it
// starts at m_ptFoundAt, selects a hit there, or reports the end and rewinds. m_bFound tells the
// next click whether an occurrence is current, so it must take the result of each search.
std::string Fill(unsigned id, const std::string& text, int count = 0)
{
    std::string message = LoadResString(id);
    // The number goes in before the text, so a "%d" that the user typed into the search box is not
    // taken for the placeholder.
    size_t at = message.find("%d");
    if (at != std::string::npos)
        message.replace(at, 2, std::to_string(count));
    at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, text);
    return message;
}
} // namespace

CReplaceDialog::CReplaceDialog(CEditView* view) : QDialog(nullptr), m_pBuddy(view)
{
    SetControlId(this, IDD_EDIT_REPLACE);
    setWindowTitle("Replace");
    // Both histories are saved and refilled after every addition.
    m_findHistory = new CMRUTrackSelComboBox("Settings\\FindReplace\\MRUFind", "Find%d", 10, true,
                                             true, true, true, this);
    SetControlId(m_findHistory, IDC_EDIT_TEXT);
    m_replaceHistory = new CMRUTrackSelComboBox("Settings\\FindReplace\\MRUReplace", "Replace%d",
                                                10, true, true, true, true, this);
    SetControlId(m_replaceHistory, IDC_EDIT_REPLACE_WITH);
    m_findHistory->setMinimumContentsLength(24);
    m_replaceHistory->setMinimumContentsLength(24);
    m_wholeWord = new QCheckBox("Match &whole word only", this);
    SetControlId(m_wholeWord, IDC_EDIT_WHOLE_WORD);
    m_matchCase = new QCheckBox("Match &case", this);
    SetControlId(m_matchCase, IDC_EDIT_MATCH_CASE);
    m_selection = new QRadioButton("&Selection", this);
    SetControlId(m_selection, IDC_EDIT_SCOPE_SELECTION);
    m_wholeFile = new QRadioButton("Wh&ole file", this);
    SetControlId(m_wholeFile, IDC_EDIT_SCOPE_WHOLEFILE);
    m_findNext = new QPushButton("&Find Next", this);
    SetControlId(m_findNext, IDC_EDIT_SKIP);
    m_findNext->setDefault(true);
    auto* replace = new QPushButton("&Replace", this);
    SetControlId(replace, IDC_EDIT_REPLACE);
    auto* replaceAll = new QPushButton("Replace &All", this);
    SetControlId(replaceAll, IDC_EDIT_REPLACE_ALL);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);

    auto* findLabel = new QLabel("Fi&nd what:", this);
    findLabel->setBuddy(m_findHistory);
    auto* replaceLabel = new QLabel("Re&place with:", this);
    replaceLabel->setBuddy(m_replaceHistory);
    auto* scope = new QGroupBox("Replace in", this);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(m_selection);
    scopeLayout->addWidget(m_wholeFile);
    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findHistory, 0, 1, 1, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replaceHistory, 1, 1, 1, 2);
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    checks->addStretch();
    grid->addLayout(checks, 2, 0, 1, 2);
    grid->addWidget(scope, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(replace);
    buttons->addWidget(replaceAll);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(m_findNext, &QPushButton::clicked, this, &CReplaceDialog::OnFindNext);
    connect(replace, &QPushButton::clicked, this, &CReplaceDialog::OnReplace);
    connect(replaceAll, &QPushButton::clicked, this, &CReplaceDialog::OnReplaceAll);
    connect(cancel, &QPushButton::clicked, this, &CReplaceDialog::reject);
    // Only Find Next follows the text; the two replace buttons stay enabled, so their handlers
    // test for an empty text themselves.
    connect(m_findHistory, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_findNext->setEnabled(!text.isEmpty()); });
}

CReplaceDialog::~CReplaceDialog() = default;

// The controls are filled on the first show, not in the constructor, so members set between
// construction and showing still take effect. A later show of the same object keeps what the
// controls hold.
void CReplaceDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CReplaceDialog::OnInitDialog()
{
    LoadControls();
    m_findHistory->RefreshList();
    m_replaceHistory->RefreshList();
    if (m_sText.empty() && m_findHistory->count() > 0)
        m_findHistory->setCurrentIndex(0);
    if (m_sNewText.empty() && m_replaceHistory->count() > 0)
        m_replaceHistory->setCurrentIndex(0);
    // Choosing a history entry above changed only the boxes; this brings the text back into
    // m_sText and m_sNewText.
    StoreControls();
    // Set by hand because editTextChanged fires only on a change: a box that was empty from the
    // start would leave the button enabled.
    m_findNext->setEnabled(!m_sText.empty());
    m_selection->setEnabled(m_bEnableScopeSelection);
    m_bFound = false;
    m_nReplacements = 0;
    m_findHistory->lineEdit()->selectAll();
    m_findHistory->setFocus();
}

// A scope of -1 checks neither radio button.
void CReplaceDialog::LoadControls()
{
    m_findHistory->setEditText(cp1252::ToQString(m_sText));
    m_replaceHistory->setEditText(cp1252::ToQString(m_sNewText));
    m_wholeWord->setChecked(m_bWholeWord);
    m_matchCase->setChecked(m_bMatchCase);
    if (m_nScope == 0)
        m_selection->setChecked(true);
    else if (m_nScope == 1)
        m_wholeFile->setChecked(true);
}

bool CReplaceDialog::StoreControls()
{
    // The members hold the document's single-byte text, while the histories and messages take
    // UTF-8 from the same boxes. An "é" is one byte here and two there, so lengths in the document
    // must come from the members.
    m_sText = cp1252::FromQString(m_findHistory->currentText());
    m_sNewText = cp1252::FromQString(m_replaceHistory->currentText());
    m_bWholeWord = m_wholeWord->isChecked();
    m_bMatchCase = m_matchCase->isChecked();
    // -1 stands for no button checked; SearchNext treats everything but 0 as the whole file.
    m_nScope = m_selection->isChecked() ? 0 : m_wholeFile->isChecked() ? 1 : -1;
    return true;
}

void CReplaceDialog::AddHistories()
{
    m_findHistory->AddToMRU(m_findHistory->currentText().toStdString());
    m_replaceHistory->AddToMRU(m_replaceHistory->currentText().toStdString());
}

bool CReplaceDialog::SearchNext()
{
    unsigned flags = 0;
    if (m_bMatchCase)
        flags |= SEARCH_MATCH_CASE;
    if (m_bWholeWord)
        flags |= SEARCH_WHOLE_WORD;
    TextPos found;
    // m_ptFoundAt is the starting point going in and the hit coming out. It stays unchanged when
    // nothing is found.
    const bool hit = m_nScope == 0
                         ? m_pBuddy->LocateTextInRange(m_sText, m_ptFoundAt, m_ptBlockBegin,
                                                       m_ptBlockEnd, flags, false, found)
                         : m_pBuddy->LocateText(m_sText, m_ptFoundAt, flags, false, found);
    if (hit) {
        m_ptFoundAt = found;
        m_pBuddy->SelectFound(found, static_cast<int>(m_sText.size()));
        return true;
    }
    const std::string shown = m_findHistory->currentText().toStdString();
    // The count runs on over Replace and Replace All until a search fails. Two single replacements
    // followed by a Replace All of three are reported as 5.
    if (m_nReplacements == 0)
        AfxMessageBox(this, Fill(8606, shown), "", MB_OK);
    else
        AfxMessageBox(this, Fill(8643, shown, m_nReplacements), "", MB_OK);
    m_nReplacements = 0;
    // The next Find Next or Replace starts over at the beginning of the scope, since the caller
    // stores the false result in m_bFound.
    m_ptCurrentPos = m_nScope == 0 ? m_ptBlockBegin : TextPos{0, 0};
    return false;
}

void CReplaceDialog::OnFindNext()
{
    if (!StoreControls())
        return;
    AddHistories();
    if (m_sText.empty())
        return;
    // Without a current occurrence the search begins at m_ptCurrentPos. Otherwise it begins one
    // column further, or the same hit would come back: after a hit at column 4 it goes on from
    // column 5.
    if (!m_bFound)
        m_ptFoundAt = m_ptCurrentPos;
    else
        ++m_ptFoundAt.x;
    m_bFound = SearchNext();
}

// Needs a current occurrence at m_ptFoundAt, still selected in the view, and leaves the next one
// selected if there is one.
void CReplaceDialog::ReplaceOne()
{
    m_pBuddy->ReplaceSelectedText(m_sNewText);
    // This depends on whether a selection scope is offered, not on the scope now chosen, so the
    // block still fits if the user switches to it later.
    if (m_bEnableScopeSelection) {
        // The block's ends behind the occurrence on its line move with the changed length.
        const int delta = static_cast<int>(m_sNewText.size()) - static_cast<int>(m_sText.size());
        // Compares with the old m_ptFoundAt, so it must run before that moves on. Replacing "ab"
        // by "abcd" at column 4 gives a delta of 2, and a block end at column 10 on that line
        // becomes 12.
        if (m_ptBlockBegin.y == m_ptFoundAt.y && m_ptBlockBegin.x > m_ptFoundAt.x)
            m_ptBlockBegin.x += delta;
        if (m_ptBlockEnd.y == m_ptFoundAt.y && m_ptBlockEnd.x > m_ptFoundAt.x)
            m_ptBlockEnd.x += delta;
    }
    ++m_nReplacements;
    // Searching goes on behind the inserted text. Otherwise replacing "a" by "aa" would find its
    // own result again and Replace All would not end.
    m_ptFoundAt.x += static_cast<int>(m_sNewText.size());
    m_bFound = SearchNext();
}

void CReplaceDialog::OnReplace()
{
    if (!StoreControls())
        return;
    AddHistories();
    // An empty text is found at once without moving on: nothing to replace then.
    if (m_sText.empty())
        return;
    // The first click only finds and selects, so the user sees the occurrence before the next
    // click replaces it.
    if (!m_bFound) {
        m_ptFoundAt = m_ptCurrentPos;
        m_bFound = SearchNext();
        return;
    }
    ReplaceOne();
}

void CReplaceDialog::OnReplaceAll()
{
    if (!StoreControls())
        return;
    AddHistories();
    if (m_sText.empty())
        return;
    // All of the scope, wherever the caret or the last occurrence stands: the whole file from
    // its first line, the selection from its beginning.
    m_ptFoundAt = m_nScope == 0 ? m_ptBlockBegin : TextPos{0, 0};
    m_bFound = SearchNext();
    if (!m_bFound)
        return;
    // One repaint at the end instead of one scroll per occurrence.
    m_pBuddy->SetBatchUpdate(true);
    // Each ReplaceOne also searches for the next occurrence; the search that fails ends the loop
    // and shows the count.
    while (m_bFound)
        ReplaceOne();
    m_pBuddy->SetBatchUpdate(false);
}

void CReplaceDialog::reject()
{
    // Cancelling keeps the check boxes and the scope in the members but drops both texts.
    StoreControls();
    m_sText.clear();
    m_sNewText.clear();
    QDialog::reject();
}
