// A flat owner-drawn push button with an icon that shows a raised frame while the mouse is over it.
#pragma once

#include "colorref.h"

#include <QFont>
#include <QPixmap>
#include <QPushButton>

class CHoverButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit CHoverButton(QWidget* parent = nullptr);

    virtual void SetTextFont(const QFont& font);
    // Custom colours, which a system colour change leaves alone.
    virtual void SetColors(COLORREF face, COLORREF highlight, COLORREF shadow, COLORREF text);
    virtual void SetFlat(bool on);
    virtual void SetIcons(const QPixmap& icon, const QPixmap& pressed, const QPixmap& disabled,
                          int width, int height);
    virtual void SetIcons(const QPixmap& icon, const QPixmap& pressed, int width, int height);
    virtual void SetIcon(const QPixmap& icon, int width, int height);
    void SetBitmap(const QPixmap& bitmap);

    bool IsHighlighted() const { return m_highlighted; }
    bool IsMouseButtonDown() const { return m_mouseDown; }
    const QPixmap& Icon() const { return m_icon; }
    const QPixmap& DisabledIcon() const { return m_disabledIcon; }
    // The icon that painting shows now (before the disabled style is applied).
    const QPixmap& CurrentIcon() const;
    // Where the icon is drawn: centred, or above the button's name when it has one.
    QRect IconRect() const;

  protected:
    virtual void DrawItem(QPainter& painter);
    virtual void DrawIcon(QPainter& painter);
    virtual void DrawText(QPainter& painter);
    virtual void DrawBitmap(QPainter& painter);
    virtual void CreateTextFont();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void UpdateHover();
    void ReadSystemColors();
    bool IsPressed() const { return isDown(); }

    bool m_mouseDown = false;
    bool m_flat = true;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    bool m_highlighted = false;
    QColor m_highlight, m_shadow, m_darkShadow, m_face, m_grayText, m_text;
    bool m_customColors = false;
    QPixmap m_icon, m_pressedIcon, m_disabledIcon, m_bitmap;
    QFont m_textFont;
    bool m_hasTextFont = false;
    bool m_mouseInside = false;
};
