// The keyboard map: every command of the menus, the tool bars and the keys, with its keys and its
// description, to read and to print.
#pragma once

#include "cmdtarget.h"

#include <QDialog>

class QAction;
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
    // A command's name as the user sees it: its menu text, else its tool tip, else a name of ours
    // for the commands that only a key or a tool bar button reaches; a command without any shows
    // its number rather than an empty row.
    static QString CommandName(const QAction* action, UINT id);

  private:
    void OnPrint();
    void FitColumns();

    QTableWidget* m_table;
};
