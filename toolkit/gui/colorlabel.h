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
    // Tall enough for the font it draws with (the parent's) and the margins around the text, so
    // descenders and underscores stay visible.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont PaintFont() const;
    int NeededHeight() const;

    bool m_drawFrame = true;
    COLORREF m_textColor;
    Qt::Alignment m_format = Qt::AlignLeft;
};
