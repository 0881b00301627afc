// The Customize sheet's "Toolbars" page.
#include "customizepagetoolbars.h"

#include "commandids.h"
#include "customizehost.h"
#include "loadresstring.h"
#include "usertoolbars.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The kit's tool bars by the command that shows and hides each, with their title strings.
const struct {
    // The id stored with the row; SelectedKitBar finds its table entry by it.
    UINT command;
    UINT title;
    // The control id that ResetToolBar takes.
    UINT bar;
} kToolbars[] = {
    {ID_VIEW_TOOLBAR, 304, IDR_MAINFRAME},
    {ID_VIEW_BUILD_BAR, 308, IDR_TOOLBAR_BUILD},
    {ID_VIEW_FIND_BAR, 326, IDR_TOOLBAR_FIND},
};

// Tells the rows of the user's bars from the kit's; both ends of the range belong to it.
bool IsUserBarCommand(UINT id)
{
    return id >= ID_VIEW_USER_TOOLBAR_FIRST && id <= ID_VIEW_USER_TOOLBAR_LAST;
}

} // namespace

CCustomizePageToolbars::CCustomizePageToolbars(CCustomizeHost* host, QWidget* parent)
    : QWidget(parent), m_pHost(host)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("Tool&bars:", this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("ToolbarList");
    label->setBuddy(m_list);
    row->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_newButton = new QPushButton("&New...", this);
    m_newButton->setObjectName("ToolbarNew");
    // "&Reset" has the R.
    m_renameButton = new QPushButton("Rena&me...", this);
    m_renameButton->setObjectName("ToolbarRename");
    m_deleteButton = new QPushButton("&Delete", this);
    m_deleteButton->setObjectName("ToolbarDelete");
    m_resetButton = new QPushButton("&Reset", this);
    m_resetButton->setObjectName("ToolbarReset");
    for (QPushButton* button : {m_newButton, m_renameButton, m_deleteButton, m_resetButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    // A cancelled dialog and a name of blanks alone both give nothing, so OnNew and OnRename get
    // no empty name from here. Blanks around a name are cut off.
    m_askName = [this](const std::string& proposal) -> std::optional<std::string> {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, "Toolbar Name", "&Toolbar name:", QLineEdit::Normal,
                                  QString::fromStdString(proposal), &ok);
        if (!ok || name.trimmed().isEmpty())
            return std::nullopt;
        return name.trimmed().toStdString();
    };

    connect(m_list, &QListWidget::itemChanged, this, &CCustomizePageToolbars::OnItemChanged);
    connect(m_list, &QListWidget::currentRowChanged, this, &CCustomizePageToolbars::UpdateButtons);
    connect(m_newButton, &QPushButton::clicked, this, &CCustomizePageToolbars::OnNew);
    connect(m_renameButton, &QPushButton::clicked, this, &CCustomizePageToolbars::OnRename);
    connect(m_deleteButton, &QPushButton::clicked, this, &CCustomizePageToolbars::OnDelete);
    connect(m_resetButton, &QPushButton::clicked, this, &CCustomizePageToolbars::OnReset);
    Refresh();
}

// Rebuilds the rows from the table and the user's bars. m_filling must be on meanwhile: setting
// flags and check states emits itemChanged, and OnItemChanged would take that for a click and show
// or hide bars.
void CCustomizePageToolbars::Refresh()
{
    m_filling = true;
    const int row = m_list->currentRow();
    m_list->clear();
    auto add = [this](const std::string& title, UINT command) {
        auto* item = new QListWidgetItem(QString::fromStdString(title), m_list);
        item->setData(Qt::UserRole, command);
        // The name is not editable in the list; it changes through OnRename.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        QWidget* bar = m_pHost ? m_pHost->GetBarByCommand(command) : nullptr;
        // isHidden tells only whether the bar itself was hidden, so a bar counts as showing even
        // while its window is not on screen. A command for which the host gives no bar is
        // unticked.
        item->setCheckState(bar && !bar->isHidden() ? Qt::Checked : Qt::Unchecked);
    };
    for (const auto& bar : kToolbars)
        add(LoadResString(bar.title), bar.command);
    if (CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr)
        for (int index : user->GetIndexes())
            add(user->GetTitle(index), ID_VIEW_USER_TOOLBAR_FIRST + static_cast<UINT>(index));
    // Keeps the row number, held to the new length; without a selection it stays -1.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    m_filling = false;
    UpdateButtons();
}

void CCustomizePageToolbars::showEvent(QShowEvent* event)
{
    Refresh();
    QWidget::showEvent(event);
}

// The row's command less the first command of the range is the index that CUserToolbars works
// with: ID_VIEW_USER_TOOLBAR_FIRST + 2 gives 2.
int CCustomizePageToolbars::SelectedUserBar() const
{
    const QListWidgetItem* item = m_list->currentItem();
    const UINT command = item ? item->data(Qt::UserRole).toUInt() : 0;
    return IsUserBarCommand(command) ? static_cast<int>(command - ID_VIEW_USER_TOOLBAR_FIRST) : -1;
}

UINT CCustomizePageToolbars::SelectedKitBar() const
{
    const QListWidgetItem* item = m_list->currentItem();
    const UINT command = item ? item->data(Qt::UserRole).toUInt() : 0;
    for (const auto& bar : kToolbars)
        if (bar.command == command)
            return bar.bar;
    return 0;
}

// Rename and Delete go with a user's bar, Reset with one of the kit's, so the selected row decides
// which are on. New depends only on the number of user's bars.
void CCustomizePageToolbars::UpdateButtons()
{
    CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr;
    const bool selected = SelectedUserBar() >= 0;
    m_newButton->setEnabled(user && static_cast<int>(user->GetIndexes().size()) <
                                        CUserToolbars::MAX_TOOLBARS);
    m_renameButton->setEnabled(user && selected);
    m_deleteButton->setEnabled(user && selected);
    m_resetButton->setEnabled(m_pHost && SelectedKitBar() != 0);
}

void CCustomizePageToolbars::OnReset()
{
    if (const UINT bar = SelectedKitBar(); bar != 0 && m_pHost)
        m_pHost->ResetToolBar(bar);
}

void CCustomizePageToolbars::OnItemChanged(QListWidgetItem* item)
{
    if (m_filling || !m_pHost)
        return;
    if (QWidget* bar = m_pHost->GetBarByCommand(item->data(Qt::UserRole).toUInt()))
        bar->setVisible(item->checkState() == Qt::Checked);
}

void CCustomizePageToolbars::OnNew()
{
    CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr;
    if (!user)
        return;
    // The proposal names the bar by the number it would get.
    int number = 1;
    // Looks for the first free index: 0, 1 and 3 taken gives number 3, that is index 2. The count
    // is right only when GetIndexes is in ascending order.
    for (int index : user->GetIndexes())
        if (index == number - 1)
            ++number;
    const auto name = m_askName("Custom " + std::to_string(number));
    if (!name)
        return;
    const int index = user->Create(*name);
    // A negative index means no bar was made; the list then stays as it is.
    if (index < 0)
        return;
    Refresh();
    // Refresh keeps the old row number, so the new bar is looked up by its command id, as its row
    // depends on which other bars exist.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toUInt() ==
            ID_VIEW_USER_TOOLBAR_FIRST + static_cast<UINT>(index))
            m_list->setCurrentRow(row);
}

// The index is taken before the dialog opens, and nothing is changed if no name is given.
void CCustomizePageToolbars::OnRename()
{
    CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr;
    const int index = SelectedUserBar();
    if (!user || index < 0)
        return;
    if (const auto name = m_askName(user->GetTitle(index))) {
        user->Rename(index, *name);
        Refresh();
    }
}

// Deletes without asking. Refresh then selects the row that moved up, or the new last one: of 5
// rows with row 4 deleted, min(4, 3) gives 3.
void CCustomizePageToolbars::OnDelete()
{
    CUserToolbars* user = m_pHost ? m_pHost->GetUserToolbars() : nullptr;
    const int index = SelectedUserBar();
    if (!user || index < 0)
        return;
    user->Remove(index);
    Refresh();
}
