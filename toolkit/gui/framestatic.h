// A static text with a thin two-colour frame along its edge.
#pragma once

#include <QColor>
#include <QLabel>

class CFrameStatic : public QLabel
{
    Q_OBJECT
  public:
    explicit CFrameStatic(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void DrawFrame(QPainter& painter);

    QColor m_highlight, m_shadow, m_darkShadow, m_face;

  private:
    void ReadSystemColors();
};
