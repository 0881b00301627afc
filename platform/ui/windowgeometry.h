// Window rectangles fitted to the place they land on: positions and sizes stored on another
// screen, and the place where a new document window opens.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

class QWidget;

// A rectangle as settings and session files keep it: left and top, and the right and bottom
// edges just outside it. The values are whatever the file holds; 64 bits, so that no edge or
// difference of them overflows.
struct CStoredRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The rectangle fitted into space: a side longer than the space's is cut to it, then the
// rectangle is moved in as far as it lay outside. A null rectangle when the stored one is empty
// or inverted, or the space is empty.
QRect FitRectInto(const CStoredRect& rect, const QRect& space);
QRect FitRectInto(const QRect& rect, const QRect& space);

// Where a new document window opens in a document area of the given size, as multi-document
// windows do by default: three quarters of the area's width and height (all of a side too
// small to share), cascaded by step pixels right and down from the previous window's
// rectangle, and back in the top left corner when that would reach out of the area or there
// is no previous window (a null rectangle).
QRect CascadedWindowRect(const QSize& area, const QRect& previous, int step);

// Fits a top-level window that is neither maximized nor full screen into the available part of
// the screen it lands on (the one under its centre, else the primary screen), its frame
// included; a window of another screen's size or place comes back whole and in reach.
void FitWindowToScreen(QWidget& window);

// The place a main window gets by default in an available screen area: three quarters of its
// width and height, at least leastWidth wide (what the window's bars need) but never wider than
// the area, centred on it.
QRect DefaultWindowRect(const QRect& space, int leastWidth);

// Gives a top-level window that has no stored place its default place (DefaultWindowRect) on
// the primary screen.
void PlaceWindowByDefault(QWidget& window, int leastWidth);
