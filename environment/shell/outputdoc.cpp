// The output document's part towards its views.
#include "outputdoc.h"

#include "buildview.h"
#include "grepview.h"

// Holds the output views as plain pointers, passes a chosen line on as a signal together with the
// active view, and forwards updates to the views that are set.
COutputDoc::COutputDoc(QObject* parent) : QObject(parent) {}

COutputDoc::~COutputDoc() = default;

void COutputDoc::SetViews(CBuildView* build, CGrepView* find1, CGrepView* find2)
{
    m_build = build;
    m_find[0] = find1;
    m_find[1] = find2;
    // Only fills a gap: a view already made active stays so when the views are set.
    if (!m_activePane)
        m_activePane = build;
}

CGrepView* COutputDoc::GetGrepView(int pane) const
{
    return pane == 0 || pane == 1 ? m_find[pane] : nullptr;
}

void COutputDoc::GotoListItem(int index)
{
    emit ListItemChosen(m_activePane, index);
}

void COutputDoc::UpdateAllViews(COutputView* sender, int hint, int index)
{
    for (COutputView* view : {static_cast<COutputView*>(m_build),
                              static_cast<COutputView*>(m_find[0]),
                              static_cast<COutputView*>(m_find[1])})
        if (view)
            view->Update(sender, hint, index);
}
