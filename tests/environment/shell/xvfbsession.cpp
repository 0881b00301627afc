// A private X server for tests and benchmarks.
#include "xvfbsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

CXvfbSession::CXvfbSession() : m_server(std::make_unique<QProcess>())
{
    // Xvfb picks a free display itself and writes its number into the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setChildProcessModifier([fds] {
        ::close(fds[0]);
        ::dup2(fds[1], 3);
    });
    // Without -noreset the server starts over whenever its last client leaves, and a program
    // that connects in that moment (after one xdotool call, before the next) is refused.
    m_server->start("Xvfb", {"-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"});
    ::close(fds[1]);
    if (!m_server->waitForStarted(5000)) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    char c;
    // Xvfb writes the number once it accepts clients; a server that fails closes the pipe.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.empty())
        m_display = ":" + number;
}

CXvfbSession::~CXvfbSession()
{
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}

QProcessEnvironment CXvfbSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(m_display));
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

std::string CXvfbSession::XdoTool(const QStringList& arguments, int timeoutMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput().toStdString();
}

unsigned long CXvfbSession::WaitForWindow(const std::string& name, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        const std::string found =
            XdoTool({"search", "--onlyvisible", "--name", QString::fromStdString(name)});
        if (!found.empty())
            return std::stoul(found);
        QThread::msleep(2);
    } while (clock.elapsed() < timeoutMs);
    return 0;
}

bool CXvfbSession::Screenshot(const std::string& grabber, const std::string& file) const
{
    QDir().mkpath(QString::fromStdString(file).section('/', 0, -2));
    QProcess grab;
    QProcessEnvironment env = Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    grab.setProcessEnvironment(env);
    grab.start(QString::fromStdString(grabber), {QString::fromStdString(file)});
    if (!grab.waitForFinished(20000)) {
        grab.kill();
        grab.waitForFinished(1000);
        return false;
    }
    return grab.exitStatus() == QProcess::NormalExit && grab.exitCode() == 0;
}
