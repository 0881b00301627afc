// Fitting stored window rectangles into their screen or document area, and the default place of
// a new document window.
#include "windowgeometry.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace
{

// One side: its length cut to the space's, its start moved so that it lies inside.
void FitSpan(int64_t start, int64_t end, int64_t spaceStart, int64_t spaceLength, int64_t& at,
             int64_t& length)
{
    length = std::min(end - start, spaceLength);
    at = std::clamp(start, spaceStart, spaceStart + spaceLength - length);
}

} // namespace

QRect FitRectInto(const CStoredRect& rect, const QRect& space)
{
    if (rect.IsEmpty() || space.isEmpty())
        return {};
    int64_t x = 0;
    int64_t width = 0;
    int64_t y = 0;
    int64_t height = 0;
    FitSpan(rect.left, rect.right, space.x(), space.width(), x, width);
    FitSpan(rect.top, rect.bottom, space.y(), space.height(), y, height);
    // Inside the space every value is an int again.
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                 static_cast<int>(height));
}

QRect FitRectInto(const QRect& rect, const QRect& space)
{
    if (rect.isNull())
        return {};
    return FitRectInto(CStoredRect{rect.x(), rect.y(), int64_t{rect.x()} + rect.width(),
                                   int64_t{rect.y()} + rect.height()},
                       space);
}

QRect CascadedWindowRect(const QSize& area, const QRect& previous, int step)
{
    if (area.isEmpty())
        return {};
    // Below this a quarter of the area is no use beside the window: it takes all of it.
    constexpr int SMALL = 160;
    const int width = area.width() < SMALL ? area.width() : area.width() * 3 / 4;
    const int height = area.height() < SMALL ? area.height() : area.height() * 3 / 4;
    QPoint at(0, 0);
    if (!previous.isNull()) {
        const int64_t x = int64_t{previous.x()} + step;
        const int64_t y = int64_t{previous.y()} + step;
        if (x >= 0 && y >= 0 && x + width <= area.width() && y + height <= area.height())
            at = QPoint(static_cast<int>(x), static_cast<int>(y));
    }
    return QRect(at, QSize(width, height));
}

void FitWindowToScreen(QWidget& window)
{
    if (!window.isWindow() || window.isMaximized() || window.isFullScreen())
        return;
    const QRect inner = window.geometry();
    QScreen* screen = QGuiApplication::screenAt(inner.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame's edges are known once the window shows; before that, a title bar's height.
    QMargins frame(0, 0, 0, 0);
    const QRect outer = window.frameGeometry();
    if (outer != inner)
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    else
        frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    const QRect space = screen->availableGeometry().marginsRemoved(frame);
    const QRect fitted = FitRectInto(inner, space);
    if (fitted.isValid() && fitted != inner)
        window.setGeometry(fitted);
}

QRect DefaultWindowRect(const QRect& space, int leastWidth)
{
    if (space.isEmpty())
        return {};
    const QSize size(std::clamp(leastWidth, space.width() * 3 / 4, space.width()),
                     space.height() * 3 / 4);
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(space.center());
    return rect;
}

void PlaceWindowByDefault(QWidget& window, int leastWidth)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect rect = DefaultWindowRect(screen->availableGeometry(), leastWidth);
    if (rect.isValid())
        window.setGeometry(rect);
}
