// The Customize sheet's "Commands" page.
#include "customizepagecommands.h"

#include "commandids.h"
#include "commandmanager.h"
#include "customizehost.h"
#include "keymapdialog.h"
#include "mainframetables.h"
#include "usertoolbars.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace
{

// Entries that stand for lists the program fills in, not commands of their own.
bool IsPlaceholderEntry(UINT id)
{
    // Both id ranges include their last value. Collect leaves these entries out, so they cannot be
    // put on a bar from the Commands list.
    return id == ID_TOOLS_ENTRY || (id >= ID_FILE_MRU_TEXT1 && id <= ID_FILE_MRU_TEXT_LAST) ||
           (id >= ID_FILE_MRU_PROJECT1 && id <= ID_FILE_MRU_PROJECT_LAST);
}

// Walks the table depth first and flattens submenus into one list in menu order. The caller keeps
// seen across calls, so a command that stands in two menus goes to the first one walked and is
// left out of the second.
void Collect(const std::vector<CMenuDef>& items, std::vector<UINT>& commands, std::set<UINT>& seen)
{
    for (const CMenuDef& item : items) {
        if (item.IsPopup())
            Collect(item.items, commands, seen);
        else if (!item.IsSeparator() && !IsPlaceholderEntry(item.id) && seen.insert(item.id).second)
            commands.push_back(item.id);
    }
}

// The icon of a command, or a blank one of the same size, so that the names line up.
QIcon CommandIcon(CCommandManager* commands, UINT id)
{
    QIcon icon = commands && id != 0 ? commands->Action(id)->icon() : QIcon();
    if (icon.isNull()) {
        // A new QPixmap has undefined contents, so it must be filled before use.
        QPixmap blank(16, 15);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    return icon;
}

// Turns a menu text into a plain name: one "&" is dropped, "&&" becomes "&" and a tab ends the
// name. So "&Find && Mark" followed by a tab and a key gives "Find & Mark". Categories compares
// these names, so a mnemonic on a different letter does not split a category.
std::string MenuName(const std::string& text)
{
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t')
            break;
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        if (text[i] == '&')
            ++i; // "&&" shows one "&"
        name += text[i];
    }
    return name;
}

} // namespace

// One seen set serves both tables, so their order decides where a command goes: the main menu
// claims it first and the second table adds what is left. A category is made before its commands
// are collected, so it can end up empty.
std::vector<CCustomizePageCommands::Category> CCustomizePageCommands::Categories()
{
    std::vector<Category> categories;
    std::set<UINT> seen;
    for (const auto& table : {MainMenuTable(), CustomizeCommandsTable()}) {
        for (const CMenuDef& menu : table) {
            if (!menu.IsPopup())
                continue;
            const std::string name = MenuName(menu.text);
            auto it = std::find_if(categories.begin(), categories.end(),
                                   [&](const Category& c) { return c.name == name; });
            if (it == categories.end()) {
                categories.push_back({name, {}});
                // push_back may move the vector's storage, so the iterator from find_if is no
                // longer valid and is taken anew.
                it = categories.end() - 1;
            }
            Collect(menu.items, it->commands, seen);
        }
    }
    return categories;
}

