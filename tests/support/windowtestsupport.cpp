// Helpers of the windowed tests.
#include "windowtestsupport.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace testsupport {

void EnsureQApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "windowtest";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool SaveScreenshot(QWidget& widget, const std::string& name)
{
    widget.show();
    QApplication::processEvents();
    QDir().mkpath(OSTRAKINE_SCREENSHOT_DIR);
    return widget.grab().save(QString(OSTRAKINE_SCREENSHOT_DIR) + "/" +
                              QString::fromStdString(name) + ".png");
}

} // namespace testsupport
