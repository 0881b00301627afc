// The output document: owner of the output bar's three views and target of their line choices.
// Builds, searches and the message lists hang off it; the views know it only through this face.
#pragma once

#include "cmdtarget.h"

#include "outputview.h"

#include <QObject>

class CBuildView;
class CGrepView;

class COutputDoc : public QObject, public CCmdTarget
{
    Q_OBJECT
  public:
    explicit COutputDoc(QObject* parent = nullptr);
    ~COutputDoc() override;

    void SetViews(CBuildView* build, CGrepView* find1, CGrepView* find2);
    CBuildView* GetBuildView() const { return m_build; }
    // Pane 0 is Find 1, pane 1 Find 2; nullptr for any other.
    CGrepView* GetGrepView(int pane) const;

    // The user chose the line at index of the active view (a double click).
    virtual void GotoListItem(int index);
    // The view that was shown last; the list commands step through its lines.
    void SetActivePane(COutputView* view) { m_activePane = view; }
    COutputView* GetActivePane() const { return m_activePane; }

    // Tells every view but sender about a line (COutputView::Update).
    void UpdateAllViews(COutputView* sender, int hint, int index);

  signals:
    // A line of a view was chosen: the file and line it stands for are to be opened.
    void ListItemChosen(COutputView* view, int index);

  private:
    CBuildView* m_build = nullptr;
    CGrepView* m_find[2] = {nullptr, nullptr};
    COutputView* m_activePane = nullptr;
};
