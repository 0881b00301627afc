// Support of the shell's window tests: the Qt application, waiting with a deadline, modal dialogs
// and screenshots.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QDialog;

// Makes the QApplication of the test program once.
void EnsureApp();
struct AppInstance {
    AppInstance() { EnsureApp(); }
};

// Processes events until condition holds or timeoutMs passed; gives the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs action on the first modal dialog of the class named once it shows; false from the action
// keeps polling. Gives up after timeoutMs and then closes any modal dialog, so a test fails
// instead of hanging.
void WhenModal(const char* className, std::function<bool(QDialog*)> action, int timeoutMs = 20000);

// Renders the widget to <screenshot folder>/<name>.png; true when a file was written.
bool SaveScreenshot(QWidget& widget, const std::string& name);

// A program "xdg-open" first on PATH for the life of the object: it writes its arguments to
// ArgsFile(), then waits for seconds before it ends with status.
class FakeOpener
{
  public:
    explicit FakeOpener(int seconds = 0, int status = 0);
    ~FakeOpener();
    std::string ArgsFile() const { return m_folder + "/args"; }
    std::string DoneFile() const { return m_folder + "/done"; }
    std::string Args() const;

  private:
    std::string m_folder;
    std::string m_oldPath;
};
