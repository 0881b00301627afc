// The navigator bar: the docking bar on the left of the main window, a tab window that holds the
// Explorer tab and, while a project is open, the project's tree as the "Project" tab.
#pragma once

#include <QDockWidget>

class QTabWidget;

class CWorkspaceBar : public QDockWidget
{
    Q_OBJECT
  public:
    static constexpr int CONTROL_ID = 32784;
    static constexpr int TAB_WINDOW_ID = 1;
    // Tab images: the computer of the Explorer tab, the project symbol of the Project tab.
    enum TabImage { IMAGE_EXPLORER = 0, IMAGE_PROJECT = 1 };

    explicit CWorkspaceBar(QWidget* parent = nullptr);

    QTabWidget* GetTabWnd() const { return m_tabs; }
    // Adds a tab after the others (the Project tab always comes after the Explorer tab).
    int AddTab(QWidget* page, const std::string& text, int image);
    void RemoveTab(QWidget* page);
    // Draws the tabs flat or raised; nothing is repainted when the setting does not change.
    void SetTabFlatBorders(bool flat);
    bool GetTabFlatBorders() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTabWidget* m_tabs;
};
