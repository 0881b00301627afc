// The flat hover button of the main dialog.
#include "hoverbutton.h"

#include "toolkitres.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// Paints a push button entirely by itself: background, frame, text, icon and bitmap, in that
// order. Mouse events keep m_mouseInside and m_mouseDown, from which UpdateHover derives the
// raised look of a flat button, while the pressed look comes from Qt's own isDown(). The setters
// store their values and ask for a repaint, and CurrentIcon and IconRect give the text and icon
// drawing one common layout.
CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent)
{
    ReadSystemColors();
    CreateTextFont();
    const QImage hand = LoadBitmapResource(IDC_HOVER_HAND);
    // Falls back to the system's hand when the resource gives no image; otherwise the hot spot is
    // 4 pixels in from the left on the top row.
    if (hand.isNull())
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(QCursor(QPixmap::fromImage(hand), 4, 0));
}

void CHoverButton::ReadSystemColors()
{
    const QPalette pal = QApplication::palette();
    // These two are not among the colours of SetColors, so they follow the palette even when
    // custom colours are set.
    m_darkShadow = pal.color(QPalette::Shadow);
    m_grayText = pal.color(QPalette::Disabled, QPalette::ButtonText);
    if (m_customColors)
        return;
    m_text = pal.color(QPalette::ButtonText);
    m_face = pal.color(QPalette::Button);
    m_highlight = pal.color(QPalette::Light);
    m_shadow = pal.color(QPalette::Dark);
}

void CHoverButton::CreateTextFont()
{
    // The own font is the system's message font; a text font set later takes its place.
    if (!m_hasTextFont)
        m_textFont = QApplication::font("QMessageBox");
}

void CHoverButton::SetTextFont(const QFont& font)
{
    m_textFont = font;
    m_hasTextFont = true;
    update();
}

void CHoverButton::SetColors(COLORREF face, COLORREF highlight, COLORREF shadow, COLORREF text)
{
    // Nothing clears this flag again: from here on the four colours no longer follow the palette.
    m_customColors = true;
    m_face = ColorFromRef(face);
    m_highlight = ColorFromRef(highlight);
    m_shadow = ColorFromRef(shadow);
    m_text = ColorFromRef(text);
    update();
}

void CHoverButton::SetFlat(bool on)
{
    m_flat = on;
    update();
}

void CHoverButton::SetIcons(const QPixmap& icon, const QPixmap& pressed, const QPixmap& disabled,
                            int width, int height)
{
    // A null pressed or disabled pixmap is allowed, and a width or height of 0 means the pixmap's
    // own size.
    m_icon = icon;
    m_pressedIcon = pressed;
    m_disabledIcon = disabled;
    m_iconWidth = width;
    m_iconHeight = height;
    update();
}

void CHoverButton::SetIcons(const QPixmap& icon, const QPixmap& pressed, int width, int height)
{
    SetIcons(icon, pressed, QPixmap(), width, height);
}

void CHoverButton::SetIcon(const QPixmap& icon, int width, int height)
{
    // Pressed and disabled pixmaps from an earlier SetIcons stay in use.
    m_icon = icon;
    m_iconWidth = width;
    m_iconHeight = height;
    update();
}

void CHoverButton::SetBitmap(const QPixmap& bitmap)
{
    m_bitmap = bitmap;
    update();
}

const QPixmap& CHoverButton::CurrentIcon() const
{
    // Disabled comes before pressed, and a state without its own pixmap falls back to the normal
    // icon. The result refers to a member, so it changes with the next setter call.
    if (!isEnabled() && !m_disabledIcon.isNull())
        return m_disabledIcon;
    if (IsPressed() && !m_pressedIcon.isNull())
        return m_pressedIcon;
    return m_icon;
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    // Qt paints widgets through a back buffer, so the item is drawn once, without flicker.
    QPainter painter(this);
    DrawItem(painter);
}

