// The New Folder dialog of the project tree.
#include "newfolderdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for one folder name and hands it back through GetName once exec returns Accepted. It checks
// only that the text is not empty; rules about separators or names in use are left to the caller.
CNewFolderDialog::CNewFolderDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("New Folder");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Name of the new folder:", this), 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("name");
    layout->addWidget(m_edit, 1, 0);
    m_ok = new QPushButton("OK", this);
    m_ok->setDefault(true);
    // The edit starts empty and textChanged comes only with a change, so the button must start
    // disabled.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton("Cancel", this);
    layout->addWidget(m_ok, 0, 1);
    layout->addWidget(cancel, 1, 1);
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string CNewFolderDialog::GetName() const
{
    return m_edit->text().toStdString();
}
