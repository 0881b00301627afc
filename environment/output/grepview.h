// A Find view of the output bar: the hits of one find pane.
#pragma once

#include "outputview.h"

class CGrepView : public COutputView
{
    Q_OBJECT
  public:
    explicit CGrepView(QWidget* parent = nullptr);

    // A hit of this view's pane was chosen elsewhere (hint: pane + 3): select its line.
    void Update(COutputView* sender, int hint, int index) override;

    // The find pane this view shows: 0 Find 1, 1 Find 2, -1 none yet.
    int m_pane = -1;
};
