// The keyboard map.
#include "keymapdialog.h"

#include "commandmanager.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

// Collects the commands that have keys from the main window's actions, adds the window-switching
// keys, sorts all rows by name and fills the table. The table is then the single source for Text
// and OnPrint, so both give the rows in the order shown. It is filled only here: shortcuts changed
// while the dialog is open do not appear in it.
CKeyMapDialog::CKeyMapDialog(CCommandManager& commands, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(this))
{
    setWindowTitle(tr("Keyboard Command Mapping"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({tr("Command"), tr("Keys"), tr("Description")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    struct Row {
        QString command;
        QString keys;
        QString description;
    };
    std::vector<Row> rows;
    // The actions are read from the command manager's parent; if that is no main window, only the
    // fixed window rows remain.
    auto* owner = qobject_cast<QMainWindow*>(commands.parent());
    const QList<QAction*> actions = owner ? owner->actions() : QList<QAction*>();
    for (QAction* action : actions) {
        // Actions without a command id, such as separators, and commands without a key get no row.
        if (CCommandManager::CommandId(action) == 0 || action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        QString name = action->text();
        name.remove('&');
        // Menu texts may carry their key after a tab: "&Open\tCtrl+O" becomes "Open", as the keys
        // have their own column.
        name = name.section('\t', 0, 0);
        rows.push_back({name.isEmpty() ? action->toolTip() : name, keys.join(", "),
                        action->statusTip()});
    }
    // The window switching owns its keys outside the accelerators.
    rows.push_back({tr("Next Window"), "Ctrl+Tab, Ctrl+F6", tr("Walks the windows by last use")});
    rows.push_back(
        {tr("Previous Window"), "Ctrl+Shift+Tab, Ctrl+Shift+F6", tr("Walks them backwards")});
    rows.push_back({tr("Close Window"), "Ctrl+F4", tr("Closes the active window")});
    // Sorting comes after the fixed rows are added, so that they take their alphabetical place
    // among the commands.
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.command.localeAwareCompare(b.command) < 0; });
    // The rows must exist before setItem, which ignores a cell outside the table.
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(rows[static_cast<size_t>(r)].command));
        m_table->setItem(r, 1, new QTableWidgetItem(rows[static_cast<size_t>(r)].keys));
        m_table->setItem(r, 2, new QTableWidgetItem(rows[static_cast<size_t>(r)].description));
    }
    m_table->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* print = buttons->addButton(tr("&Print..."), QDialogButtonBox::ActionRole);
    connect(print, &QPushButton::clicked, this, &CKeyMapDialog::OnPrint);
    // The Close button has the reject role, so it arrives here as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(640, 480);
}

QString CKeyMapDialog::Text() const
{
    QString text;
    // Every cell was given an item in the constructor, so item() is not null here; a row added
    // without all three items would break this and OnPrint.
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
    // Escaping keeps keys and names such as "Ctrl+<" from being read as HTML tags.
    for (int r = 0; r < m_table->rowCount(); ++r)
        html += "<tr><td>" + m_table->item(r, 0)->text().toHtmlEscaped() + "</td><td>" +
                m_table->item(r, 1)->text().toHtmlEscaped() + "</td><td>" +
                m_table->item(r, 2)->text().toHtmlEscaped() + "</td></tr>";
    html += "</table>";
    // The document lays the table out over as many pages as it needs, using the printer the dialog
    // has just set up.
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}
