// The colour label of the toolkit's dialogs.
#include "colorlabel.h"

#include <QApplication>
#include <QPainter>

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

QString CColorLabel::DisplayText() const
{
    const QRect box = rect().adjusted(2, 1, -2, -1);
    const QFont font = parentWidget() ? parentWidget()->font() : this->font();
    return QFontMetrics(font).elidedText(text(), Qt::ElideMiddle, box.width());
}

void CColorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_face);
    painter.setFont(parentWidget() ? parentWidget()->font() : font());
    painter.setPen(ColorFromRef(m_textColor));
    painter.drawText(rect().adjusted(2, 1, -2, -1),
                     int(m_format | Qt::AlignVCenter) | Qt::TextSingleLine, DisplayText());
    if (m_drawFrame)
        DrawFrame(painter);
}
