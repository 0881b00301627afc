// CTextEdit: the source view: parser choice, settings, context menu, Go To and focus checks.
#include "textedit.h"

#include "colorindex.h"
#include "editorcommands.h"
#include "gotodialog.h"
#include "nocase.h"
#include "options.h"
#include "textdoc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <cmdui.h>
#include <settingsnotifier.h>
#include <winapp.h>

#include <algorithm>
#include <cctype>

// Adapts the general edit view to source files: it picks a syntax parser from the document's path,
// takes tab width, font, whitespace and colours from the shared theOptions, and adds its own
// commands and context menu. Settings are applied at construction, after a state reset and when a
// text format change is broadcast. Commands pass through OnCmdMsg, which tries this class's map
// before the base class. Gaining the focus makes the document look for changes to its file on
// disk.
CTextEdit::CTextEdit(QWidget* parent) : CEditViewEx(parent)
{
    SetParser(&m_txtParser);
    ApplySettings();
    connect(&CSettingsNotifier::Instance(), &CSettingsNotifier::settingsChanged, this,
            [this](CSettingsNotifier::Change change) {
                if (change == CSettingsNotifier::Change::TextFormat)
                    ApplySettings();
            });
}

CTextEdit::~CTextEdit()
{
    // The parsers go with this object: the base must not use them any more.
    SetParser(nullptr);
}

// Null when the view has no document or one of another type, so callers test the result.
CTextDoc* CTextEdit::GetTextDoc() const
{
    return dynamic_cast<CTextDoc*>(GetDocument());
}

void CTextEdit::OnInitialUpdate()
{
    CEditViewEx::OnInitialUpdate();
    // Sends itself the path hint so that the parser fits the document from the start, not only
    // after a rename.
    OnUpdate(nullptr, HINT_PATH_CHANGED, nullptr);
}

void CTextEdit::OnUpdate(CView* sender, intptr_t hint, void* hintObject)
{
    if (hint == HINT_PATH_CHANGED) {
        // The parser is chosen before the base class handles the hint. Without a document the path
        // is empty, which gives the plain text parser.
        const CDocument* doc = GetDocument();
        SetParser(ParserForPath(doc != nullptr ? doc->GetPathName() : std::string()));
    }
    CEditViewEx::OnUpdate(sender, hint, hintObject);
}

// Returns one of this view's own parsers, which the caller must not delete. "src\Main.CPP" becomes
// "main.cpp", then "cpp", and gets m_cppParser.
CSyntaxParser* CTextEdit::ParserForPath(const std::string& path)
{
    // The folders are cut off before the dot is looked for, so "proj.c/readme" has no extension.
    // Both kinds of slash count as separators.
    std::string name = path.substr(
        path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    name = ToLowerAscii(name);
    const size_t dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (ext == "c" || ext == "cpp" || ext == "cxx" || ext == "h" || ext == "hpp" || ext == "hxx")
        return &m_cppParser;
    if (ext == "asm")
        return &m_asmParser;
    // ColdFire assembler has no colouring of its own; the DSP parser would colour it wrongly.
    if (ext == "s")
        return &m_txtParser;
    if (name == "makefile" || ext == "mak")
        return &m_makParser;
    return &m_txtParser;
}

void CTextEdit::ResetState()
{
    // The base class resets first; the other way round its reset could undo the user's settings.
    CEditViewEx::ResetState();
    ApplySettings();
}

void CTextEdit::ApplySettings()
{
    SetTabSize(theOptions.m_EditorTabWidth);
    SetEditorFont(theOptions.m_EditorFont);
    SetShowWhitespace(theOptions.m_ViewWhitespaces != 0);
    viewport()->update();
}

COLORREF CTextEdit::AutomaticColor(int index)
{
    // Read afresh on each call, so a changed desktop palette shows without any settings broadcast.
    const QPalette palette = QApplication::palette();
    switch (index) {
    case CI_BACKGROUND:
        return RefFromColor(palette.color(QPalette::Base));
    case CI_NORMAL_TEXT:
        return RefFromColor(palette.color(QPalette::Text));
    case CI_SELECTION_MARGIN:
        return RefFromColor(palette.color(QPalette::Button));
    case CI_NORMAL_TEXT_SELECTED:
        return 0xFFFFFF;
    case CI_KEYWORD:
        // A COLORREF has blue in the high byte and red in the low one, so this is blue and the
        // operator colour 0x0000FF is red.
        return 0xFF0000;
    case CI_COMMENT:
        return 0x008000;
    case CI_NUMBER:
    case CI_STRING:
        return 0x808080;
    case CI_OPERATOR:
        return 0x0000FF;
    case CI_PREPROCESSOR:
        return 0x800000;
    case CI_USER1:
        return 0x808000;
    default:
        return 0x000000;
    }
}

COLORREF CTextEdit::GetElementColor(int index) const
{
    // The range test must come first, as it guards the array access. A stored value of -1 means
    // the user chose no colour, and AutomaticColor decides.
    if (index >= 0 && index < EDITOR_COLOR_COUNT &&
        theOptions.m_EditorColor[index] != static_cast<COLORREF>(-1))
        return theOptions.m_EditorColor[index];
    return AutomaticColor(index);
}

void CTextEdit::ShowStatusText(const std::string& text)
{
    QWidget* main = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
    if (auto* frame = qobject_cast<QMainWindow*>(main)) {
        frame->statusBar()->showMessage(QString::fromLatin1(text.c_str()));
        // Paints at once, so the text appears even if the caller keeps the event loop waiting.
        frame->statusBar()->repaint();
        return;
    }
    CEditViewEx::ShowStatusText(text);
}

CTextBuffer* CTextEdit::FindBuffer()
{
    CTextDoc* doc = GetTextDoc();
    return doc != nullptr ? doc->GetBuffer() : CEditViewEx::FindBuffer();
}

void CTextEdit::TypeText(const std::string& text)
{
    for (char c : text)
        OnChar(static_cast<unsigned char>(c));
}

bool CTextEdit::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CTextEdit> map = {
        CCmdEntry<CTextEdit>::Command(ID_EDIT_GOTO, &CTextEdit::OnEditGoto),
        CCmdEntry<CTextEdit>::Command(ID_VIEW_WHITESPACE, &CTextEdit::OnViewWhitespace,
                                      &CTextEdit::OnUpdateViewWhitespace),
    };
    return DispatchCmdMsg(this, map, id, code, ui) || CEditViewEx::OnCmdMsg(id, code, ui);
}

