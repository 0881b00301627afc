// The Find in Files dialog.
#include "findinfilesdialog.h"

#include "browsebutton.h"
#include "controlid.h"
#include "dialogunits.h"
#include "loadresstring.h"
#include "mrucombobox.h"
#include "mrutrackselcombobox.h"
#include "options.h"
#include "pathhelpers.h"
#include "promptservice.h"
#include "regexcomments.h"

#include <boost/regex.hpp>

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <sys/stat.h>

namespace
{

// The browse title and the refusals of OK.
constexpr unsigned IDS_FIND_FOLDER_TITLE = 416;
constexpr unsigned IDS_FIND_NO_FOLDER = 418;
constexpr unsigned IDS_FIND_BAD_EXPRESSION = 419;

// Menu 213: the building blocks in menu order; id 0 is a separator. Each command's string
// resource holds the text it types, with byte 0x01 where the caret goes.
struct TokenItem {
    unsigned id;
    const char* text;
};

// An id serves both as the command and as the string resource to type, so it must lie between
// ID_TOKEN_FIRST and ID_TOKEN_LAST, or OnInsertToken inserts nothing. The order here is the
// menu's, not that of the ids.
constexpr TokenItem TOKEN_MENU[] = {
    {33401, "Any Character"},
    {33402, "Character in Set"},
    {33403, "Character not in Set"},
    {33408, "Group"},
    {0, nullptr},
    {33412, "0 or one Match"},
    {33410, "0 or more Matches"},
    {33411, "1 or more Matches"},
    {33413, "x Matches"},
    {33414, "x to y Matches"},
    {0, nullptr},
    {33404, "Start of Line"},
    {33405, "End of Line"},
    {33406, "Start of Word"},
    {33407, "End of Word"},
    {0, nullptr},
    {33415, "White Space"},
    {33416, "Alphanumeric Character"},
    {33417, "Letter"},
    {33421, "Capital Letter"},
    {33422, "Small Letter"},
    {33418, "Decimal Digit"},
    {33419, "Hexadecimal Digit"},
    {33420, "Word Character"},
};

constexpr char CARET_MARK = '\x01';

// The first preset is the one OnInitDialog falls back to when no file types are stored.
const char* const FILE_TYPES[] = {
    "*.c;*.cpp;*.cxx;*.h;*.hpp;*.inl",
    "*.asm;*.s;*.h;*.inc",
    "*.sci;*.sce",
    "makefile;*.mak",
    "*.txt",
    "*.*",
};

// stat follows links, so a link to a folder counts. An empty path or a failed stat gives false.
bool IsFolder(const std::string& path)
{
    struct stat st = {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

} // namespace

// Copies the saved options into the members and builds the controls, but puts no member values
// into them: that waits for the first showEvent, so members can still be changed until then.
// LoadControls and StoreControls carry values between members and controls.
CFindInFilesDialog::CFindInFilesDialog(QWidget* parent) : QDialog(parent)
{
    SetControlId(this, IDD);
    setWindowTitle("Find in files");

    m_bMatchCase = theOptions.m_CaseSensitive;
    m_bSubFolders = theOptions.m_IncludeSubFolders;
    // Values other than 1 become 0, so one of the two output buttons fits.
    m_nOutput = theOptions.m_OutputBuffer == 1 ? 1 : 0;
    m_bRegExp = theOptions.m_FindRegularExpression;
    m_strFileTypes = theOptions.m_FileTypes;
    m_bWholeWord = theOptions.m_FindWholeWords;

    m_findHistory = new CMRUTrackSelComboBox("Settings\\FindInFiles\\MRUQueries", "Query%d", 10,
                                             true, true, false, false, this);
    SetControlId(m_findHistory, IDC_FIND);
    m_tokenButton = new QPushButton(">", this);
    SetControlId(m_tokenButton, IDC_TOKEN_MENU);
    m_tokenButton->setFixedWidth(DialogX(14));
    m_fileTypes = new QComboBox(this);
    SetControlId(m_fileTypes, IDC_FILE_TYPES);
    m_fileTypes->setEditable(true);
    // Pressing Enter must not add typed text to the presets.
    m_fileTypes->setInsertPolicy(QComboBox::NoInsert);
    for (const char* types : FILE_TYPES)
        m_fileTypes->addItem(types);
    // Adding the first item to an empty box selects it; this undoes that, and LoadControls
    // supplies the text.
    m_fileTypes->setCurrentIndex(-1);
    m_directoryHistory = new CMRUComboBox("Settings\\FindInFiles\\MRUDirectories", "Directory%d",
                                          10, true, true, false, false, this);
    SetControlId(m_directoryHistory, IDC_DIRECTORY);
    // The folder chooser starts at the folder the dialog holds.
    m_browse = new CBrowseButton(
        IDC_DIRECTORY, LoadResString(IDS_FIND_FOLDER_TITLE), 0,
        [this] { return Text(m_directoryHistory); }, this);
    SetControlId(m_browse, IDC_BROWSE);
    m_browse->setText("&...");
    m_browse->setFixedWidth(DialogX(14));
    m_wholeWord = new QCheckBox("Match &whole word only", this);
    SetControlId(m_wholeWord, IDC_WHOLE_WORD);
    m_matchCase = new QCheckBox("Match &case", this);
    SetControlId(m_matchCase, IDC_MATCH_CASE);
    m_regularExpression = new QCheckBox("&Regular expression", this);
    SetControlId(m_regularExpression, IDC_REGULAR_EXPRESSION);
    m_subFolders = new QCheckBox("Include &subfolders", this);
    SetControlId(m_subFolders, IDC_SUBFOLDERS);
    m_output1 = new QRadioButton("To area &1", this);
    SetControlId(m_output1, IDC_OUTPUT_1);
    m_output2 = new QRadioButton("To area &2", this);
    SetControlId(m_output2, IDC_OUTPUT_2);
    m_find = new QPushButton("&Find", this);
    SetControlId(m_find, IDOK);
    m_find->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);

    for (QComboBox* box : {static_cast<QComboBox*>(m_findHistory), m_fileTypes,
                           static_cast<QComboBox*>(m_directoryHistory)}) {
        // Sizes the box for 30 characters instead of its longest entry, so a long folder path in
        // the history cannot widen the dialog.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(30);
    }

    auto* findLabel = new QLabel("Fi&nd what:", this);
    findLabel->setBuddy(m_findHistory);
    auto* typesLabel = new QLabel("In files/file &types", this);
    typesLabel->setBuddy(m_fileTypes);
    auto* folderLabel = new QLabel("In &Directory:", this);
    folderLabel->setBuddy(m_directoryHistory);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findHistory, 0, 1);
    fields->addWidget(m_tokenButton, 0, 2);
    fields->addWidget(typesLabel, 1, 0);
    fields->addWidget(m_fileTypes, 1, 1, 1, 2);
    fields->addWidget(folderLabel, 2, 0);
    fields->addWidget(m_directoryHistory, 2, 1);
    fields->addWidget(m_browse, 2, 2);
    fields->setColumnStretch(1, 1);

