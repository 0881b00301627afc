// CCustomizePageCommands: the "Commands" page of the Customize sheet: the commands of the menus
// by category, put on (and taken off) the kit's tool bars and the user's own.
#pragma once

#include "cmdtarget.h"

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class CCustomizeHost;

class CCustomizePageCommands : public QWidget
{
    Q_OBJECT
  public:
    struct Category {
        std::string name;
        std::vector<UINT> commands;
    };

    explicit CCustomizePageCommands(CCustomizeHost* host, QWidget* parent = nullptr);

    // The categories: the menu bar's menus, then the commands that only the customisation lists
    // (a category of the same name takes them in), each command once.
    static std::vector<Category> Categories();
    // A command's name in the lists: its menu text without "&" and key, else its tool tip.
    std::string CommandText(UINT id) const;

    QListWidget* CategoryList() const { return m_categories; }
    QListWidget* CommandList() const { return m_commands; }
    QComboBox* ToolbarBox() const { return m_toolbar; }
    QListWidget* ButtonList() const { return m_buttons; }
    QPushButton* AddButton() const { return m_addButton; }
    QPushButton* SeparatorButton() const { return m_separatorButton; }
    QPushButton* RemoveButton() const { return m_removeButton; }

    // The Toolbar box lists the kit's bars and the user's (those may have been made, renamed or
    // deleted on the Toolbars page).
    void RefreshToolbars();

  private:
    void OnCategoryChanged(int row);
    void FillButtons();
    void Insert(UINT id);
    void OnRemove();
    void UpdateButtons();
    // The control id of the bar chosen in the Toolbar box, or 0.
    UINT SelectedBar() const;

    CCustomizeHost* m_pHost;
    std::vector<Category> m_categoryList;
    QListWidget* m_categories = nullptr;
    QListWidget* m_commands = nullptr;
    QComboBox* m_toolbar = nullptr;
    QListWidget* m_buttons = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_separatorButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QLabel* m_hint = nullptr;
};
