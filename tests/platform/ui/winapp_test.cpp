// The application object's profile functions, the display check, the prompt service, control ids
// and registered window messages.
#include "controlid.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "winapp.h"
#include "windowmessage.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Tests the application object together with the services around it, mostly without showing a
// window. The company key and program name given in TestApp's constructor form the path under
// which profile values are stored, and the profile test reads one back through the registry
// functions to prove it. Other tests call Run for its exit status, put scripted answers in place
// of message boxes and file dialogs, and follow posted messages into a receiving object. Several
// depend on environment variables, which are set before the code that reads them and shared by the
// whole process.
class TestApp : public CWinApp
{
  public:
    TestApp() : CWinApp("Test Program") { SetRegistryKey("Pellwick"); }
    bool InitInstance() override { return false; }
};

// Keeps the number and text of each "Test_Message" and hands other events on to QObject. The cast
// relies on that event type being used only for CWindowMessage, and any_cast throws if the payload
// is not a std::string.
class Receiver : public QObject
{
  public:
    std::vector<std::pair<int, std::string>> received;
    bool event(QEvent* event) override
    {
        if (event->type() == RegisterWindowMessage("Test_Message")) {
            auto* message = static_cast<CWindowMessage*>(event);
            received.emplace_back(int(message->WParam()),
                                  std::any_cast<std::string>(message->Payload()));
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

// InitInstance that handed its work on (a command given to a running instance) makes no main
// window: the program must end instead of waiting in an event loop.
class HandOffApp : public CWinApp
{
  public:
    HandOffApp() : CWinApp("Hand Off") {}
    bool InitInstance() override { return true; }
};

// Runs in the child process of the death test and never returns. Exit status 7 stands for Run
// having given 0 and 8 for another result, so neither is mistaken for a plain exit with 0 or 1. If
// the alarm strikes, the child dies by a signal and the expected exit code is missed.
[[noreturn]] void RunHandOffApp()
{
    alarm(20); // an event loop would wait for ever
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HandOffApp app;
    int argc = 1;
    char name[] = "osw";
    char* argv[] = {name, nullptr};
    std::exit(app.Run(argc, argv) == 0 ? 7 : 8);
}

TEST(WinAppRunDeathTest, AStartWithoutMainWindowEndsAtOnce)
{
    // In this style the child starts the test program afresh instead of going on from a fork, so
    // it inherits no QApplication or threads from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunHandOffApp(), testing::ExitedWithCode(7), "");
}

TEST(WinApp, ProfileFunctionsLiveBelowTheApplicationKey)
{
    char pattern[] = "/tmp/winapp_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("OSTRAKINE_HKCU", (std::string(pattern) + "/user.reg").c_str(), 1);
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 7), 7);
    EXPECT_EQ(app.GetProfileString("Settings", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", -3));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Main.c"));
    // The zero in the middle and the 255 at the end show that binary values keep their length and
    // are not handled as text.
    const uint8_t bytes[] = {1, 2, 0, 255};
    EXPECT_TRUE(app.WriteProfileBinary("User Interface", "State", bytes, sizeof bytes));
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 0), -3);
    EXPECT_EQ(app.GetProfileString("Settings", "Name"), "Main.c");
    EXPECT_EQ(app.GetProfileBinary("User Interface", "State"),
              std::vector<uint8_t>(bytes, bytes + 4));
    // Reads past the application object to check the full path: Software, the registry key, the
    // program name, then the section.
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser,
                                  "Software\\Pellwick\\Test Program\\Settings", "Name"),
              "Main.c");
    (void)!std::system((std::string("rm -rf ") + pattern).c_str());
}

