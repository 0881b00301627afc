// The split box: a drag from above the scroll bar to where the window splits.
#include "splitbox.h"

#include "childframe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSplitter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <qdrawutil.h>

CSplitBox::CSplitBox(CChildFrame* frame, QWidget* parent) : QWidget(parent), m_pFrame(frame)
{
    setCursor(Qt::SplitVCursor);
    setToolTip(QStringLiteral("Drag down to split the window"));
    // As tall as its grip, whatever room the scroll bar's column offers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize CSplitBox::sizeHint() const
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {extent, 7};
}

void CSplitBox::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    const QBrush face = palette().button();
    qDrawShadePanel(&painter, rect(), palette(), false, 1, &face);
}

int CSplitBox::UpperHeight(const QPoint& position) const
{
    return mapTo(m_pFrame->GetSplitter(), position).y();
}

void CSplitBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    // The tracking line belongs to the frame: a child of the splitter would become a pane.
    if (m_pTracker == nullptr)
        m_pTracker = new QRubberBand(QRubberBand::Line, m_pFrame);
    MoveTracker(UpperHeight(event->position().toPoint()));
    m_pTracker->show();
    event->accept();
}

void CSplitBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging || m_pTracker == nullptr)
        return;
    MoveTracker(UpperHeight(event->position().toPoint()));
}

void CSplitBox::MoveTracker(int y)
{
    QSplitter* splitter = m_pFrame->GetSplitter();
    y = std::clamp(y, 0, splitter->height());
    m_pTracker->setGeometry(
        QRect(splitter->mapTo(m_pFrame, QPoint(0, y)), QSize(splitter->width(), 2)));
}

void CSplitBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    if (m_pTracker != nullptr)
        m_pTracker->hide();
    // Let go near the top or bottom edge: no room for a pane there, nothing is split.
    const int y = UpperHeight(event->position().toPoint());
    const int height = m_pFrame->GetSplitter()->height();
    if (y >= CChildFrame::MIN_PANE && y <= height - CChildFrame::MIN_PANE)
        m_pFrame->SplitRow(y); // may delete this box's pane's neighbours, never this box
    event->accept();
}
