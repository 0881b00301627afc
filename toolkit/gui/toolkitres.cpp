// Loading the toolkit's pictures from the Qt resources.
#include "toolkitres.h"

#include <QString>

static void InitResources()
{
    Q_INIT_RESOURCE(toolkit);
}

QImage LoadBitmapResource(int id)
{
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QImage(QString(":/toolkit/%1.png").arg(id));
}
