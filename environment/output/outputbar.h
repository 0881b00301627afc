// The output bar: the docking bar at the bottom of the main window with the Build, Find 1 and
// Find 2 views on tabs, and the output document that owns what they show.
#pragma once

#include <QDockWidget>
#include <memory>

class QTabWidget;
class COutputDoc;
class COutputView;
class CBuildView;
class CGrepView;

class COutputBar : public QDockWidget
{
    Q_OBJECT
  public:
    // The bar's control id and its tab window's.
    static constexpr int CONTROL_ID = 32785;
    static constexpr int TAB_WINDOW_ID = 1;

    explicit COutputBar(QWidget* parent = nullptr);
    // The document's workers have ended before the bar goes (the document stops them).
    ~COutputBar() override;

    // Makes the document when there is none and the three views when they do not exist yet.
    void CreateViews();
    // Removes the tabs and deletes the views, then the document.
    void DestroyViews();

    QTabWidget* GetTabWnd() const { return m_tabs; }
    COutputDoc* GetDocument() const { return m_document.get(); }
    CBuildView* GetBuildView() const { return m_build; }
    // Pane 0 is Find 1, pane 1 Find 2.
    CGrepView* GetGrepView(int pane) const;
    // The view on tab 0, 1 or 2.
    COutputView* GetView(int tab) const;

    // Shows tab 0 (Build), 1 (Find 1) or 2 (Find 2); false for any other or without views.
    bool SetActiveTab(int tab);
    // Every view takes the output font of the options again.
    void ApplyFont();

  private:
    QTabWidget* m_tabs;
    std::unique_ptr<COutputDoc> m_document;
    CBuildView* m_build = nullptr;
    CGrepView* m_find1 = nullptr;
    CGrepView* m_find2 = nullptr;
};
