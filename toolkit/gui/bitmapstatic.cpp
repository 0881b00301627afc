// The transparent picture static.
#include "bitmapstatic.h"

#include "drawtransparentbitmap.h"
#include "toolkitres.h"

#include <QPainter>

// Keeps one picture and draws it unscaled from the top left corner; a new picture asks for a
// layout pass as well as a repaint, because the size hint follows it.
CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

void CBitmapStatic::SetBitmap(const QImage& bitmap)
{
    m_bitmap = bitmap;
    updateGeometry();
    update();
}

QSize CBitmapStatic::sizeHint() const
{
    return m_bitmap.isNull() ? QSize(16, 16) : m_bitmap.size();
}

void CBitmapStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawTransparentBitmap(painter, 0, 0, width(), height(), m_bitmap, 0, 0, TRANSPARENT_COLOR);
}