void CHoverButton::DrawItem(QPainter& painter)
{
    const QRect r = rect();
    painter.fillRect(r, m_face);
    // isDown() also covers a press by keyboard and turns false when the held mouse leaves the
    // button, which m_mouseDown does not.
    const bool pressed = IsPressed();
    auto frame = [&painter](QRect box, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    // A flat button at rest gets a frame in the face colour, which leaves no visible edge; a
    // button that is not flat has two nested frames that swap light and dark when pressed.
    if (m_flat) {
        if (pressed)
            frame(r, m_shadow, m_highlight);
        else if (m_highlighted)
            frame(r, m_highlight, m_shadow);
        else
            frame(r, m_face, m_face);
    } else {
        frame(r, pressed ? m_darkShadow : m_highlight, pressed ? m_highlight : m_darkShadow);
        frame(r.adjusted(1, 1, -1, -1), pressed ? m_shadow : m_face, pressed ? m_face : m_shadow);
    }
    DrawText(painter);
    DrawIcon(painter);
    DrawBitmap(painter);
}

QRect CHoverButton::IconRect() const
{
    const QPixmap& icon = CurrentIcon();
    // Example: height 80, icon 32 and font height 16 give a top of (80 - 32 - 16 - 2) / 2 = 15, so
    // the icon covers rows 15 to 46.
    const int w = m_iconWidth > 0 ? m_iconWidth : icon.width();
    const int h = m_iconHeight > 0 ? m_iconHeight : icon.height();
    // With a name the icon stands at the top and the name below it; alone it is centred.
    const int top = text().isEmpty() || icon.isNull()
                        ? (height() - h) / 2
                        : (height() - h - QFontMetrics(m_textFont).height() - 2) / 2;
    return QRect(QPoint((width() - w) / 2, top), QSize(w, h));
}

void CHoverButton::DrawText(QPainter& painter)
{
    if (text().isEmpty())
        return;
    QRect box = rect().adjusted(2, 2, -2, -2);
    // With that icon the text starts at row 48, leaving one empty row between them.
    if (!CurrentIcon().isNull())
        box.setTop(IconRect().bottom() + 2);
    if (IsPressed())
        box.translate(1, 1);
    painter.setFont(m_textFont);
    painter.setPen(isEnabled() ? m_text : m_grayText);
    const Qt::Alignment vertical = CurrentIcon().isNull() ? Qt::AlignVCenter : Qt::AlignTop;
    painter.drawText(box, Qt::AlignHCenter | vertical | Qt::TextSingleLine, text());
}

void CHoverButton::DrawIcon(QPainter& painter)
{
    QPixmap icon = CurrentIcon();
    if (icon.isNull())
        return;
    QRect box = IconRect();
    // Only the normal icon is shifted to show the press; a pressed pixmap is drawn in place.
    if (IsPressed() && m_pressedIcon.isNull())
        box.translate(1, 1);
    // Without a disabled pixmap the style makes a greyed version of the normal icon.
    if (!isEnabled() && m_disabledIcon.isNull()) {
        QStyleOption option;
        option.initFrom(this);
        icon = style()->generatedIconPixmap(QIcon::Disabled, icon, &option);
    }
    // Drawing into a rectangle scales the pixmap to the size set with the icons.
    painter.drawPixmap(box, icon);
}

void CHoverButton::DrawBitmap(QPainter& painter)
{
    if (m_bitmap.isNull())
        return;
    // The bitmap is stretched over the whole button and drawn last, so its opaque parts cover text
    // and icon.
    QRect box = rect();
    if (IsPressed())
        box.translate(1, 1);
    QPixmap bitmap = m_bitmap;
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        bitmap = style()->generatedIconPixmap(QIcon::Disabled, bitmap, &option);
    }
    painter.drawPixmap(box, bitmap);
}

void CHoverButton::enterEvent(QEnterEvent* event)
{
    m_mouseInside = true;
    UpdateHover();
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    UpdateHover();
    QPushButton::leaveEvent(event);
}

void CHoverButton::UpdateHover()
{
    // Raised while the cursor is over a flat button and no mouse button is held on it.
    const bool raised = m_flat && m_mouseInside && !m_mouseDown;
    // Repaints only when the look really changes.
    if (raised != m_highlighted) {
        m_highlighted = raised;
        update();
    }
}

void CHoverButton::mousePressEvent(QMouseEvent* event)
{
    // A double click arrives here as a second press (the widget's default), so fast clicks count.
    m_mouseDown = true;
    UpdateHover();
    QPushButton::mousePressEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class runs, because that emits clicked() and its slots may ask
    // IsMouseButtonDown().
    m_mouseDown = false;
    UpdateHover();
    QPushButton::mouseReleaseEvent(event);
}

void CHoverButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ReadSystemColors();
    QPushButton::changeEvent(event);
}
