// The Options dialog: a tabbed sheet of two pages with OK and Cancel.
#include "optiondialog.h"

#include "controlid.h"
#include "promptservice.h"
#include "resstrings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

COptionDialog::COptionDialog(QWidget* parent) : QDialog(parent)
{
    const char* caption = FindResString(208);
    setWindowTitle(caption ? caption : "Options");
    m_tabs = new QTabWidget(this);
    for (COptionPage* page : std::initializer_list<COptionPage*>{&m_generic, &m_file})
        m_tabs->addTab(page, QString::fromStdString(page->Caption()));
    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { OnPageChanging(index); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

int COptionDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void COptionDialog::OnPageChanging(int index)
{
    if (m_switching)
        return;
    // A page whose controls hold a value of the wrong form cannot be left.
    auto* left = static_cast<COptionPage*>(m_tabs->widget(m_current));
    if (left && left->IsCreated() && !left->DoDataExchange(true)) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_current);
        m_switching = false;
        return;
    }
    m_current = index;
}

void COptionDialog::accept()
{
    // The page in front is checked first; then every page that was shown takes its values, and
    // only when all of them hold values of the right form do they write the options.
    auto* front = static_cast<COptionPage*>(m_tabs->currentWidget());
    if (front && front->IsCreated() && !front->DoDataExchange(true))
        return;
    for (COptionPage* page : std::initializer_list<COptionPage*>{&m_generic, &m_file}) {
        if (page == front || !page->IsCreated())
            continue;
        if (!page->DoDataExchange(true)) {
            m_tabs->setCurrentWidget(page);
            return;
        }
    }
    for (COptionPage* page : std::initializer_list<COptionPage*>{&m_generic, &m_file})
        if (page->IsCreated())
            page->OnOK();
    QDialog::accept();
}
