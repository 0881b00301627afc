// The Window menu's arrangements of the document windows in the main frame's MDI area (windowed
// mode): cascade, tiled one above the other or side by side, and minimized windows in a row.
#pragma once

#include <Qt>

class QMdiArea;

// Cascades the windows that are neither hidden nor minimized.
void CascadeDocumentWindows(QMdiArea& area);
// Tiles those windows: Qt::Vertical stacks them one above the other (each as wide as the area),
// Qt::Horizontal places them side by side (each as tall as the area).
void TileDocumentWindows(QMdiArea& area, Qt::Orientation orientation);
// Lines the minimized windows up along the bottom of the area, left to right.
void ArrangeMinimizedWindows(QMdiArea& area);
