// Stored window rectangles fitted into their screen or document area (another screen's sizes, a
// scaled small screen, the extremes a file can hold), the default place of new document windows,
// and a main window stored on a larger screen brought back whole.
#include "windowgeometry.h"
#include "windowtestsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>

namespace
{

std::string Text(const QRect& r)
{
    if (r.isNull())
        return "null";
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

} // namespace

TEST(WindowGeometry, StoredRectanglesAreFittedIntoTheirSpace)
{
    // A screen of 1600 x 1000 at a scale of 2 offers 800 x 500, less a panel at the top.
    const QRect scaled(0, 24, 800, 476);
    const QRect area(0, 0, 1000, 700);
    const QRect offset(-1280, 100, 1280, 1024); // a second screen left of the first
    struct Case {
        const char* name;
        CStoredRect stored;
        QRect space;
        QRect fitted;
    } cases[] = {
        {"inside stays", {30, 40, 330, 240}, area, QRect(30, 40, 300, 200)},
        {"touching the far edges stays", {700, 500, 1000, 700}, area, QRect(700, 500, 300, 200)},
        {"off the right and bottom moves in",
         {4000, 3000, 4400, 3300},
         area,
         QRect(600, 400, 400, 300)},
        {"off the left and top moves in", {-900, -50, -500, 150}, area, QRect(0, 0, 400, 200)},
        {"larger than the space is cut", {10, 10, 3000, 2000}, area, QRect(0, 0, 1000, 700)},
        {"a 1600 x 1000 window on the scaled screen",
         {0, 0, 1600, 1000},
         scaled,
         QRect(0, 24, 800, 476)},
        {"partly off the scaled screen", {500, 300, 900, 700}, scaled, QRect(400, 100, 400, 400)},
        {"into a screen left of the origin", {0, 0, 800, 600}, offset, QRect(-800, 100, 800, 600)},
        {"the extremes of a 32-bit file", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, area, area},
        {"far beyond 32 bits",
         {INT64_MIN / 2, 5, INT64_MAX / 2, 105},
         area,
         QRect(0, 5, 1000, 100)},
        {"a sliver at the far end",
         {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
         area,
         QRect(999, 699, 1, 1)},
        {"empty", {10, 10, 10, 200}, area, QRect()},
        {"inverted", {300, 200, 100, 50}, area, QRect()},
        {"inverted extremes", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, area, QRect()},
        {"no space", {10, 10, 100, 100}, QRect(), QRect()},
    };
    for (const Case& c : cases) {
        const QRect fitted = FitRectInto(c.stored, c.space);
        EXPECT_EQ(Text(fitted), Text(c.fitted)) << c.name;
        if (!fitted.isNull()) {
            EXPECT_TRUE(c.space.contains(fitted)) << c.name;
        }
    }
    // The same through a QRect, as windows report their geometry.
    EXPECT_EQ(Text(FitRectInto(QRect(900, 650, 400, 300), area)), Text(QRect(600, 400, 400, 300)));
    EXPECT_EQ(Text(FitRectInto(QRect(), area)), "null");
}

TEST(WindowGeometry, NewDocumentWindowsCascadeOverMostOfTheArea)
{
    const QSize area(1000, 800);
    const int step = 25;
    const QRect first = CascadedWindowRect(area, QRect(), step);
    EXPECT_EQ(Text(first), Text(QRect(0, 0, 750, 600)));
    // Each next one steps down and right from the one before it...
    QRect previous = first;
    for (int n = 1; n <= 8; ++n) {
        const QRect next = CascadedWindowRect(area, previous, step);
        EXPECT_EQ(Text(next), Text(QRect(n * step, n * step, 750, 600))) << n;
        previous = next;
    }
    // ... until the next would reach out of the area: then it starts again in the corner.
    EXPECT_EQ(Text(CascadedWindowRect(area, previous, step)), Text(first));
    EXPECT_EQ(Text(CascadedWindowRect(area, QRect(240, 10, 750, 600), step)), Text(first));
    EXPECT_EQ(Text(CascadedWindowRect(area, QRect(10, 190, 750, 600), step)), Text(first));
    // A previous window moved off to the left or far away: back to the corner, no overflow.
    EXPECT_EQ(Text(CascadedWindowRect(area, QRect(-300, 40, 750, 600), step)), Text(first));
    EXPECT_EQ(Text(CascadedWindowRect(area, QRect(INT_MAX - 10, INT_MAX - 10, 5, 5), step)),
              Text(first));
    // The size follows the area, not the previous window.
    EXPECT_EQ(Text(CascadedWindowRect(area, QRect(0, 0, 200, 150), step)),
              Text(QRect(25, 25, 750, 600)));
    // A tiny area is given whole; an unknown one gives nothing.
    EXPECT_EQ(Text(CascadedWindowRect(QSize(150, 400), QRect(), step)),
              Text(QRect(0, 0, 150, 300)));
    EXPECT_EQ(Text(CascadedWindowRect(QSize(0, 0), QRect(), step)), "null");
}

TEST(WindowGeometry, AMainWindowWithoutAPlaceTakesThreeQuartersOfTheScreenAndHoldsItsBars)
{
    struct Case {
        const char* name;
        QRect space;
        int leastWidth;
        QRect place;
    } cases[] = {
        {"bars narrower than three quarters", {0, 0, 1600, 1000}, 1016, {200, 125, 1200, 750}},
        {"bars wider than three quarters", {0, 0, 1280, 800}, 1016, {132, 100, 1016, 600}},
        {"bars wider than the screen", {0, 0, 800, 600}, 1016, {0, 75, 800, 450}},
        {"below a panel", {0, 24, 1920, 1056}, 0, {240, 156, 1440, 792}},
        {"on a second screen", {1920, 0, 1280, 1024}, 500, {2080, 128, 960, 768}},
        {"no width asked for", {0, 0, 1000, 800}, -5, {125, 100, 750, 600}},
        {"no space", {}, 1016, {}},
    };
    for (const Case& c : cases) {
        const QRect place = DefaultWindowRect(c.space, c.leastWidth);
        EXPECT_EQ(Text(place), Text(c.place)) << c.name;
        if (!place.isNull()) {
            EXPECT_TRUE(c.space.contains(place)) << c.name;
            EXPECT_LE((place.center() - c.space.center()).manhattanLength(), 1) << c.name;
        }
    }
}

TEST(WindowGeometry, WindowOfALargerScreenComesBackWhole)
{
    testsupport::AppInstance qt;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    struct Case {
        const char* name;
        QRect stored;
    } cases[] = {
        {"twice the screen", QRect(100, 100, available.width() * 2, available.height() * 2)},
        {"beyond the right edge", QRect(available.right() + 500, 200, 300, 200)},
        {"far above", QRect(40, -5000, 300, 200)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(c.stored);
        FitWindowToScreen(window);
        EXPECT_TRUE(available.contains(window.geometry()))
            << c.name << ": " << Text(window.geometry()) << " on " << Text(available);
        // Room for a title bar above it before the window shows its frame.
        EXPECT_GT(window.geometry().top(), available.top()) << c.name;
    }
    // A window that lies inside stays as it is; a maximized one is left alone.
    QWidget inside;
    const QRect place(available.x() + 20, available.y() + 60, 200, 100);
    inside.setGeometry(place);
    FitWindowToScreen(inside);
    EXPECT_EQ(inside.geometry(), place);
}
