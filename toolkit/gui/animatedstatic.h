// A static that shows one frame of a picture strip: the link indicator.
#pragma once

#include <QImage>
#include <QWidget>

class CAnimatedStatic : public QWidget
{
    Q_OBJECT
  public:
    explicit CAnimatedStatic(QWidget* parent = nullptr);

    // Loads the strip (a bitmap resource number) cut into columns x rows frames.
    bool LoadStrip(int resource, int columns, int rows);
    bool LoadStrip(const QImage& strip, int columns, int rows);
    // Shows frame n; false when n is no frame of the strip.
    bool SetFrame(int n);

    int GetFrame() const { return m_frame; }
    int GetFrameCount() const { return m_frameCount; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_frame = 0;
    int m_frameCount = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_vertical = false;
    QImage m_strip;
};