    auto* checks = new QGridLayout;
    checks->addWidget(m_wholeWord, 0, 0);
    checks->addWidget(m_regularExpression, 0, 1);
    checks->addWidget(m_matchCase, 1, 0);
    checks->addWidget(m_subFolders, 1, 1);
    auto* output = new QGroupBox("Output", this);
    auto* outputLayout = new QVBoxLayout(output);
    outputLayout->addWidget(m_output1);
    outputLayout->addWidget(m_output2);
    auto* options = new QHBoxLayout;
    options->addLayout(checks, 1);
    options->addWidget(output);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    setMinimumWidth(DialogX(320));

    connect(m_find, &QPushButton::clicked, this, &CFindInFilesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CFindInFilesDialog::reject);
    connect(m_tokenButton, &QPushButton::clicked, this, &CFindInFilesDialog::OnTokenMenu);
    for (QComboBox* box : {static_cast<QComboBox*>(m_findHistory), m_fileTypes,
                           static_cast<QComboBox*>(m_directoryHistory)}) {
        connect(box, &QComboBox::editTextChanged, this, [this] { UpdateFindButton(); });
        connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateFindButton(); });
    }
    // The box remembers its selection when the mouse leaves it; a caret placed with the keys is
    // remembered when the focus moves on (to the ">" button), before the box drops the selection.
    if (m_findHistory->lineEdit())
        m_findHistory->lineEdit()->installEventFilter(this);
}

