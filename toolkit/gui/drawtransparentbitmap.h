// Painting a region of a picture with one colour left transparent.
#pragma once

#include <QImage>
#include <QRgb>

class QPainter;

// Paints the width x height region at (xSrc, ySrc) of bitmap at (x, y); pixels of the transparent
// colour leave the target as it was. Parts of the region outside the bitmap are not painted.
void DrawTransparentBitmap(QPainter& painter, int x, int y, int width, int height,
                           const QImage& bitmap, int xSrc, int ySrc, QRgb transparent);
