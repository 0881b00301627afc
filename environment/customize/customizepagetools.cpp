// The Customize sheet's "Tools" page.
#include "customizepagetools.h"

#include "placeholdermenus.h"
#include "promptservice.h"
#include "usertoolsmanager.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// What a tool is called until the user names it.
constexpr const char* NEW_TOOL_LABEL = "New Tool";

// The width is fixed to the text plus 18 pixels, so that the layout leaves the space to the edit
// field.
QPushButton* SmallButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 18);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CCustomizePageTools::CCustomizePageTools(CUserToolsManager* manager, QWidget* parent)
    : QWidget(parent), m_pManager(manager)
{
    // m_tools is the page's own working list: the methods below change only it, and the manager
    // gets it in Apply. Without a manager it starts empty.
    if (m_pManager)
        m_tools = m_pManager->GetTools();

    auto* layout = new QVBoxLayout(this);
    auto* listLabel = new QLabel("&Menu contents:", this);
    layout->addWidget(listLabel);
    auto* listRow = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("ToolList");
    listLabel->setBuddy(m_list);
    listRow->addWidget(m_list, 1);
    auto* listButtons = new QVBoxLayout;
    m_newButton = new QPushButton("&New", this);
    m_newButton->setObjectName("ToolNew");
    m_deleteButton = new QPushButton("&Delete", this);
    m_deleteButton->setObjectName("ToolDelete");
    m_upButton = new QPushButton("Move &Up", this);
    m_upButton->setObjectName("ToolUp");
    m_downButton = new QPushButton("Move Do&wn", this);
    m_downButton->setObjectName("ToolDown");
    for (QPushButton* button : {m_newButton, m_deleteButton, m_upButton, m_downButton}) {
        button->setAutoDefault(false);
        listButtons->addWidget(button);
    }
    listButtons->addStretch(1);
    listRow->addLayout(listButtons);
    layout->addLayout(listRow, 1);

    auto* fields = new QGridLayout;
    // Takes the field by reference because it creates the edit and stores it in the member passed;
    // the button must exist already.
    auto addRow = [&](int row, const char* label, const char* name, QLineEdit*& edit,
                      QPushButton* button) {
        auto* text = new QLabel(label, this);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        text->setBuddy(edit);
        fields->addWidget(text, row, 0);
        fields->addWidget(edit, row, 1);
        fields->addWidget(button, row, 2);
    };
    m_browseButton = SmallButton("...", "ToolBrowse", this);
    m_argumentsMenuButton = SmallButton(">", "ToolArgumentsMenu", this);
    m_directoryMenuButton = SmallButton(">", "ToolDirectoryMenu", this);
    addRow(0, "&Command:", "ToolCommand", m_command, m_browseButton);
    addRow(1, "&Arguments:", "ToolArguments", m_arguments, m_argumentsMenuButton);
    addRow(2, "&Initial directory:", "ToolInitialDirectory", m_directory, m_directoryMenuButton);
    layout->addLayout(fields);

    // Comes after the rows are made: the menu actions keep the pointer to their field, which
    // addRow has just set.
    m_argumentsMenu = BuildPlaceholderMenu(IDR_POPUP_PLACEHOLDER, m_arguments);
    m_directoryMenu = BuildPlaceholderMenu(IDR_POPUP_PLACEHOLDER_DIR, m_directory);
    m_argumentsMenuButton->setMenu(m_argumentsMenu);
    m_directoryMenuButton->setMenu(m_directoryMenu);

    connect(m_list, &QListWidget::currentRowChanged, this,
            &CCustomizePageTools::OnSelectionChanged);
    connect(m_list, &QListWidget::itemChanged, this, &CCustomizePageTools::OnItemChanged);
    connect(m_newButton, &QPushButton::clicked, this, &CCustomizePageTools::OnNew);
    connect(m_deleteButton, &QPushButton::clicked, this, &CCustomizePageTools::OnDelete);
    connect(m_upButton, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_browseButton, &QPushButton::clicked, this, &CCustomizePageTools::OnBrowse);
    // textChanged also fires when the program sets the text, so a browsed path and an inserted
    // placeholder are stored through here as well.
    for (QLineEdit* edit : {m_command, m_arguments, m_directory})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { StoreField(edit); });

    FillList();
    if (!m_tools.empty())
        m_list->setCurrentRow(0);
    // With no tools there is no row change, and this call is what empties the fields and disables
    // them.
    OnSelectionChanged();
}

QMenu* CCustomizePageTools::BuildPlaceholderMenu(unsigned menuId, QLineEdit* target)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(menuId));
    for (const CPlaceholderMenuItem& item : GetPlaceholderMenu(menuId)) {
        if (item.commandId == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.menuText));
        action->setData(item.commandId);
        // Copied, so that the action holds the number itself and not a reference into the loop.
        const unsigned id = item.commandId;
        // The placeholder goes where the caret is, in place of a selection.
        connect(action, &QAction::triggered, this, [target, id] {
            target->insert(QString::fromStdString(GetPlaceholderInsertText(id)));
            target->setFocus(Qt::OtherFocusReason);
        });
    }
    return menu;
}

