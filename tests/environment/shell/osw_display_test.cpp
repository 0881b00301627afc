// osw as a user starts it, on a private X server driven with xdotool: with a project the main
// window comes up with the project's tree; the New dialog and the New Project wizard work by
// keys; a second start with -ddecmd hands its command to the running instance and ends without a
// window; a stopped instance makes the hand-off give up after about a second; the socket of a
// killed instance is taken over by the next one.
#include "registrystore.h"
#include "testsupport.h"
#include "xvfbsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <vector>

namespace {

constexpr const char* TITLE = "Ostrakine Development Environment";
constexpr const char* APP_KEY = "Software\\Pellwick\\Ostrakine Development Environment";

// A project as the wizard writes it, with its file beside it.
std::string WriteProject(const testsupport::TempFolder& folder, const std::string& name)
{
    const std::string project = folder.File(name);
    testsupport::WriteWholeFile(project, "[FormatInfo]\r\nType=OstrakineProjectInformation\r\n"
                                         "Version=1\r\n\r\n[ProjectInfo]\r\nItemCount=2\r\n\r\n"
                                         "[Item1]\r\nType=2\r\nPath=/main.c\r\nFile=main.c\r\n");
    testsupport::WriteWholeFile(folder.File("main.c"), "int main(void) { return 0; }\n");
    return project;
}

class OswDisplayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup.sh installs it)";
        // The kit is installed: start-up asks nothing.
        const std::string machine = registry.MachineHive();
        testsupport::WriteWholeFile(
            machine,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2]\r\n"
            "\"cygdrive prefix\"=\"/cygdrive\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/]\r\n"
            "\"native\"=\"/\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk]\r\n"
            "\"native\"=\"" +
                folder.Path() + "\"\r\n\r\n");
        // Neither the splash window nor the tip of the day: they would take the first keys.
        SetOption("Settings\\Options", "ShowSplash", RegValue::Dword(0));
        SetOption("Tip", "StartUp", RegValue::Dword(0));
    }
    static void SetOption(const std::string& section, const char* name, const RegValue& value)
    {
        ASSERT_TRUE(
            registry::SetValue(RegHive::CurrentUser, std::string(APP_KEY) + "\\" + section, name,
                               value));
    }
    // The whole screen, for people to look at.
    void Screenshot(const std::string& name) const
    {
        // What was asked for is painted after the next idle passes.
        QThread::msleep(1500);
        EXPECT_TRUE(x.Screenshot(OSTRAKINE_XSCREENSHOT,
                                 std::string(OSTRAKINE_SCREENSHOT_DIR) + "/" + name + ".png"))
            << name;
    }
    // Waits until no visible window has name in its title.
    bool WaitForNoWindow(const std::string& name, int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (x.XdoTool({"search", "--onlyvisible", "--name", QString::fromStdString(name)})
                    .empty())
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    ~OswDisplayTest() override
    {
        for (auto& p : processes)
            if (p->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QProcess& Start(const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess& p = *processes.back();
        QProcessEnvironment env = x.Environment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        env.insert("HOME", QString::fromStdString(runtime.Path()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(folder.Path()));
        p.start(OSTRAKINE_BIN_DIR "/osw", arguments);
        EXPECT_TRUE(p.waitForStarted(10000));
        return p;
    }
    // The visible main windows of osw.
    std::vector<std::string> Windows() const
    {
        const std::string found = x.XdoTool({"search", "--onlyvisible", "--name", TITLE});
        std::vector<std::string> ids;
        size_t start = 0;
        while (start < found.size()) {
            const size_t end = found.find('\n', start);
            ids.push_back(found.substr(start, end - start));
            start = end == std::string::npos ? found.size() : end + 1;
        }
        return ids;
    }
    // Ends an instance as the user does: File, Exit. On a loaded machine the menu may open after
    // the second key came: then the menu is closed and the keys are given again.
    void Exit(QProcess& p, unsigned long window)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            x.XdoTool({"windowfocus", "--sync", QString::number(window)});
            x.XdoTool({"key", "alt+f"});
            QThread::msleep(300);
            x.XdoTool({"key", "x"});
            if (p.waitForFinished(4000))
                return;
            x.XdoTool({"key", "Escape", "Escape"});
        }
        ADD_FAILURE() << "osw did not end after File, Exit";
        p.kill();
        p.waitForFinished(5000);
    }

    int argc = 0;
    QCoreApplication qt{argc, nullptr};
    testsupport::RegistrySandbox registry;
    testsupport::TempFolder folder;
    testsupport::TempFolder runtime;
    CXvfbSession x;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(OswDisplayTest, StartsWithAProjectAndKeepsItForTheNextStart)
{
    const std::string project = WriteProject(folder, "demo.osp");
    QProcess& osw = Start({QString::fromStdString(project)});
    const unsigned long window = x.WaitForWindow(TITLE, 30000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    EXPECT_EQ(osw.state(), QProcess::Running);
    // The lock keys' panes show the keyboard's lights.
    x.XdoTool({"key", "Num_Lock"});
    Screenshot("osw-with-project");
    x.XdoTool({"key", "Num_Lock"});
    // Ended with the project open: the project is the last one and the first recent one.
    Exit(osw, window);
    EXPECT_EQ(osw.exitCode(), 0) << osw.readAllStandardError().toStdString();
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"LastProject\"=\"" + project + "\""), std::string::npos) << hive;
    EXPECT_NE(hive.find("\"Project1\"=\"" + project + "\""), std::string::npos) << hive;
    // The project's tree was the navigator's active tab when it closed.
    const std::string session = testsupport::ReadWholeFile(folder.File("demo.oss")).value_or("");
    EXPECT_NE(session.find("ActiveTab=1\r\n"), std::string::npos) << session;
}

TEST_F(OswDisplayTest, NewDialogAndNewProjectWizardByKeys)
{
    SetOption("Settings\\Options", "ProjectDir", RegValue::String(folder.Path()));
    QProcess& osw = Start({});
    const unsigned long window = x.WaitForWindow(TITLE, 30000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    const QString id = QString::number(window);

    // File, New (Ctrl+N) shows the templates installed beside osw; Escape leaves it.
    x.XdoTool({"windowfocus", "--sync", id});
    x.XdoTool({"key", "ctrl+n"});
    ASSERT_NE(x.WaitForWindow("New Document", 20000), 0u);
    Screenshot("osw-new-dialog");
    x.XdoTool({"key", "Escape"});
    ASSERT_TRUE(WaitForNoWindow("New Document", 20000));

    // Project, New Project...: the name "abc" in the default folder, then Enter.
    x.XdoTool({"windowfocus", "--sync", id});
    x.XdoTool({"key", "alt+p"});
    QThread::msleep(500);
    x.XdoTool({"key", "Return"});
    const unsigned long wizard = x.WaitForWindow("New Project", 20000);
    ASSERT_NE(wizard, 0u);
    x.XdoTool({"key", "alt+n"});
    x.XdoTool({"type", "abc"});
    Screenshot("osw-new-project-wizard");
    x.XdoTool({"key", "Return"});
    ASSERT_TRUE(WaitForNoWindow("New Project", 20000));
    const std::string project = folder.File("abc/prj/abc.osp");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(project)).isFile());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder.File("abc/main.c"))).isFile());
    Screenshot("osw-new-project-abc");

    Exit(osw, window);
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"LastProject\"=\"" + project + "\""), std::string::npos) << hive;
    EXPECT_NE(hive.find("\"Project1\"=\"" + project + "\""), std::string::npos) << hive;
    const std::string session =
        testsupport::ReadWholeFile(folder.File("abc/prj/abc.oss")).value_or("");
    EXPECT_NE(session.find("ActiveTab=1\r\n"), std::string::npos) << session;
}

