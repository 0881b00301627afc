// The New Folder dialog of the project tree: the new folder's name, OK only once one is typed.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class CNewFolderDialog : public QDialog
{
  public:
    explicit CNewFolderDialog(QWidget* parent = nullptr);

    std::string GetName() const;
    QLineEdit* GetNameEdit() const { return m_edit; }
    QPushButton* GetOkButton() const { return m_ok; }

  private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};
