// Control ids as object names, so that code and tests find a dialog's controls by their numbers.
#pragma once

#include <QWidget>

// Gives the widget its control id; the id becomes its objectName ("1011").
void SetControlId(QWidget* widget, int id);
// The control id of a widget, or -1 when its objectName is no number.
int ControlId(const QWidget* widget);

// The child (at any depth) of parent that carries the control id, or nullptr.
template <typename T = QWidget> T* FindControl(const QObject* parent, int id)
{
    return parent ? parent->findChild<T*>(QString::number(id)) : nullptr;
}
