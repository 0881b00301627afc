// The colour label of the toolkit's dialogs.
#include "colorlabel.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

// Paints a single line of elided text over a filled background, with the optional frame drawn last
// so that the fill cannot cover it. Measuring, shortening and painting all take their font from
// PaintFont, so the height asked for, the shortened text and the drawn text agree. The setters
// only store a value and schedule a repaint.
CColorLabel::CColorLabel(QWidget* parent)
    : CFrameStatic(parent),
      m_textColor(RefFromColor(QApplication::palette().color(QPalette::WindowText)))
{
}

void CColorLabel::SetTextColor(COLORREF color)
{
    m_textColor = color;
    update();
}

void CColorLabel::SetDrawFrame(bool on)
{
    m_drawFrame = on;
    update();
}

void CColorLabel::SetFormat(Qt::Alignment horizontal)
{
    m_format = horizontal;
    update();
}

QFont CColorLabel::PaintFont() const
{
    return parentWidget() ? parentWidget()->font() : font();
}

// A font 15 pixels high gives 15 + 2 + 4 = 21.
int CColorLabel::NeededHeight() const
{
    // One pixel of margin above and below the text, and the two-pixel frame outside it.
    return QFontMetrics(PaintFont()).height() + 2 + 4;
}

QSize CColorLabel::sizeHint() const
{
    QSize size = CFrameStatic::sizeHint();
    size.setHeight(std::max(size.height(), NeededHeight()));
    return size;
}

QSize CColorLabel::minimumSizeHint() const
{
    QSize size = CFrameStatic::minimumSizeHint();
    size.setHeight(std::max(size.height(), NeededHeight()));
    return size;
}

QString CColorLabel::DisplayText() const
{
    // Must stay the same box as in paintEvent: a label 100 pixels wide leaves 96 for the text.
    const QRect box = rect().adjusted(2, 1, -2, -1);
    return QFontMetrics(PaintFont()).elidedText(text(), Qt::ElideMiddle, box.width());
}

void CColorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_face);
    painter.setFont(PaintFont());
    painter.setPen(ColorFromRef(m_textColor));
    painter.drawText(rect().adjusted(2, 1, -2, -1),
                     int(m_format | Qt::AlignVCenter) | Qt::TextSingleLine, DisplayText());
    if (m_drawFrame)
        DrawFrame(painter);
}
