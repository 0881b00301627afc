// The fixture of the tests that run osw on a private X server.
#include "oswondisplay.h"

#include <QElapsedTimer>
#include <QThread>
#include <iostream>
#include <signal.h>

void OswOnDisplay::SetUp()
{
    if (x.Display().empty())
        GTEST_SKIP() << "no Xvfb on this machine (scripts/setup.sh installs it)";
    // The kit is installed: start-up asks nothing.
    testsupport::WriteWholeFile(
        registry.MachineHive(),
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

void OswOnDisplay::TearDown()
{
    if (!HasFailure())
        return;
    // What each osw of a failed test was doing: how it ended, what it wrote, and the stacks of
    // one still running (where a debugger is at hand).
    for (auto& p : processes) {
        std::cerr << "osw " << p->arguments().join(' ').toStdString() << ": ";
        // One that ended is seen to have ended only when it is waited for.
        p->waitForFinished(1000);
        if (p->state() == QProcess::NotRunning) {
            std::cerr << "ended, "
                      << (p->exitStatus() == QProcess::NormalExit ? "code " : "signal ")
                      << p->exitCode() << "\n";
        } else {
            std::cerr << "running as " << p->processId() << "\n";
            QProcess gdb;
            gdb.start("gdb", {"-p", QString::number(p->processId()), "-batch", "-ex",
                              "thread apply all bt"});
            if (gdb.waitForFinished(60000))
                std::cerr << gdb.readAllStandardOutput().toStdString()
                          << gdb.readAllStandardError().toStdString();
            else
                gdb.kill();
        }
        std::cerr << p->readAllStandardError().toStdString() << "\n";
    }
}

OswOnDisplay::~OswOnDisplay()
{
    for (auto& p : processes)
        if (p->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished(5000);
        }
}

void OswOnDisplay::SetOption(const std::string& section, const char* name, const RegValue& value)
{
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser,
                                   std::string("Software\\Pellwick\\") + OSW_TITLE + "\\" + section,
                                   name, value));
}

QProcess& OswOnDisplay::StartOsw(const QStringList& arguments)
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

std::vector<unsigned long> OswOnDisplay::VisibleWindows(const QStringList& criteria) const
{
    const std::string found = x.XdoTool(QStringList{"search", "--onlyvisible"} + criteria);
    std::vector<unsigned long> ids;
    size_t start = 0;
    while (start < found.size()) {
        const size_t end = found.find('\n', start);
        const std::string id = found.substr(start, end - start);
        if (!id.empty())
            ids.push_back(std::stoul(id));
        start = end == std::string::npos ? found.size() : end + 1;
    }
    return ids;
}

bool OswOnDisplay::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}