// The histories are written when their boxes go (after Find and after Cancel alike).
CFindInFilesDialog::~CFindInFilesDialog() = default;

// Initialises once only, so hiding and showing the dialog again keeps what was entered.
void CFindInFilesDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Only watches focus leaving the edit field, and passes each event on. The remembered range is
// where OnInsertToken types, since by then the ">" button may have taken the focus.
bool CFindInFilesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_findHistory->lineEdit() == watched) {
        const QLineEdit* edit = m_findHistory->lineEdit();
        if (edit->hasSelectedText()) {
            // The end is exclusive: with "cd" selected in "abcdef" the values are 2 and 4. Without
            // a selection both hold the caret, an empty range.
            m_findHistory->m_selStart = edit->selectionStart();
            m_findHistory->m_selEnd = edit->selectionEnd();
        } else {
            m_findHistory->m_selStart = m_findHistory->m_selEnd = edit->cursorPosition();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CFindInFilesDialog::LoadControls()
{
    m_findHistory->setEditText(QString::fromStdString(m_strFind));
    m_fileTypes->setEditText(QString::fromStdString(m_strFileTypes));
    m_directoryHistory->setEditText(QString::fromStdString(m_strDirectory));
    m_wholeWord->setChecked(m_bWholeWord != 0);
    m_matchCase->setChecked(m_bMatchCase != 0);
    m_regularExpression->setChecked(m_bRegExp != 0);
    m_subFolders->setChecked(m_bSubFolders != 0);
    (m_nOutput == 1 ? m_output2 : m_output1)->setChecked(true);
}

// Until this runs, edits live only in the controls, so accept calls it before it reads any member.
void CFindInFilesDialog::StoreControls()
{
    m_strFind = Text(m_findHistory);
    m_strFileTypes = Text(m_fileTypes);
    m_strDirectory = Text(m_directoryHistory);
    m_bWholeWord = m_wholeWord->isChecked() ? 1 : 0;
    m_bMatchCase = m_matchCase->isChecked() ? 1 : 0;
    m_bRegExp = m_regularExpression->isChecked() ? 1 : 0;
    m_bSubFolders = m_subFolders->isChecked() ? 1 : 0;
    m_nOutput = m_output2->isChecked() ? 1 : 0;
}

// Order matters: the members go into the controls, the newest history entries replace the search
// text and folder, and the result is read back so that the folder fallback below judges what the
// box really holds.
void CFindInFilesDialog::OnInitDialog()
{
    LoadControls();
    // The newest entries: the last text searched for and the last folder.
    for (CMRUComboBox* box : {static_cast<CMRUComboBox*>(m_findHistory), m_directoryHistory}) {
        box->RefreshList();
        if (box->count() > 0)
            box->setCurrentIndex(0);
    }
    // With no stored file types the first preset applies, since an empty box would keep Find
    // disabled.
    if (m_strFileTypes.empty())
        m_fileTypes->setCurrentIndex(0);
    StoreControls();
    if (m_strDirectory.empty()) {
        // In order of preference: the project's path, the project folder from the options, the
        // user's Documents folder.
        if (!m_strProjectPath.empty())
            m_strDirectory = GetPathDirectory(GetPathDirectory(m_strProjectPath));
        else if (!theOptions.m_ProjectDir.empty())
            m_strDirectory = theOptions.m_ProjectDir;
        else
            m_strDirectory =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        m_directoryHistory->setEditText(QString::fromStdString(m_strDirectory));
    }
    UpdateFindButton();
}

void CFindInFilesDialog::UpdateFindButton()
{
    // Only the three texts are read: the other values may be on their way into the controls.
    m_find->setEnabled(!m_findHistory->currentText().isEmpty() &&
                       !m_directoryHistory->currentText().isEmpty() &&
                       !m_fileTypes->currentText().isEmpty());
}

// Builds the menu from TOKEN_MENU with an action for each id other than 0. The caller deletes it;
// the dialog as parent is only the fallback.
QMenu* CFindInFilesDialog::CreateTokenMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("IDR_POPUP_REGULAREXPRESSION");
    for (const TokenItem& item : TOKEN_MENU) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        const unsigned id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnInsertToken(id); });
    }
    return menu;
}