// Clearing drops the selection, so callers select a row again afterwards. Row numbers equal
// indexes into m_tools, which the other methods rely on.
void CCustomizePageTools::FillList()
{
    m_filling = true;
    m_list->clear();
    for (const CUserTool& tool : m_tools) {
        auto* item = new QListWidgetItem(QString::fromStdString(tool.m_strLabel), m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
}

// The check against m_tools counts while the list and m_tools differ in length, as in OnDelete
// between the erase and the refill.
int CCustomizePageTools::Current() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < static_cast<int>(m_tools.size()) ? row : -1;
}

void CCustomizePageTools::OnSelectionChanged()
{
    const int row = Current();
    // setText emits textChanged; the flag keeps StoreField from taking that for the user's typing.
    m_filling = true;
    // Without a selection this empty tool clears the three fields.
    const CUserTool none;
    const CUserTool& tool = row >= 0 ? m_tools[static_cast<size_t>(row)] : none;
    m_command->setText(QString::fromStdString(tool.m_strCommand));
    m_arguments->setText(QString::fromStdString(tool.m_strArguments));
    m_directory->setText(QString::fromStdString(tool.m_strInitialDirectory));
    m_filling = false;
    UpdateButtons();
}

void CCustomizePageTools::UpdateButtons()
{
    const int row = Current();
    const bool selected = row >= 0;
    // The list type is spelled out because the edits and buttons have different types and only
    // share the base QWidget.
    for (QWidget* w : std::initializer_list<QWidget*>{m_command, m_arguments, m_directory,
                                                      m_browseButton, m_argumentsMenuButton,
                                                      m_directoryMenuButton, m_deleteButton})
        w->setEnabled(selected);
    m_upButton->setEnabled(selected && row > 0);
    // With three tools Down is off at row 2, as 2 + 1 is not below 3. Without a selection row + 1
    // is 0, so selected has to be tested too.
    m_downButton->setEnabled(selected && row + 1 < static_cast<int>(m_tools.size()));
    m_newButton->setEnabled(m_tools.size() < CUserToolsManager::MAX_TOOLS);
}

void CCustomizePageTools::OnItemChanged(QListWidgetItem* item)
{
    if (m_filling)
        return;
    const int row = m_list->row(item);
    if (row >= 0 && row < static_cast<int>(m_tools.size()))
        m_tools[static_cast<size_t>(row)].m_strLabel = item->text().toStdString();
}

void CCustomizePageTools::OnNew()
{
    if (m_tools.size() >= CUserToolsManager::MAX_TOOLS)
        return;
    CUserTool tool;
    tool.m_strLabel = NEW_TOOL_LABEL;
    m_tools.push_back(tool);
    FillList();
    // Selecting the last row loads the new tool's empty fields; editItem below needs a current
    // item.
    m_list->setCurrentRow(static_cast<int>(m_tools.size()) - 1);
    // The user names the tool at once.
    m_list->editItem(m_list->currentItem());
}

void CCustomizePageTools::OnDelete()
{
    const int row = Current();
    if (row < 0)
        return;
    m_tools.erase(m_tools.begin() + row);
    FillList();
    // Deleting row 2 of three selects min(2, 1) = 1, the new last tool; deleting row 0 keeps row
    // 0, now the next tool.
    if (!m_tools.empty())
        m_list->setCurrentRow(std::min(row, static_cast<int>(m_tools.size()) - 1));
    // Needed when no tool is left: no row is selected then and the fields must be emptied.
    OnSelectionChanged();
}

void CCustomizePageTools::OnMove(int step)
{
    const int row = Current();
    const int target = row + step;
    // The row has to be tested on its own, since no selection (-1) with step 1 gives target 0,
    // which looks valid.
    if (row < 0 || target < 0 || target >= static_cast<int>(m_tools.size()))
        return;
    std::swap(m_tools[static_cast<size_t>(row)], m_tools[static_cast<size_t>(target)]);
    FillList();
    // The selection follows the tool, so repeated clicks move it further.
    m_list->setCurrentRow(target);
    OnSelectionChanged();
}

void CCustomizePageTools::OnBrowse()
{
    CFileDialogRequest request;
    request.title = "Browse";
    request.filters.push_back(AllFilesFilter());
    // Cancelling the file dialog leaves the command unchanged.
    if (const auto path = Prompts().GetOpenFileName(this, request))
        m_command->setText(QString::fromStdString(*path));
}

void CCustomizePageTools::StoreField(QLineEdit* edit)
{
    const int row = Current();
    if (m_filling || row < 0)
        return;
    CUserTool& tool = m_tools[static_cast<size_t>(row)];
    const std::string text = edit->text().toStdString();
    // Tells the fields apart by pointer; anything other than the first two counts as the initial
    // directory, so a further field needs a branch of its own.
    if (edit == m_command)
        tool.m_strCommand = text;
    else if (edit == m_arguments)
        tool.m_strArguments = text;
    else
        tool.m_strInitialDirectory = text;
}

void CCustomizePageTools::Apply()
{
    if (!m_pManager)
        return;
    // Unchanged tools are neither set nor saved again.
    if (m_tools == m_pManager->GetTools())
        return;
    // SaveState takes no list, so the manager must have the new tools first.
    m_pManager->SetTools(m_tools);
    m_pManager->SaveState();
}
