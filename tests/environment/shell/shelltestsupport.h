// Support of the shell's window tests: the Qt application, waiting with a deadline, modal dialogs,
// screenshots, menus' texts and osw's application running offscreen.
#pragma once

#include "app.h"
#include "scriptedpromptservice.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class QDialog;
class QMenu;

using testsupport::AppInstance;
using testsupport::SaveScreenshot;
using testsupport::WaitFor;

// Runs action on the first modal dialog of the class named once it shows; false from the action
// keeps polling. Gives up after timeoutMs and then closes any modal dialog, so a test fails
// instead of hanging.
void WhenModal(const char* className, std::function<bool(QDialog*)> action, int timeoutMs = 20000);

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

// The source documents osw itself has: text documents in windows of split editor panes.
CApp::TextDocumentType SourceDocuments();

// The visible entries of a menu: their texts, "-" for separators.
std::vector<std::string> MenuTexts(QMenu* menu);

// osw's application as a test runs it offscreen: the settings in a registry sandbox, a folder
// for the test's files, the single-instance service in a runtime folder of the test's own, every
// prompt answered by a script, and neither splash window (it would swallow the first key or
// click) nor tip of the day at start-up. A test fixture derives from it (after
// ::testing::Test), changes theOptions or the registry for its case and calls Start.
class RunningOsw
{
  protected:
    // Source documents of the kind given; fresh options as stored, kept quiet at start-up.
    explicit RunningOsw(CApp::TextDocumentType documents);
    // Stops the application if the test left it running.
    ~RunningOsw();
    RunningOsw(const RunningOsw&) = delete;
    RunningOsw& operator=(const RunningOsw&) = delete;

    // Starts the application; true when it started and has its main frame.
    bool Start();
    // Takes the application down, dropping unsaved changes: an open Customize sheet goes, the
    // main frame closes, the closed document windows go (they still know the main frame), then
    // the frame itself, and only then the application (any other order frees windows that are
    // still in use). Nothing to do when it is not running; it may start again. A fixture whose
    // own clean-up must come after the application is down calls it first in its destructor.
    void Stop();

    // The command's state as the main frame's route leaves it for a menu item.
    bool Enabled(UINT id);
    int Checked(UINT id);

    AppInstance qt;
    testsupport::RegistrySandbox registry;
    testsupport::TempFolder folder;
    testsupport::TempFolder runtime;
    testsupport::ScopedEnv runtimeVariable{"XDG_RUNTIME_DIR", runtime.Path()};
    CScriptedPromptService prompts;
    std::unique_ptr<CApp> app;
    CMainFrame* frame = nullptr;
};