TEST_F(OswDisplayTest, SecondStartHandsItsCommandToTheFirstAndEnds)
{
    const std::string project = WriteProject(folder, "handed.osp");
    QProcess& first = Start({});
    const unsigned long window = x.WaitForWindow(TITLE, 30000);
    ASSERT_NE(window, 0u) << first.readAllStandardError().toStdString();

    QElapsedTimer clock;
    clock.start();
    QProcess& second = Start({"-ddecmd", QString::fromStdString("[open('" + project + "')]")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Windows().size(), 1u) << "the second start shows no window";

    // The first instance opened the project: ended with it open, it is the last project.
    Exit(first, window);
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"LastProject\"=\"" + project + "\""), std::string::npos) << hive;
}

TEST_F(OswDisplayTest, StoppedInstanceMakesTheHandOffGiveUpAfterASecond)
{
    QProcess& first = Start({});
    ASSERT_NE(x.WaitForWindow(TITLE, 30000), 0u);
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);

    QElapsedTimer clock;
    clock.start();
    QProcess& second = Start({"-ddecmd", "[open('nothing.osp')]"});
    // The stopped instance never answers: the second gives up and starts in full, with a window
    // of its own.
    qint64 shown = -1;
    while (clock.elapsed() < 30000) {
        if (Windows().size() >= 2) {
            shown = clock.elapsed();
            break;
        }
        QThread::msleep(10);
    }
    ASSERT_GE(shown, 0) << second.readAllStandardError().toStdString();
    EXPECT_GE(shown, 900) << "the hand-off waited for its answer";
    EXPECT_LT(shown, 15000);
    EXPECT_EQ(second.state(), QProcess::Running);
}

TEST_F(OswDisplayTest, SocketOfAKilledInstanceIsTakenOver)
{
    const std::string project = WriteProject(folder, "later.osp");
    QProcess& killed = Start({});
    ASSERT_NE(x.WaitForWindow(TITLE, 30000), 0u);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(5000));

    QProcess& next = Start({});
    ASSERT_TRUE([&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (Windows().size() == 1)
                return true;
            QThread::msleep(10);
        }
        return false;
    }());
    const unsigned long window = std::stoul(Windows().front());

    // The next instance serves the commands of later starts.
    QProcess& handing = Start({"-ddecmd", QString::fromStdString("[open('" + project + "')]")});
    ASSERT_TRUE(handing.waitForFinished(10000));
    EXPECT_EQ(handing.exitCode(), 0);
    EXPECT_EQ(Windows().size(), 1u);
    Exit(next, window);
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"LastProject\"=\"" + project + "\""), std::string::npos) << hive;
}
