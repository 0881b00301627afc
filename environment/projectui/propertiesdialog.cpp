// The Properties dialog of the project tree.
#include "propertiesdialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds a one-tab form, with kind as the tab title, from parallel arrays of captions and values.
// The disabled line edits stay in m_fields, where GetFieldText reads them back by row.
CPropertiesDialog::CPropertiesDialog(const std::string& kind, const std::string& label,
                                     const std::string& path, const std::string& file,
                                     QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Properties");
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    const char* labels[] = {"Label:", "Internal path:", "File path:"};
    const std::string values[] = {label, path, file};
    for (int row = 0; row < 3; ++row) {
        m_fields[row] = new QLineEdit(QString::fromStdString(values[row]), page);
        m_fields[row]->setEnabled(false);
        m_fields[row]->setMinimumWidth(320);
        form->addRow(labels[row], m_fields[row]);
    }
    tabs->addTab(page, QString::fromStdString(kind));
    outer->addWidget(tabs);
}

std::string CPropertiesDialog::GetFieldText(int row) const
{
    // Rows run 0 to 2 in the order label, path, file. Any other row, such as -1 or 3, gives an
    // empty string and never indexes m_fields.
    return row >= 0 && row < 3 ? m_fields[row]->text().toStdString() : std::string();
}