CCustomizePageCommands::CCustomizePageCommands(CCustomizeHost* host, QWidget* parent)
    : QWidget(parent), m_pHost(host), m_categoryList(Categories())
{
    auto* layout = new QGridLayout(this);
    auto* categoriesLabel = new QLabel("Cate&gories:", this);
    m_categories = new QListWidget(this);
    m_categories->setObjectName("Categories");
    categoriesLabel->setBuddy(m_categories);
    auto* commandsLabel = new QLabel("Comman&ds:", this);
    m_commands = new QListWidget(this);
    m_commands->setObjectName("Commands");
    commandsLabel->setBuddy(m_commands);
    auto* toolbarLabel = new QLabel("&Toolbar:", this);
    m_toolbar = new QComboBox(this);
    m_toolbar->setObjectName("Toolbar");
    toolbarLabel->setBuddy(m_toolbar);
    m_buttons = new QListWidget(this);
    m_buttons->setObjectName("Buttons");
    m_addButton = new QPushButton("&Add", this);
    m_addButton->setObjectName("CommandAdd");
    m_separatorButton = new QPushButton("&Separator", this);
    m_separatorButton->setObjectName("CommandSeparator");
    m_removeButton = new QPushButton("&Remove", this);
    m_removeButton->setObjectName("CommandRemove");
    m_hint = new QLabel("Buttons can also be dragged on the tool bars: while this sheet is open "
                        "(else with Alt) a drag moves a button, with Ctrl it copies it, and a "
                        "button dropped off the tool bars is removed.",
                        this);
    m_hint->setWordWrap(true);

    layout->addWidget(categoriesLabel, 0, 0);
    layout->addWidget(commandsLabel, 0, 1);
    layout->addWidget(toolbarLabel, 0, 3);
    layout->addWidget(m_categories, 1, 0, 2, 1);
    layout->addWidget(m_commands, 1, 1, 2, 1);
    auto* middle = new QVBoxLayout;
    for (QPushButton* button : {m_addButton, m_separatorButton, m_removeButton}) {
        button->setAutoDefault(false);
        middle->addWidget(button);
    }
    middle->addStretch(1);
    layout->addLayout(middle, 1, 2, 2, 1);
    layout->addWidget(m_toolbar, 1, 3);
    layout->addWidget(m_buttons, 2, 3);
    layout->addWidget(m_hint, 3, 0, 1, 4);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setColumnStretch(3, 3);

    for (const Category& category : m_categoryList)
        m_categories->addItem(QString::fromStdString(category.name));

    connect(m_categories, &QListWidget::currentRowChanged, this,
            &CCustomizePageCommands::OnCategoryChanged);
    connect(m_toolbar, &QComboBox::currentIndexChanged, this, &CCustomizePageCommands::FillButtons);
    connect(m_commands, &QListWidget::currentRowChanged, this,
            &CCustomizePageCommands::UpdateButtons);
    connect(m_buttons, &QListWidget::currentRowChanged, this,
            &CCustomizePageCommands::UpdateButtons);
    // A double click works even while Add is disabled, so Insert checks for itself that a bar is
    // chosen.
    connect(m_commands, &QListWidget::itemDoubleClicked, this, [this] {
        if (QListWidgetItem* item = m_commands->currentItem())
            Insert(item->data(Qt::UserRole).toUInt());
    });
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_commands->currentItem())
            Insert(item->data(Qt::UserRole).toUInt());
    });
    connect(m_separatorButton, &QPushButton::clicked, this, [this] { Insert(0); });
    connect(m_removeButton, &QPushButton::clicked, this, &CCustomizePageCommands::OnRemove);
    if (CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr)
        connect(user, &CUserToolbars::toolbarsChanged, this,
                &CCustomizePageCommands::RefreshToolbars);
    // Buttons dragged with the mouse while the sheet is open show here at once.
    if (m_pHost)
        m_pHost->ConnectToolBarButtonsChanged(this, [this](UINT bar) {
            // Insert and OnRemove rely on this callback too: they hand the new list to the host
            // and do not refill m_buttons themselves. Changes to bars that are not chosen need no
            // refill.
            if (bar == SelectedBar())
                FillButtons();
        });

    // Comes after the connections, as the row change is what fills the Commands list for the first
    // category.
    m_categories->setCurrentRow(0);
    RefreshToolbars();
}

// Falls back to the id in digits when there is no host, command manager or action, so id 123 reads
// "123".
std::string CCustomizePageCommands::CommandText(UINT id) const
{
    CCommandManager* commands = m_pHost ? m_pHost->GetCommandManager() : nullptr;
    QAction* action = commands ? commands->Action(id) : nullptr;
    if (!action)
        return std::to_string(id);
    // As the keyboard map names it: a button without a menu entry is not an empty row.
    return CKeyMapDialog::CommandName(action, id).toStdString();
}

void CCustomizePageCommands::OnCategoryChanged(int row)
{
    m_commands->clear();
    if (row < 0 || row >= static_cast<int>(m_categoryList.size()))
        return;
    CCommandManager* commands = m_pHost ? m_pHost->GetCommandManager() : nullptr;
    for (UINT id : m_categoryList[static_cast<size_t>(row)].commands) {
        auto* item = new QListWidgetItem(QString::fromStdString(CommandText(id)), m_commands);
        item->setData(Qt::UserRole, id);
        item->setIcon(CommandIcon(commands, id));
    }
    m_commands->setCurrentRow(0);
    UpdateButtons();
}

