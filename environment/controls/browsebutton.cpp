// The browse button.
#include "browsebutton.h"

#include "controlid.h"
#include "promptservice.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// Opens a modal folder chooser when a left click or a space key press completes, and writes the
// chosen path into the control with the buddy's id under the button's parent. Both event handlers
// run Browse first and the base class's handling afterwards.
CBrowseButton::CBrowseButton(int buddyId, std::string title, unsigned flags,
                             CFolderDialog::StartCallback start, QWidget* parent)
    : QPushButton("...", parent), m_buddyId(buddyId), m_title(std::move(title)), m_flags(flags),
      m_start(std::move(start))
{
}

void CBrowseButton::Browse()
{
    QWidget* parent = parentWidget();
    QWidget* buddy = parent != nullptr ? FindControl<QWidget>(parent, m_buddyId) : nullptr;
    if (buddy == nullptr)
        return;
    CFolderDialog dialog(parent, m_title, m_flags, m_start);
    if (dialog.DoModal() != IDOK)
        return;
    const QString path = QString::fromStdString(dialog.GetPathName());
    // Only a line edit or a combo box takes the path; another kind of buddy just gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(buddy))
        edit->setText(path);
    else if (auto* combo = qobject_cast<QComboBox*>(buddy))
        combo->setEditText(path);
    buddy->setFocus(Qt::OtherFocusReason);
}

void CBrowseButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The pointer must still be over the pressed button, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && isDown() &&
        rect().contains(event->position().toPoint())) {
        Browse();
        // The chooser may have eaten the rest of the click: the button comes up either way.
        QPushButton::mouseReleaseEvent(event);
        setDown(false);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void CBrowseButton::keyReleaseEvent(QKeyEvent* event)
{
    // Releases produced by holding the key down are left out.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown())
        Browse();
    QPushButton::keyReleaseEvent(event);
}
