// The Window menu's arrangements of the document windows.
#include "mdiarrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <vector>

namespace
{

// Picks the area's sub-windows that are not hidden, split by whether they are minimized, and lays
// them out from the viewport's rectangle. The list follows creation order, so changing the active
// window does not change the places handed out. Nothing is kept between calls: each arrangement
// starts from the windows as they stand.
std::vector<QMdiSubWindow*> Windows(QMdiArea& area, bool minimized)
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden() && window->isMinimized() == minimized)
            windows.push_back(window);
    return windows;
}

} // namespace

void CascadeDocumentWindows(QMdiArea& area)
{
    for (QMdiSubWindow* window : Windows(area, false))
        if (window->isMaximized())
            window->showNormal();
    area.cascadeSubWindows();
}

void TileDocumentWindows(QMdiArea& area, Qt::Orientation orientation)
{
    const std::vector<QMdiSubWindow*> windows = Windows(area, false);
    if (windows.empty())
        return;
    const QRect space = area.viewport()->rect();
    const int count = static_cast<int>(windows.size());
    const int length = orientation == Qt::Vertical ? space.height() : space.width();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[static_cast<size_t>(i)];
        if (window->isMaximized())
            window->showNormal();
        // The last window takes what the division leaves over.
        const int start = length * i / count;
        // Multiplying before dividing spreads the rounding and leaves no gaps, since each end is
        // the next start: a length of 100 for three windows gives 0-33, 33-66 and 66-100.
        const int end = length * (i + 1) / count;
        if (orientation == Qt::Vertical)
            window->setGeometry(space.left(), space.top() + start, space.width(), end - start);
        else
            window->setGeometry(space.left() + start, space.top(), end - start, space.height());
    }
}

void ArrangeMinimizedWindows(QMdiArea& area)
{
    const QRect space = area.viewport()->rect();
    int x = space.left();
    // QRect::bottom() is the last row inside, so one is added to get the edge the windows stand
    // on.
    int y = space.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* window : Windows(area, true)) {
        const QSize size = window->size();
        // A window wider than the area still gets placed, as the first of its row never wraps.
        if (x > space.left() && x + size.width() > space.right() + 1) {
            // The row is full: the next one goes above it.
            x = space.left();
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        window->move(x, y - size.height());
        x += size.width();
    }
}
