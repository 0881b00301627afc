// The animated indicator static.
#include "animatedstatic.h"

#include "drawtransparentbitmap.h"
#include "toolkitres.h"

#include <QApplication>
#include <QPainter>

// Cuts a picture into equal frames and paints the chosen one, with the button face colour behind
// its transparent pixels. LoadStrip must succeed first: until then the frame count is 0, so
// SetFrame refuses every number and paintEvent only fills the widget.
CAnimatedStatic::CAnimatedStatic(QWidget* parent) : QWidget(parent) {}

bool CAnimatedStatic::LoadStrip(int resource, int columns, int rows)
{
    return LoadStrip(LoadBitmapResource(resource), columns, rows);
}

bool CAnimatedStatic::LoadStrip(const QImage& strip, int columns, int rows)
{
    // A refused strip leaves the former one and its frame in place.
    if (strip.isNull() || columns <= 0 || rows <= 0)
        return false;
    m_strip = strip;
    m_frameWidth = strip.width() / columns;
    m_frameHeight = strip.height() / rows;
    // One column means the frames are stacked: a 16 x 64 strip with 1 column and 4 rows gives four
    // 16 x 16 frames. With more columns, only the top row is used.
    m_vertical = columns == 1;
    m_frameCount = m_vertical ? rows : columns;
    m_frame = 0;
    updateGeometry();
    update();
    return true;
}

bool CAnimatedStatic::SetFrame(int n)
{
    if (n < 0 || n >= m_frameCount)
        return false;
    if (n != m_frame) {
        m_frame = n;
        repaint();
    }
    return true;
}

QSize CAnimatedStatic::sizeHint() const
{
    return m_frameCount ? QSize(m_frameWidth, m_frameHeight) : QSize(16, 16);
}

void CAnimatedStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = QApplication::palette().color(QPalette::Button);
    if (!m_frameCount) {
        painter.fillRect(rect(), face);
        return;
    }
    painter.fillRect(QRect(0, 0, m_frameWidth, m_frameHeight), face);
    const int sx = m_vertical ? 0 : m_frame * m_frameWidth;
    const int sy = m_vertical ? m_frame * m_frameHeight : 0;
    DrawTransparentBitmap(painter, 0, 0, m_frameWidth, m_frameHeight, m_strip, sx, sy,
                          TRANSPARENT_COLOR);
}
