// The transparent-colour painting of pictures.
#include "drawtransparentbitmap.h"

#include <QPainter>

void DrawTransparentBitmap(QPainter& painter, int x, int y, int width, int height,
                           const QImage& bitmap, int xSrc, int ySrc, QRgb transparent)
{
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return;
    // The region as its own image; where it lies outside the bitmap it stays transparent.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent & 0x00FFFFFF;
    for (int row = 0; row < height; ++row) {
        const int sy = ySrc + row;
        if (sy < 0 || sy >= source.height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < width; ++col) {
            const int sx = xSrc + col;
            if (sx < 0 || sx >= source.width())
                continue;
            const QRgb pixel = in[sx];
            // The mask: pixels of the transparent colour leave the target alone.
            out[col] = (pixel & 0x00FFFFFF) == key ? 0 : (pixel | 0xFF000000);
        }
    }
    painter.drawImage(x, y, image);
}
