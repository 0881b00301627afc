// osw as a user starts it, on a private X server driven with xdotool: with a project the main
// window comes up with the project's tree; a file named on the command line with a backslash
// opens under that name; the New dialog and the New Project wizard work by keys; a second start
// with -ddecmd hands its command to the running instance and ends without a window; a stopped
// instance makes the hand-off give up after about a second; the socket of a killed instance is
// taken over by the next one; a file named on the command line opens in a window over most of the
// document area.
#include "oswondisplay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <signal.h>

namespace
{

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

class OswDisplayTest : public OswOnDisplay
{
  protected:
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
        return WaitUntil(
            [&] {
                return VisibleWindows({"--name", QString::fromStdString(name)}).empty();
            },
            timeoutMs);
    }
    // The visible main windows of osw.
    std::vector<unsigned long> Windows() const { return VisibleWindows({"--name", OSW_TITLE}); }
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
};

} // namespace

TEST_F(OswDisplayTest, StartsWithAProjectAndKeepsItForTheNextStart)
{
    const std::string project = WriteProject(folder, "demo.osp");
    QProcess& osw = StartOsw({QString::fromStdString(project)});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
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

TEST_F(OswDisplayTest, AFileNamedOnTheCommandLineWithABackslashOpensUnderItsOwnName)
{
    // "w\x.c" is a name of its own on this system (there is no folder "w").
    const std::string odd = folder.File("w\\x.c");
    ASSERT_TRUE(testsupport::WriteWholeFile(odd, "int odd;\n"));
    QProcess& osw = StartOsw({"w\\x.c"});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    Screenshot("osw-backslash-name");
    Exit(osw, window);
    EXPECT_EQ(osw.exitCode(), 0) << osw.readAllStandardError().toStdString();
    // The recent files keep the name it has ("\" written doubled in the settings file).
    std::string stored;
    for (const char c : odd)
        stored += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"File1\"=\"" + stored + "\""), std::string::npos) << hive;
}

TEST_F(OswDisplayTest, NewDialogAndNewProjectWizardByKeys)
{
    SetOption("Settings\\Options", "ProjectDir", RegValue::String(folder.Path()));
    QProcess& osw = StartOsw({});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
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

TEST_F(OswDisplayTest, FileFromTheCommandLineOpensOverMostOfTheDocumentArea)
{
    SetOption("Settings\\Options", "OpenDocWndMaximized", RegValue::Dword(0));
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "int value" + std::to_string(i) + " = " + std::to_string(i * 3) + ";\n";
    testsupport::WriteWholeFile(folder.File("first.c"), text);
    QProcess& osw = StartOsw({QString::fromStdString(folder.File("first.c"))});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    // For people to look at: the window covers most of the area, not a small corner of it.
    Screenshot("osw-document-from-command-line");
    // The Window menu lists it, checked, above "Windows...".
    x.XdoTool({"windowfocus", "--sync", QString::number(window)});
    x.XdoTool({"key", "alt+w"});
    Screenshot("osw-window-menu");
    x.XdoTool({"key", "Escape", "Escape"});
    Exit(osw, window);
    EXPECT_EQ(osw.exitCode(), 0) << osw.readAllStandardError().toStdString();
}

TEST_F(OswDisplayTest, SecondStartHandsItsCommandToTheFirstAndEnds)
{
    const std::string project = WriteProject(folder, "handed.osp");
    QProcess& first = StartOsw({});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
    ASSERT_NE(window, 0u) << first.readAllStandardError().toStdString();

    QElapsedTimer clock;
    clock.start();
    QProcess& second = StartOsw({"-ddecmd", QString::fromStdString("[open('" + project + "')]")});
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
    QProcess& first = StartOsw({});
    ASSERT_NE(x.WaitForWindow(OSW_TITLE, 30000), 0u)
        << "running: " << (first.state() == QProcess::Running) << "\n"
        << first.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);

    QElapsedTimer clock;
    clock.start();
    QProcess& second = StartOsw({"-ddecmd", "[open('nothing.osp')]"});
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
    QProcess& killed = StartOsw({});
    ASSERT_NE(x.WaitForWindow(OSW_TITLE, 30000), 0u);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(5000));

    QProcess& next = StartOsw({});
    ASSERT_TRUE(WaitUntil([&] { return Windows().size() == 1; }, 30000));
    const unsigned long window = Windows().front();

    // The next instance serves the commands of later starts.
    QProcess& handing = StartOsw({"-ddecmd", QString::fromStdString("[open('" + project + "')]")});
    ASSERT_TRUE(handing.waitForFinished(10000));
    EXPECT_EQ(handing.exitCode(), 0);
    EXPECT_EQ(Windows().size(), 1u);
    Exit(next, window);
    const std::string hive = testsupport::ReadWholeFile(registry.UserHive()).value_or("");
    EXPECT_NE(hive.find("\"LastProject\"=\"" + project + "\""), std::string::npos) << hive;
}