TEST(WinApp, WithoutADisplayTheProgramSaysSoInOneLine)
{
    // Only variables that were set are saved, so that one that was missing is not put back as an
    // empty string.
    const char* vars[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* var : vars)
        if (const char* value = std::getenv(var))
            saved.emplace_back(var, value);
    for (const char* var : vars)
        unsetenv(var);
    EXPECT_FALSE(CWinApp::HasDisplay());
    TestApp app;
    int argc = 1;
    char name[] = "/usr/bin/toolkit";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(argc, argv), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message begins with the last part of argv[0]: "/usr/bin/toolkit" gives "toolkit: ".
    // Searching backwards from position 0 tests for a prefix.
    EXPECT_EQ(err.rfind("toolkit: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // A local display whose server does not run counts as none.
    setenv("DISPLAY", ":54321", 1);
    EXPECT_FALSE(CWinApp::HasDisplay());
    setenv("DISPLAY", "remote.example:0", 1);
    EXPECT_TRUE(CWinApp::HasDisplay());
    // DISPLAY may not have been set at the start; the loop below would then leave the test's own
    // value in place.
    unsetenv("DISPLAY");
    for (auto& [var, value] : saved)
        setenv(var.c_str(), value.c_str(), 1);
}

TEST(PromptService, ScriptedAnswersComeInOrderAndEveryPromptIsRecorded)
{
    CScriptedPromptService prompts;
    EXPECT_EQ(&Prompts(), &prompts);
    prompts.AnswerMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox(nullptr, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The one scripted answer is used up, so the service falls back on a default by button set:
    // yes for MB_YESNO, OK for MB_OK.
    EXPECT_EQ(AfxMessageBox(nullptr, "Sure?", "Question", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox(nullptr, "Done", "Info", MB_OK), IDOK);
    MessageBeep(MB_ICONERROR);
    prompts.AnswerFile(std::string("/tmp/a.log"));
    CFileDialogRequest request;
    request.title = "Create log file";
    EXPECT_EQ(prompts.GetSaveFileName(nullptr, request), "/tmp/a.log");
    // The save prompt took the only file answer; with none left, a file prompt gives no name.
    EXPECT_EQ(prompts.GetOpenFileName(nullptr, request), std::nullopt);
    EXPECT_EQ(prompts.MessageBoxes().size(), 3u);
    EXPECT_EQ(prompts.BeepCount(), 1);
    EXPECT_EQ(prompts.Prompts().back().kind, CScriptedPromptService::Kind::OpenFile);
}

TEST(WindowMessage, RegisteredNamesGiveOneTypeAndPostedMessagesCarryTheirPayload)
{
    testsupport::EnsureQApplication();
    EXPECT_EQ(RegisterWindowMessage("Test_Message"), RegisterWindowMessage("Test_Message"));
    EXPECT_NE(RegisterWindowMessage("Test_Message"), RegisterWindowMessage("Other_Message"));
    Receiver receiver;
    EXPECT_TRUE(PostMessage(&receiver, RegisterWindowMessage("Test_Message"), 5, 0,
                            std::string("from a worker")));
    // Joining the thread before delivery fixes the order, 5 and then 6. The worker only queues its
    // message: the receiver's list is touched by this thread alone.
    std::thread([&receiver] {
        PostMessage(&receiver, RegisterWindowMessage("Test_Message"), 6, 0, std::string("second"));
    }).join();
    EXPECT_FALSE(PostMessage(nullptr, RegisterWindowMessage("Test_Message"), 0, 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receiver.received,
              (std::vector<std::pair<int, std::string>>{{5, "from a worker"}, {6, "second"}}));
}

TEST(ControlId, ControlsAreFoundByTheirNumbers)
{
    testsupport::EnsureQApplication();
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    SetControlId(label, 1024);
    EXPECT_EQ(label->objectName(), "1024");
    EXPECT_EQ(ControlId(label), 1024);
    EXPECT_EQ(FindControl<QLabel>(&dialog, 1024), label);
    EXPECT_EQ(FindControl<QLabel>(&dialog, 1023), nullptr);
    // The dialog was never given a number, which reads as -1.
    EXPECT_EQ(ControlId(&dialog), -1);
}
