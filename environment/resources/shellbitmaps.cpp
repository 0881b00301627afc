// Loading the pictures of the shell's small windows from the program's resources.
#include "shellbitmaps.h"

#include <QFile>
#include <QString>

static void InitResources()
{
    Q_INIT_RESOURCE(greeting);
}

QImage LoadShellBitmap(int id)
{
    static const bool registered = (InitResources(), true);
    (void)registered;
    if (id <= 0)
        return {};
    const QString path = QString(":/shell/%1.png").arg(id);
    if (!QFile::exists(path))
        return {};
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
