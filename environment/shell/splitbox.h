// CSplitBox: the small box above the vertical scroll bar of a window's only pane; dragging it down
// splits the window into two panes at the height where the mouse is let go.
#pragma once

#include <QWidget>

class CChildFrame;
class QRubberBand;

class CSplitBox : public QWidget
{
    Q_OBJECT

  public:
    CSplitBox(CChildFrame* frame, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The height of the upper pane for a mouse position on the box.
    int UpperHeight(const QPoint& position) const;
    // The tracking line at height y of the splitter.
    void MoveTracker(int y);

    CChildFrame* m_pFrame;
    QRubberBand* m_pTracker = nullptr;
    bool m_bDragging = false;
};
