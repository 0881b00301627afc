// A framed label that draws its text in a colour of its own, shortening long paths in the middle.
#pragma once

#include "colorref.h"
#include "framestatic.h"

class CColorLabel : public CFrameStatic
{
    Q_OBJECT
  public:
    explicit CColorLabel(QWidget* parent = nullptr);

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    void SetDrawFrame(bool on);
    // Horizontal alignment of the text (left by default; the download dialogs centre it).
    void SetFormat(Qt::Alignment horizontal);
    // The text as the label shows it in its width.
    QString DisplayText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_drawFrame = true;
    COLORREF m_textColor;
    Qt::Alignment m_format = Qt::AlignLeft;
};
