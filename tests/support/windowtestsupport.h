// Helpers of the windowed tests: the one QApplication of a test program, waiting with a deadline
// and screenshots for people to look at.
#pragma once

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace testsupport
{

// Makes the test program's QApplication on the first call. It is left to the end of the
// process: windows grabbed for screenshots keep resources that a static application's
// destructor would free too late. An applicationName given names the application (the title of
// its message boxes).
void EnsureQApplication(const char* applicationName = nullptr);

// The same as a member, to put before the widgets of a fixture.
struct AppInstance {
    AppInstance() { EnsureQApplication(); }
};

// Processes events until condition holds or timeoutMs passed; gives the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Polls the active modal dialog until matches takes it and action, run on it, gives true; false
// from the action keeps polling. Gives up after timeoutMs; then, with rejectOnGiveUp, the modal
// dialog that is up is rejected, so that the test fails on its assertions instead of hanging.
void WhenModal(std::function<bool(QDialog*)> matches, std::function<bool(QDialog*)> action,
               int timeoutMs, bool rejectOnGiveUp);

// Shows the widget as the test left it and renders it to <build>/screenshots/<name>.png; true
// when the file was written.
bool SaveScreenshot(QWidget& widget, const std::string& name);

} // namespace testsupport
