// Control ids as object names.
#include "controlid.h"

void SetControlId(QWidget* widget, int id)
{
    if (widget)
        widget->setObjectName(QString::number(id));
}

int ControlId(const QWidget* widget)
{
    if (!widget)
        return -1;
    bool ok = false;
    // An empty name or one like "ok12" leaves ok false; "1011" gives 1011.
    const int id = widget->objectName().toInt(&ok);
    return ok ? id : -1;
}
