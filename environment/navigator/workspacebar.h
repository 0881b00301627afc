// The navigator bar: a tab window with the "Explorer" tab and, while a project is open, the
// "Project" tab; Escape inside it gives the keyboard focus back to the main window.
#pragma once

#include <QWidget>

class CExplorerView;
class QTabWidget;

class CWorkspaceBar : public QWidget
{
  public:
    enum { ExplorerTab = 0, ProjectTab = 1 };

    explicit CWorkspaceBar(QWidget* parent = nullptr);
    ~CWorkspaceBar() override;

    QTabWidget* GetTabWnd() const { return m_tabs; }
    CExplorerView* GetExplorer() const { return m_explorer; }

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
