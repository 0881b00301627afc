// The keyboard map.
#include "keymapdialog.h"

#include "commandids.h"
#include "commandmanager.h"
#include "mainframetables.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <map>

namespace
{

// Menu entries that stand for lists the program fills in (the user tools, the recent files and
// projects): what they show are not commands of their own.
bool IsPlaceholderEntry(UINT id)
{
    return id == ID_TOOLS_ENTRY || (id >= ID_FILE_MRU_TEXT1 && id <= ID_FILE_MRU_TEXT_LAST) ||
           (id >= ID_FILE_MRU_PROJECT1 && id <= ID_FILE_MRU_PROJECT_LAST);
}

bool IsUserTool(UINT id)
{
    return id >= ID_USER_TOOL_FIRST && id <= ID_USER_TOOL_LAST;
}

// A menu text without its mnemonic marks and without the key after the tab.
QString PlainText(const QString& text)
{
    const QString name = text.section('\t', 0, 0);
    QString plain;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '&' && i + 1 < name.size())
            ++i; // "&x" marks the mnemonic, "&&" shows one "&"
        plain += name[i];
    }
    return plain;
}

const CMenuDef* FindItem(const std::vector<CMenuDef>& items, UINT id)
{
    for (const CMenuDef& item : items) {
        if (item.IsPopup()) {
            if (const CMenuDef* found = FindItem(item.items, id))
                return found;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// Names of the commands that only a key or a tool bar button reaches and whose action has no
// text: the customisation's own names, then the names of the standard commands.
QString UnlistedName(UINT id)
{
    static const std::vector<CMenuDef> customizeOnly = CustomizeCommandsTable();
    if (const CMenuDef* item = FindItem(customizeOnly, id))
        return PlainText(QString::fromStdString(item->text));
    switch (id) {
    case ID_FILE_NEW_TEXT:
        return QObject::tr("New Text File");
    case ID_WINDOW_MANAGER:
        return QObject::tr("Windows...");
    case ID_PROPERTIES:
        return QObject::tr("Properties");
    case ID_HELP:
        return QObject::tr("Help");
    case ID_CONTEXT_HELP:
        return QObject::tr("Context Help");
    case ID_NEXT_PANE:
        return QObject::tr("Next Pane");
    case ID_PREV_PANE:
        return QObject::tr("Previous Pane");
    default:
        return {};
    }
}

struct Command {
    QString name;
    QAction* action = nullptr; // the command's own action: its keys and status text
};

// The commands a menu and its submenus show now, each id once, by the first name it shows.
void CollectMenu(const QMenu* menu, const CCommandManager& commands, std::map<UINT, Command>& found)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->menu()) {
            CollectMenu(action->menu(), commands, found);
            continue;
        }
        const UINT id = CCommandManager::CommandId(action);
        if (id == 0 || IsPlaceholderEntry(id) || found.count(id))
            continue;
        QAction* own = commands.FindAction(id);
        found[id] = {CKeyMapDialog::CommandName(action, id), own != nullptr ? own : action};
    }
}

} // namespace

QString CKeyMapDialog::CommandName(const QAction* action, UINT id)
{
    QString name = PlainText(action->text());
    if (name.isEmpty())
        name = action->toolTip();
    if (name.isEmpty())
        name = UnlistedName(id);
    return name.isEmpty() ? QString::number(id) : name;
}

CKeyMapDialog::CKeyMapDialog(CCommandManager& commands, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(this))
{
    setWindowTitle(tr("Keyboard Command Mapping"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({tr("Command"), tr("Keys"), tr("Description")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Every command the user can reach, by the name the user sees it under: the menus as they
    // stand (the Tools menu with the user's tools under their current labels), the tool bars,
    // and the keys. The entries that only mark where a list goes are never commands; a tool
    // command that the Tools menu does not show belongs to no tool and is left out.
    std::map<UINT, Command> found;
    auto* owner = qobject_cast<QMainWindow*>(commands.parent());
    // menuWidget(), not menuBar(): asking for the bar must not make one.
    if (auto* bar = owner != nullptr ? qobject_cast<QMenuBar*>(owner->menuWidget()) : nullptr) {
        for (QAction* action : bar->actions())
            if (action->menu() != nullptr && action->isVisible())
                CollectMenu(action->menu(), commands, found);
    }
    const auto addOwn = [&](QAction* action) {
        const UINT id = CCommandManager::CommandId(action);
        if (id == 0 || IsPlaceholderEntry(id) || IsUserTool(id) || found.count(id) ||
            !action->isVisible())
            return;
        QAction* own = commands.FindAction(id);
        if (own == nullptr)
            own = action;
        found[id] = {CKeyMapDialog::CommandName(own, id), own};
    };
    if (owner != nullptr) {
        for (QToolBar* bar : owner->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && qobject_cast<QWidgetAction*>(action) == nullptr)
                    addOwn(action);
        for (QAction* action : owner->actions())
            if (!action->shortcuts().isEmpty())
                addOwn(action);
    }

    struct Row {
        QString command;
        QString keys;
        QString description;
    };
    std::vector<Row> rows;
    for (const auto& [id, command] : found) {
        QStringList keys;
        for (const QKeySequence& key : command.action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        // A status text that only repeats the name (a string without its tip part) says nothing.
        QString description = command.action->statusTip();
        if (PlainText(description) == command.name)
            description.clear();
        rows.push_back({command.name, keys.join(", "), description});
    }
    // The window switching owns its keys outside the accelerators; it walks by last use, which
    // the Window menu's Next and Previous Window do not.
    rows.push_back(
        {tr("Next Window by Last Use"), "Ctrl+Tab, Ctrl+F6", tr("Walks the windows by last use")});
    rows.push_back({tr("Previous Window by Last Use"), "Ctrl+Shift+Tab, Ctrl+Shift+F6",
                    tr("Walks them backwards")});
    rows.push_back({tr("Close Window"), "Ctrl+F4", tr("Closes the active window")});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.command.localeAwareCompare(b.command) < 0;
    });
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(rows[static_cast<size_t>(r)].command));
        m_table->setItem(r, 1, new QTableWidgetItem(rows[static_cast<size_t>(r)].keys));
        m_table->setItem(r, 2, new QTableWidgetItem(rows[static_cast<size_t>(r)].description));
    }
    FitColumns();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* print = buttons->addButton(tr("&Print..."), QDialogButtonBox::ActionRole);
    connect(print, &QPushButton::clicked, this, &CKeyMapDialog::OnPrint);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(760, 520);
}

void CKeyMapDialog::FitColumns()
{
    m_table->resizeColumnsToContents();
    // Room for the current cell's frame beside the longest text; a row a line high.
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->setColumnWidth(column, m_table->columnWidth(column) +
                                            fontMetrics().averageCharWidth() * 3);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

QString CKeyMapDialog::Text() const
{
    QString text;
    for (int r = 0; r < m_table->rowCount(); ++r)
        text += m_table->item(r, 0)->text() + '\t' + m_table->item(r, 1)->text() + '\t' +
                m_table->item(r, 2)->text() + '\n';
    return text;
}

void CKeyMapDialog::OnPrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString html = "<table border=1 cellspacing=0 cellpadding=3>";
    for (int r = 0; r < m_table->rowCount(); ++r)
        html += "<tr><td>" + m_table->item(r, 0)->text().toHtmlEscaped() + "</td><td>" +
                m_table->item(r, 1)->text().toHtmlEscaped() + "</td><td>" +
                m_table->item(r, 2)->text().toHtmlEscaped() + "</td></tr>";
    html += "</table>";
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}
