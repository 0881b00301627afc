// Helpers of the windowed tests.
#include "windowtestsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace testsupport
{

// Keeps a test in step with Qt's event loop. The application object has to exist first; WaitFor
// then turns the loop by hand, while WhenModal plants a timer that acts from inside a modal
// dialog's own loop, so it must be called before the dialog is opened.
void EnsureQApplication(const char* applicationName)
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "windowtest";
        static char* argv[] = {name, nullptr};
        // Never destroyed: widgets left to deferred deletion must not outlive it at exit.
        new QApplication(argc, argv);
    }
    if (applicationName)
        QApplication::setApplicationName(applicationName);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds gives true even with a
    // timeout of 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(2000);
    }
    return true;
}

void WhenModal(std::function<bool(QDialog*)> matches, std::function<bool(QDialog*)> action,
               int timeoutMs, bool rejectOnGiveUp)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Short-circuiting keeps the action from running on a null or unmatched dialog.
        const bool done = dialog && matches(dialog) && action(dialog);
        if (!done && clock->elapsed() <= timeoutMs)
            return;
        if (!done && rejectOnGiveUp && dialog)
            dialog->reject();
        timer->stop();
        // This runs inside the timer's own signal, so the timer may only be deleted later; the
        // clock can go at once.
        timer->deleteLater();
        delete clock;
    });
    timer->start(20);
}

bool SaveScreenshot(QWidget& widget, const std::string& name)
{
    widget.show();
    QApplication::processEvents();
    const QString folder = OSTRAKINE_SCREENSHOT_DIR;
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    return widget.grab().save(path) && QFileInfo(path).size() > 0;
}

} // namespace testsupport