void CTextEdit::OnEditGoto()
{
    CGotoDialog dialog(GetLineCount(), this);
    // The dialog counts lines from 1 and the view from 0. A caret on row 41 is proposed as 42, and
    // an entered 10 goes to row 9.
    dialog.m_nLine = GetCursorPos().y + 1;
    if (dialog.exec() != QDialog::Accepted)
        return;
    GoToLine(static_cast<int>(dialog.m_nLine) - 1);
}

void CTextEdit::GoToLine(int line)
{
    // With 100 lines, 150 becomes 99 and -3 becomes 0. The inner max keeps the upper bound at 0
    // for a view without lines, since std::clamp needs bounds in order.
    line = std::clamp(line, 0, std::max(0, GetLineCount() - 1));
    const TextPos pos{0, line};
    // Anchor, caret and both selection ends go to the same place, so no old selection remains.
    SetAnchor(pos);
    SetCursorPos(pos);
    SetSelection(pos, pos);
    // A line out of sight is shown with the text around it, not on the last row.
    ScrollLineToMiddle(line);
    EnsureVisible(pos);
}

void CTextEdit::OnViewWhitespace()
{
    theOptions.m_ViewWhitespaces = theOptions.m_ViewWhitespaces != 0 ? 0 : 1;
    // Only this view changes now; the others follow at the next settings broadcast.
    SetShowWhitespace(theOptions.m_ViewWhitespaces != 0);
    viewport()->update();
}

void CTextEdit::OnUpdateViewWhitespace(CCmdUI* ui)
{
    ui->Enable(true);
    // The check mark shows the shared option, not what this particular view displays at the
    // moment.
    ui->SetCheck(theOptions.m_ViewWhitespaces != 0 ? 1 : 0);
}

void CTextEdit::focusInEvent(QFocusEvent* event)
{
    CEditViewEx::focusInEvent(event);
    // A check from inside a modal dialog would stack a question on it; the next focus asks.
    if (QApplication::activeModalWidget() != nullptr || IsDocumentLoadInProgress())
        return;
    // The document remembers the file's new state before it asks, so the focus coming back after
    // the question does not ask again.
    if (CTextDoc* doc = GetTextDoc())
        doc->CheckFileChanged();
}

QMenu* CTextEdit::CreateContextMenu(QWidget* parent)
{
    static const struct {
        UINT id;
        const char* text;
    } items[] = {
        {ID_EDIT_CUT, "Cu&t"},
        {ID_EDIT_COPY, "&Copy"},
        {ID_EDIT_PASTE, "&Paste"},
        {ID_EDIT_SELECT_ALL, "Select &All"},
        {0, nullptr},
        {ID_EDIT_FIND, "&Find..."},
        {ID_EDIT_REPLACE, "R&eplace"},
        {ID_EDIT_FIND_INCREMENTAL_FORWARD, "Find incremental (down)"},
        {ID_EDIT_FIND_INCREMENTAL_BACKWARD, "Find incremental (up)"},
        {0, nullptr},
        {ID_EDIT_GOTO_LAST_CHANGE, "Go to last Change"},
        {ID_EDIT_GOTO, "&Go to..."},
        {0, nullptr},
        {ID_EDIT_TOGGLE_BOOKMARK, "Toggle Bookmark"},
        {ID_EDIT_GOTO_NEXT_BOOKMARK, "Go to next Bookmark"},
        {ID_EDIT_GOTO_PREV_BOOKMARK, "Go to previous Bookmark"},
        {ID_EDIT_CLEAR_ALL_BOOKMARKS, "Remove all Bookmarks"},
        {0, nullptr},
    };
    auto* menu = new QMenu(parent);
    menu->setObjectName("EDITOR_POPUP");
    for (const auto& item : items) {
        // An entry without text stands for a separator.
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // The enabled state is worked out once, while the menu is built, so a menu must be created
        // anew for each use.
        CCmdUI state(item.id);
        UpdateCommandState(*this, state);
        action->setEnabled(state.m_bEnabled);
        const UINT id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { DoCommand(id); });
    }
    return menu;
}

void CTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup returns at once, so the menu must outlive this function; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
