// The Properties dialog of the project tree: an item's label, internal path and file, read only.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

class CPropertiesDialog : public QDialog
{
  public:
    CPropertiesDialog(const std::string& kind, const std::string& label, const std::string& path,
                      const std::string& file, QWidget* parent = nullptr);

    std::string GetFieldText(int row) const;

  private:
    QLineEdit* m_fields[3] = {};
};
