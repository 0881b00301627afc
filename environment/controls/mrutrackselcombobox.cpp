// The history combo box that remembers its edit selection.
#include "mrutrackselcombobox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

CMRUTrackSelComboBox::CMRUTrackSelComboBox(std::string section, std::string format, int maximum,
                                           bool loadNow, bool saveOnDestroy, bool saveAfterAdd,
                                           bool refreshAfterAdd, QWidget* parent)
    : CMRUComboBox(std::move(section), std::move(format), maximum, loadNow, saveOnDestroy,
                   saveAfterAdd, refreshAfterAdd, parent)
{
    // The release over the edit part reaches the line edit, not the box.
    if (lineEdit() != nullptr)
        lineEdit()->installEventFilter(this);
}

void CMRUTrackSelComboBox::RememberSelection()
{
    const QLineEdit* edit = lineEdit();
    if (edit == nullptr)
        return;
    if (edit->hasSelectedText()) {
        m_selStart = edit->selectionStart();
        m_selEnd = edit->selectionEnd();
    } else {
        m_selStart = m_selEnd = edit->cursorPosition();
    }
}

bool CMRUTrackSelComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The line edit finishes its own selection first, then the box reads it.
        lineEdit()->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        lineEdit()->installEventFilter(this);
        RememberSelection();
        return true;
    }
    return CMRUComboBox::eventFilter(watched, event);
}

void CMRUTrackSelComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        RememberSelection();
    CMRUComboBox::mouseReleaseEvent(event);
}
