// The framed static of the toolkit's dialogs.
#include "framestatic.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

// Paints a label and then two nested one-pixel rectangles over its edge, the outer in the face
// colour and the inner in the highlight. The colours are cached from the application palette and
// read again when a palette change arrives.
CFrameStatic::CFrameStatic(QWidget* parent) : QLabel(parent)
{
    ReadSystemColors();
}

void CFrameStatic::ReadSystemColors()
{
    const QPalette pal = QApplication::palette();
    m_highlight = pal.color(QPalette::Light);
    m_shadow = pal.color(QPalette::Dark);
    m_darkShadow = pal.color(QPalette::Shadow);
    m_face = pal.color(QPalette::Button);
}

void CFrameStatic::DrawFrame(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_face);
    // drawRect with a thin pen reaches one pixel beyond the given size, so the rectangle is shrunk
    // to keep its right and bottom lines inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(m_highlight);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void CFrameStatic::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    DrawFrame(painter);
}

void CFrameStatic::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ReadSystemColors();
    QLabel::changeEvent(event);
}
