// A Find view of the output bar.
#include "grepview.h"

CGrepView::CGrepView(QWidget* parent) : COutputView(parent) {}

void CGrepView::Update(COutputView* sender, int hint, int index)
{
    if (sender != this && m_pane >= 0 && hint == m_pane + 3)
        SelectLine(index, false);
}
