// The flat combo box of the set-up dialogs.
#include "flatcombobox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// Draws a combo box in the current style and then paints a flat border over it that reacts to
// mouse and focus. The event handlers record hover, press and focus in flags, put a state in
// m_lastState and ask for a repaint; paintEvent then picks the final look from both. Editable
// boxes can also complete typed text from the list, through OnEditUpdate.
CFlatComboBox::CFlatComboBox(QWidget* parent) : QComboBox(parent)
{
    ReadSystemColors();
}

void CFlatComboBox::ReadSystemColors()
{
    const QPalette pal = QApplication::palette();
    m_highlight = pal.color(QPalette::Light);
    m_shadow = pal.color(QPalette::Dark);
    m_face = pal.color(QPalette::Button);
}

void CFlatComboBox::SetAutoComplete(bool on)
{
    m_autoComplete = on;
    // The box must already be editable: without a line edit only the flag is stored and nothing is
    // connected.
    if (QLineEdit* edit = lineEdit()) {
        // Our completion replaces the edit's own.
        if (on)
            setCompleter(nullptr);
        // Removing the old connection first keeps a repeated call from running OnEditUpdate twice
        // per keystroke.
        disconnect(edit, &QLineEdit::textEdited, this, nullptr);
        if (on)
            connect(edit, &QLineEdit::textEdited, this, &CFlatComboBox::OnEditUpdate);
    }
}

bool CFlatComboBox::IsMouseOver() const
{
    return m_mouseInside;
}

void CFlatComboBox::SetState(int state)
{
    m_lastState = state;
    update();
}

void CFlatComboBox::paintEvent(QPaintEvent*)
{
    {
        // The inner scope ends this painter before the next one opens, as Qt allows one active
        // painter per widget.
        QStylePainter styled(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        styled.drawComplexControl(QStyle::CC_ComboBox, option);
        // Replaces the full text, so that a subclass can show a shortened form.
        option.currentText = DisplayText();
        styled.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    QPainter painter(this);
    // A focus change while the button is held resets m_lastState, so the held button alone does
    // not give the pressed look. FE_MOUSEOVER is the resting state: mouse away and no focus, with
    // the outer border in the face colour.
    if (m_mouseDown && m_lastState == FE_PRESSED)
        DrawCombo(painter, FE_PRESSED, m_shadow, m_highlight);
    else if (IsMouseOver() || m_hasFocus)
        DrawCombo(painter, FE_RAISED, m_shadow, m_highlight);
    else
        DrawCombo(painter, FE_MOUSEOVER, m_face, m_face);
}

void CFlatComboBox::DrawCombo(QPainter& painter, int state, const QColor& c1, const QColor& c2)
{
    m_lastState = state;
    QColor topLeft = c1;
    QColor bottomRight = c2;
    if (!isEnabled())
        topLeft = bottomRight = m_face;
    // The bottom and right lines come last, so the bottom-left and top-right corners take the
    // second colour.
    auto frame = [&painter](QRect box, const QColor& tl, const QColor& br) {
        painter.setPen(tl);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(br);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    QRect r = rect();
    frame(r, topLeft, bottomRight);
    r.adjust(1, 1, -1, -1);
    const QColor inner = isEnabled() ? m_face : m_highlight;
    frame(r, inner, inner);
    // The drop button: the width of a scroll bar at the right, inside the frame.
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // QRect::right() is the last pixel inside, hence the + 1. In a box 100 wide, r ends at 98; a
    // thumb of 16 gives a button from 83 to 98.
    QRect button(r.right() - thumb + 1, r.top(), thumb, r.height());
    // Two rings in the face colour cover the edge that the style drew, before the state's own
    // frame goes on.
    frame(button, m_face, m_face);
    frame(button.adjusted(1, 1, -1, -1), m_face, m_face);
    if (!isEnabled())
        return;
    switch (state) {
    case FE_MOUSEOVER:
        frame(button, m_highlight, m_highlight);
        frame(button.adjusted(1, 1, -1, -1), m_highlight, m_highlight);
        break;
    case FE_RAISED:
        frame(button, m_highlight, m_shadow);
        break;
    case FE_PRESSED:
        frame(button.translated(1, 1), m_shadow, m_highlight);
        break;
    default:
        break;
    }
}

void CFlatComboBox::enterEvent(QEnterEvent* event)
{
    m_mouseInside = true;
    UpdateState();
    QComboBox::enterEvent(event);
}

void CFlatComboBox::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    UpdateState();
    QComboBox::leaveEvent(event);
}

void CFlatComboBox::UpdateState()
{
    // A held mouse button outranks hover and focus.
    if (m_mouseDown) {
        SetState(FE_PRESSED);
    } else if (!IsMouseOver() && !m_hasFocus) {
        m_raised = false;
        SetState(FE_MOUSEOVER);
    } else {
        m_raised = true;
        SetState(FE_RAISED);
    }
}

void CFlatComboBox::mousePressEvent(QMouseEvent* event)
{
    m_mouseDown = true;
    UpdateState();
    QComboBox::mousePressEvent(event);
}

void CFlatComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseDown = false;
    UpdateState();
    QComboBox::mouseReleaseEvent(event);
}

void CFlatComboBox::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    m_raised = true;
    SetState(FE_RAISED);
    QComboBox::focusInEvent(event);
}

void CFlatComboBox::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    m_raised = false;
    // If the mouse is still over the box, paintEvent finds that out and draws it raised all the
    // same.
    SetState(FE_MOUSEOVER);
    QComboBox::focusOutEvent(event);
}

void CFlatComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetState(FE_MOUSEOVER);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ReadSystemColors();
    QComboBox::changeEvent(event);
}

void CFlatComboBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The parent dialog offers the menu of the list.
    event->ignore();
}

void CFlatComboBox::OnEditUpdate(const QString& typed)
{
    QLineEdit* edit = lineEdit();
    if (!edit || m_completing)
        return;
    // Deleting characters must not complete them again.
    const bool shrinking = typed.size() <= m_lastTyped.size() && m_lastTyped.startsWith(typed);
    // Example: after "C", typing "O" completes to "COM1" with "M1" selected. Backspace removes the
    // selection and reports "CO" again, which is no longer than the last text and a prefix of it,
    // so it stays as it is.
    m_lastTyped = typed;
    if (shrinking || typed.isEmpty())
        return;
    // Read before setText, which moves the cursor to the end.
    const int caret = edit->cursorPosition();
    // Without MatchCaseSensitive the search ignores case, so "com" finds "COM1" and takes on the
    // item's spelling.
    const int match = findText(typed, Qt::MatchStartsWith);
    m_completing = true;
    if (match < 0) {
        edit->setText(typed);
        edit->setCursorPosition(caret);
    } else {
        {
            // Keeps the box from announcing an index change for a mere completion.
            const QSignalBlocker blocker(this);
            setCurrentIndex(match);
        }
        edit->setText(itemText(match));
        // With the caret at the end the added part is selected, so the next key replaces it; an
        // edit in the middle keeps its caret.
        if (caret >= typed.size())
            edit->setSelection(typed.size(), itemText(match).size() - typed.size());
        else
            edit->setCursorPosition(caret);
    }
    m_completing = false;
}