void CFindInFilesDialog::OnTokenMenu()
{
    QMenu* menu = CreateTokenMenu();
    // Beside the button: left edge at its right edge, top at its top.
    menu->exec(m_tokenButton->mapToGlobal(QPoint(m_tokenButton->width(), 0)));
    // exec returns after the menu has closed, with the chosen action's handler already run.
    // Undeleted, a menu would stay with the dialog for each click.
    delete menu;
}

void CFindInFilesDialog::OnInsertToken(unsigned id)
{
    QLineEdit* edit = m_findHistory->lineEdit();
    if (edit != nullptr && id >= ID_TOKEN_FIRST && id <= ID_TOKEN_LAST) {
        const int length = static_cast<int>(edit->text().size());
        // The text may have become shorter since the range was remembered. With length 3 and a
        // range of 5 to 8, both ends become 3 and the token is appended.
        const int start = std::clamp(m_findHistory->m_selStart, 0, length);
        const int end = std::clamp(m_findHistory->m_selEnd, start, length);
        edit->setSelection(start, end - start);
        // The text is typed as it stands; the mark tells how far back from its end the caret
        // goes.
        const std::string token = LoadResString(id);
        std::string typed;
        int caretOffset = 0;
        for (const char c : token) {
            if (c == CARET_MARK) {
                // Restarting at the mark leaves the count of what follows it: "[", the mark and
                // "]" type "[]" with an offset of 1.
                caretOffset = 0;
                continue;
            }
            typed += c;
            ++caretOffset;
        }
        // Without a mark the count would be the whole token's length and put the caret before it;
        // 0 leaves it behind.
        if (token.find(CARET_MARK) == std::string::npos)
            caretOffset = 0;
        edit->insert(QString::fromStdString(typed));
        // insert leaves the cursor after the new text: "[]" typed at 4 leaves 6, and the offset 1
        // gives 5, between the brackets.
        const int caret = edit->cursorPosition() - caretOffset;
        m_findHistory->setFocus(Qt::OtherFocusReason);
        // Set after the focus change, so that whatever the focus does to the cursor is overridden.
        edit->setCursorPosition(caret);
        // The next token goes in at this caret unless the field records a new range first.
        m_findHistory->m_selStart = m_findHistory->m_selEnd = caret;
    }
    // The tokens mean something only in a regular expression, so the box is ticked whatever
    // happened above.
    m_regularExpression->setChecked(true);
}

// Checks the folder, then the expression, and keeps the dialog open after a refusal. The members
// hold the new values even then, but the histories and theOptions change only once both checks
// have passed.
void CFindInFilesDialog::accept()
{
    StoreControls();
    if (!IsFolder(m_strDirectory)) {
        AfxMessageBox(this, LoadResString(IDS_FIND_NO_FOLDER), "", MB_OK | MB_ICONWARNING);
        return;
    }
    // Empty search text gets the same message as an invalid expression.
    bool valid = !m_strFind.empty();
    if (valid && m_bRegExp) {
        try {
            // Compiled only to see whether it parses; the object is dropped at once. Boost reports
            // a syntax error by an exception derived from std::exception. Plain text is not
            // tested, so "a(" passes when regular expressions are off.
            boost::regex expression(WithoutStallingComments(m_strFind), boost::regex::normal);
        } catch (const std::exception&) {
            valid = false;
        }
    }
    if (!valid) {
        AfxMessageBox(this, LoadResString(IDS_FIND_BAD_EXPRESSION), "", MB_OK | MB_ICONWARNING);
        return;
    }
    m_findHistory->AddToMRU(m_strFind);
    m_directoryHistory->AddToMRU(m_strDirectory);
    theOptions.m_CaseSensitive = m_bMatchCase;
    theOptions.m_IncludeSubFolders = m_bSubFolders;
    theOptions.m_OutputBuffer = m_nOutput;
    theOptions.m_FindRegularExpression = m_bRegExp;
    theOptions.m_FileTypes = m_strFileTypes;
    theOptions.m_FindWholeWords = m_bWholeWord;
    // Closes last, so the options are up to date when the dialog's result is delivered.
    QDialog::accept();
}
