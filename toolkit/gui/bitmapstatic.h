// A static picture whose magenta pixels let the dialog show through.
#pragma once

#include <QImage>
#include <QWidget>

class CBitmapStatic : public QWidget
{
    Q_OBJECT
  public:
    explicit CBitmapStatic(QWidget* parent = nullptr);

    void SetBitmap(const QImage& bitmap);
    const QImage& GetBitmap() const { return m_bitmap; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_bitmap;
};