// A project named on the command line opens into the main window at its size: the session's
// frames keep their stored size through a start and a close (the session used to be restored
// into the window before it was shown, and every frame came back 100 x 30; then the fit into
// the smaller document area was written back as the frames' size).
TEST_F(OswDisplayTest, CommandLineProjectKeepsItsFramesSizes)
{
    const std::string project = WriteProject(folder, "demo.osp");
    testsupport::WriteWholeFile(folder.File("other.c"), "int other;\n");
    const std::string frameText = "Columns=1\r\nRows=1\r\nShowCmd=1\r\nNormalPos.left=10\r\n"
                                  "NormalPos.top=20\r\nNormalPos.right=610\r\n"
                                  "NormalPos.bottom=420\r\n";
    testsupport::WriteWholeFile(
        folder.File("demo.oss"),
        "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n\r\n"
        "[SessionInfo]\r\nFrameCount=2\r\n\r\n[Frame0]\r\n" +
            frameText + "Document=" + folder.File("main.c") + "\r\n\r\n[Frame1]\r\n" + frameText +
            "Document=" + folder.File("other.c") + "\r\n");
    QProcess& osw = StartOsw({QString::fromStdString(project)});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    Screenshot("osw-project-session-frames");
    Exit(osw, window);
    const std::string session = testsupport::ReadWholeFile(folder.File("demo.oss")).value_or("");
    for (const char* frame : {"[Frame0]", "[Frame1]"}) {
        const size_t at = session.find(frame);
        ASSERT_NE(at, std::string::npos) << session;
        const std::string section = session.substr(at, session.find("\r\n\r\n", at) - at);
        auto value = [&](const std::string& key) {
            const size_t line = section.find("\r\n" + key + "=");
            return line == std::string::npos ? -1
                                             : std::atoi(section.c_str() + line + key.size() + 3);
        };
        EXPECT_EQ(value("NormalPos.right") - value("NormalPos.left"), 600) << section;
        EXPECT_EQ(value("NormalPos.bottom") - value("NormalPos.top"), 400) << section;
    }
}

// With document tabs on, a document opened at start-up is a tab filling the document area, as
// every other is: from the command line, from the project's session and from a -ddecmd command
// that no running instance took. It used to be a small framed window over the area's empty
// ground until another tab was chosen: the screenshot counts that ground's grey.
TEST_F(OswDisplayTest, DocumentsOpenedAtStartUpAreTabsWhenTabsAreOn)
{
    SetOption("User Interface", "MDITabs", RegValue::Dword(1));
    const std::string project = WriteProject(folder, "tabs.osp");
    testsupport::WriteWholeFile(
        folder.File("tabs.oss"),
        "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n\r\n"
        "[SessionInfo]\r\nFrameCount=1\r\n\r\n[Frame0]\r\nColumns=1\r\nRows=1\r\nShowCmd=1\r\n"
        "NormalPos.left=0\r\nNormalPos.top=0\r\nNormalPos.right=250\r\nNormalPos.bottom=200\r\n"
        "Document=" +
            folder.File("main.c") + "\r\n");
    const struct {
        const char* name;
        QStringList arguments;
    } starts[] = {
        {"command-line-file", {QString::fromStdString(folder.File("main.c"))}},
        {"session", {QString::fromStdString(project)}},
        {"ddecmd",
         {"-ddecmd", QString::fromStdString("[goto(\"" + folder.File("main.c") + "\",\"1\")]")}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        QProcess& osw = StartOsw(start.arguments);
        const unsigned long window = x.WaitForWindow(OSW_TITLE, 30000);
        ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
        const std::string shot = std::string("osw-tabs-at-start-up-") + start.name;
        Screenshot(shot);
        const std::string file = std::string(OSTRAKINE_SCREENSHOT_DIR) + "/" + shot + ".png";
        const QImage image(QString::fromStdString(file));
        ASSERT_FALSE(image.isNull());
        // The document area's own ground (a mid grey) shows only around a framed window.
        int ground = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int xPos = 0; xPos < image.width(); ++xPos) {
                const QRgb pixel = image.pixel(xPos, y);
                ground += qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) &&
                          qRed(pixel) >= 150 && qRed(pixel) <= 170;
            }
        EXPECT_LT(ground, 10000) << "grey pixels of the document area's ground";
        Exit(osw, window);
        // The session's next start has no project to open.
        SetOption("Session", "LoadLastProject", RegValue::Dword(0));
    }
}
