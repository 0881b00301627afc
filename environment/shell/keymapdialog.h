// The keyboard map: every command of the menus, the tool bars and the keys, with its keys and its
// description, to read and to print.
#pragma once

#include <QDialog>

class QTableWidget;
class CCommandManager;

class CKeyMapDialog : public QDialog
{
    Q_OBJECT
  public:
    CKeyMapDialog(CCommandManager& commands, QWidget* parent);

    QTableWidget* GetTable() const { return m_table; }
    // The map as text, one command a line: name, keys and description separated by tabs.
    QString Text() const;

  private:
    void OnPrint();
    void FitColumns();

    QTableWidget* m_table;
};