// Rebuilds the box while keeping the chosen bar by its control id, not by its position, since bars
// made or deleted shift the entries.
void CCustomizePageCommands::RefreshToolbars()
{
    const QVariant current = m_toolbar->currentData();
    {
        // Clearing and refilling changes the current index; with signals on, each change would run
        // FillButtons on a half-built box. The block ends with the braces, and one FillButtons
        // follows.
        const QSignalBlocker block(m_toolbar);
        m_toolbar->clear();
        // The kit's bars first, then the user's own.
        if (m_pHost)
            for (UINT id : {IDR_MAINFRAME, IDR_TOOLBAR_BUILD, IDR_TOOLBAR_FIND})
                if (QToolBar* bar = m_pHost->GetToolBar(id))
                    m_toolbar->addItem(bar->windowTitle(), id);
        if (CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr)
            for (int index : user->GetIndexes())
                m_toolbar->addItem(QString::fromStdString(user->GetTitle(index)),
                                   CUserToolbars::FIRST_CONTROL_ID + static_cast<UINT>(index));
        // findData gives -1 when the bar is gone, and then the first entry is chosen.
        const int keep = m_toolbar->findData(current);
        m_toolbar->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    FillButtons();
}

UINT CCustomizePageCommands::SelectedBar() const
{
    return m_toolbar->currentIndex() >= 0 ? m_toolbar->currentData().toUInt() : 0;
}

// Each button and separator gets one row, so a row number is also the index into GetBarButtons;
// Insert and OnRemove depend on that. The row is read first because clearing the list loses the
// selection.
void CCustomizePageCommands::FillButtons()
{
    const int row = m_buttons->currentRow();
    m_buttons->clear();
    const UINT bar = SelectedBar();
    if (m_pHost && bar != 0) {
        CCommandManager* commands = m_pHost->GetCommandManager();
        for (UINT id : m_pHost->GetBarButtons(bar)) {
            auto* item = new QListWidgetItem(id == 0 ? QString("Separator")
                                                     : QString::fromStdString(CommandText(id)),
                                             m_buttons);
            item->setData(Qt::UserRole, id);
            item->setIcon(CommandIcon(commands, id));
        }
    }
    // Keeps the position within the new length: after the last of five buttons is removed, min(4,
    // 3) selects row 3. With no selection or an empty list the result is -1, which selects
    // nothing.
    m_buttons->setCurrentRow(std::min(row, m_buttons->count() - 1));
    UpdateButtons();
}

void CCustomizePageCommands::Insert(UINT id)
{
    const UINT bar = SelectedBar();
    if (!m_pHost || bar == 0)
        return;
    std::vector<UINT> buttons = m_pHost->GetBarButtons(bar);
    // After the selected button, else at the end.
    const int row = m_buttons->currentRow();
    // Five buttons with row 1 selected give 2; with nothing selected they give 5. The upper bound
    // keeps the insert position valid if the bar has become shorter than the list.
    const size_t at =
        row >= 0 ? std::min(static_cast<size_t>(row) + 1, buttons.size()) : buttons.size();
    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at), id);
    m_pHost->SetBarButtons(bar, buttons);
    // The host's change callback has to have refilled the list by now, or this row may not exist
    // yet. Selecting the new button makes the next one go after it, so several Adds in turn keep
    // their order.
    m_buttons->setCurrentRow(static_cast<int>(at));
}

// The row number stays as it was, so after the refill the next button is selected and Remove can
// be clicked again for a run of buttons.
void CCustomizePageCommands::OnRemove()
{
    const UINT bar = SelectedBar();
    const int row = m_buttons->currentRow();
    if (!m_pHost || bar == 0 || row < 0)
        return;
    std::vector<UINT> buttons = m_pHost->GetBarButtons(bar);
    if (row >= static_cast<int>(buttons.size()))
        return;
    buttons.erase(buttons.begin() + row);
    m_pHost->SetBarButtons(bar, buttons);
}

// A separator needs only a bar, while Add also needs a selected command and Remove a selected
// button.
void CCustomizePageCommands::UpdateButtons()
{
    const bool bar = SelectedBar() != 0;
    m_addButton->setEnabled(bar && m_commands->currentItem() != nullptr);
    m_separatorButton->setEnabled(bar);
    m_removeButton->setEnabled(bar && m_buttons->currentItem() != nullptr);
    m_toolbar->setEnabled(bar);
    m_buttons->setEnabled(bar);
}
