// CCustomizePageTools: the "Tools" page of the Customize sheet: the user tools in their menu
// order, each with its command, arguments and initial folder, and the placeholder menus that
// insert what the IDE fills in when the tool runs.
#pragma once

#include "usertool.h"

#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class CUserToolsManager;

class CCustomizePageTools : public QWidget
{
    Q_OBJECT
  public:
    // Edits a copy of the manager's list; Apply hands it back.
    explicit CCustomizePageTools(CUserToolsManager* manager, QWidget* parent = nullptr);

    // The edited list becomes the tools (menu and settings).
    void Apply();

    const std::vector<CUserTool>& GetTools() const { return m_tools; }

    QListWidget* ToolList() const { return m_list; }
    QPushButton* NewButton() const { return m_newButton; }
    QPushButton* DeleteButton() const { return m_deleteButton; }
    QPushButton* UpButton() const { return m_upButton; }
    QPushButton* DownButton() const { return m_downButton; }
    QLineEdit* CommandEdit() const { return m_command; }
    QLineEdit* ArgumentsEdit() const { return m_arguments; }
    QLineEdit* DirectoryEdit() const { return m_directory; }
    QPushButton* BrowseButton() const { return m_browseButton; }
    QPushButton* ArgumentsMenuButton() const { return m_argumentsMenuButton; }
    QPushButton* DirectoryMenuButton() const { return m_directoryMenuButton; }
    // The placeholder menus (217 for the arguments, 227 for the initial folder).
    QMenu* ArgumentsMenu() const { return m_argumentsMenu; }
    QMenu* DirectoryMenu() const { return m_directoryMenu; }

  private:
    QMenu* BuildPlaceholderMenu(unsigned menuId, QLineEdit* target);
    void FillList();
    void OnSelectionChanged();
    void OnItemChanged(QListWidgetItem* item);
    void OnNew();
    void OnDelete();
    void OnMove(int step);
    void OnBrowse();
    void StoreField(QLineEdit* edit);
    void UpdateButtons();
    int Current() const;

    CUserToolsManager* m_pManager;
    std::vector<CUserTool> m_tools;
    QListWidget* m_list = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QLineEdit* m_command = nullptr;
    QLineEdit* m_arguments = nullptr;
    QLineEdit* m_directory = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_argumentsMenuButton = nullptr;
    QPushButton* m_directoryMenuButton = nullptr;
    QMenu* m_argumentsMenu = nullptr;
    QMenu* m_directoryMenu = nullptr;
    bool m_filling = false;
};
