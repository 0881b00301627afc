// The Build view of the output bar.
#include "buildview.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

// Draws the small line images in code and gives them to the output view's model, along with a
// bound on the text kept and a handler for selections made in other views. The drawing functions
// start from the transparent image made here, and MakeImages lines the results up in the order of
// the BUILD_IMAGE_ numbers.
QPixmap EmptyImage()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A red disc with a white cross.
QPixmap ErrorImage()
{
    QPixmap pixmap = EmptyImage();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    return pixmap;
}

// A yellow triangle with an exclamation mark.
QPixmap WarningImage()
{
    QPixmap pixmap = EmptyImage();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(8, 0.5);
    triangle.lineTo(15.5, 15);
    triangle.lineTo(0.5, 15);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(120, 90, 0), 1));
    painter.setBrush(QColor(250, 210, 20));
    painter.drawPath(triangle);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    painter.drawPoint(QPointF(8, 13));
    return pixmap;
}

// A white speech balloon with a blue "i".
QPixmap MessageImage()
{
    QPixmap pixmap = EmptyImage();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(0.5, 0.5, 15, 11), 4, 4);
    QPainterPath tail;
    tail.moveTo(3, 10);
    tail.lineTo(3, 15.5);
    tail.lineTo(8, 11);
    tail.closeSubpath();
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::white);
    // Uniting the shapes draws one outline, with no line between balloon and tail.
    painter.drawPath(balloon.united(tail));
    painter.setPen(QPen(QColor(20, 60, 200), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(QPointF(8, 3.5));
    painter.drawLine(QPointF(8, 6), QPointF(8, 9.5));
    return pixmap;
}

} // namespace

CBuildView::CBuildView(QWidget* parent) : COutputView(parent)
{
    Model()->SetImages(MakeImages());
    SetLineLimit(MOST_LINES, MOST_BYTES);
    ApplyFont();
}

// Notices from this view itself and hints other than 1 are ignored.
void CBuildView::Update(COutputView* sender, int hint, int index)
{
    if (sender != this && hint == 1)
        SelectLine(index, true);
}

std::vector<QIcon> CBuildView::MakeImages()
{
    // A position here is the image number: 0 empty, 1 error, 2 warning, 3 message. Reordering
    // would put wrong images on lines.
    return {QIcon(EmptyImage()), QIcon(ErrorImage()), QIcon(WarningImage()), QIcon(MessageImage())};
}
