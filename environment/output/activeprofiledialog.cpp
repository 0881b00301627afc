// The Set Active Configuration dialog.
#include "activeprofiledialog.h"

#include "controlid.h"
#include "profilemap.h"
#include "promptservice.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

// Lets the user pick one of the configuration names held by g_profiles and makes it the active
// one. The constructor lists and sorts the names, selects the active one and only then connects
// the signals, so it sets the OK button itself the first time. After that OnSelectionChanged keeps
// the button in step with the selection. OK and a double click both end in accept, which writes
// the choice back; Cancel changes nothing.
CActiveProfileDialog::CActiveProfileDialog(QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_ok(new QPushButton("OK", this))
{
    SetControlId(this, IDD);
    setWindowTitle("Set Active Project Configuration");
    SetControlId(m_list, IDC_LIST);
    SetControlId(m_ok, IDOK);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    m_list->setSortingEnabled(true);
    std::vector<std::string> names;
    g_profiles.GetProfileNames(names);
    for (const std::string& name : names)
        m_list->addItem(QString::fromStdString(name));
    m_list->sortItems();
    // The list's own search for the active name ignores case, as the list box's does.
    const QString active = QString::fromStdString(g_profiles.GetActiveProfileName());
    // The whole name must match apart from case: "debug" finds "Debug" but not "Debug x64". An
    // empty active name selects nothing.
    const QList<QListWidgetItem*> found = active.isEmpty()
                                              ? QList<QListWidgetItem*>()
                                              : m_list->findItems(active, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
    m_ok->setEnabled(!found.isEmpty());

    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &CActiveProfileDialog::OnSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_ok, &QPushButton::clicked, this, &CActiveProfileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CActiveProfileDialog::reject);
}

void CActiveProfileDialog::OnSelectionChanged()
{
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
}

// Without a selection the dialog stays open.
void CActiveProfileDialog::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Done before the base call, so the new profile is set by the time the dialog closes.
    g_profiles.SetActiveProfile(selected.front()->text().toStdString());
    QDialog::accept();
}
