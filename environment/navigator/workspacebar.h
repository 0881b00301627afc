// The navigator bar: the docking bar on the left of the main window, a tab window with the
// "Explorer" tab and, while a project is open, the project's tree as the "Project" tab; Escape
// inside it gives the keyboard focus back to the main window.
#pragma once

#include <QDockWidget>

#include <string>

class CExplorerView;
class QTabWidget;

class CWorkspaceBar : public QDockWidget
{
  public:
    static constexpr int CONTROL_ID = 32784;
    static constexpr int TAB_WINDOW_ID = 1;
    enum { ExplorerTab = 0, ProjectTab = 1 };
    // Tab images: the computer of the Explorer tab, the project symbol of the Project tab.
    enum TabImage { IMAGE_EXPLORER = 0, IMAGE_PROJECT = 1 };

    explicit CWorkspaceBar(QWidget* parent = nullptr);
    ~CWorkspaceBar() override;

    QTabWidget* GetTabWnd() const { return m_tabs; }
    CExplorerView* GetExplorer() const { return m_explorer; }

    // Adds a page as a tab after the others.
    int AddTab(QWidget* page, const std::string& text, int image);
    void RemoveTab(QWidget* page);
    // The project tree as the tab "Project" after "Explorer"; activate makes it the current tab.
    void AddProjectTab(QWidget* tree, bool activate);
    // Takes the project tree's tab out (the tree itself is not deleted).
    void RemoveProjectTab(QWidget* tree);

    // Flat tab borders; nothing is repainted when the setting is the same.
    void SetTabFlatBorders(bool flat);
    bool GetTabFlatBorders() const;
    int GetRepaintCount() const { return m_repaints; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTabWidget* m_tabs = nullptr;
    CExplorerView* m_explorer = nullptr;
    int m_repaints = 0;
};
