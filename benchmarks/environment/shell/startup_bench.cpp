// Start-up of osw on a private X server: the time from starting the program to its main window
// being shown, with no project and with a project of 500 items. Each figure is the best and the
// median of several runs.
//
// Usage: startup_bench [runs]   (needs Xvfb and xdotool: scripts/setup.sh)
#include "xvfbsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string WriteProject(const QString& folder, int items)
{
    const std::string path = (folder + "/big.osp").toStdString();
    std::ofstream out(path, std::ios::binary);
    out << "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=1\r\n\r\n"
        << "[ProjectInfo]\r\nItemCount=" << items << "\r\n";
    out << "\r\n[Item1]\r\nType=1\r\nPath=/src\r\nFile=src\r\n";
    QDir(folder).mkpath("src");
    for (int i = 2; i <= items; ++i) {
        const std::string name = "file" + std::to_string(i) + ".c";
        out << "\r\n[Item" << i << "]\r\nType=2\r\nPath=/src/" << name << "\r\nFile=src\\" << name
            << "\r\n";
        std::ofstream((folder + "/src/").toStdString() + name) << "int x" << i << ";\n";
    }
    return path;
}

// Milliseconds from the start of osw to its visible main window; -1 when it did not come.
double TimeToWindow(const CXvfbSession& x, const QProcessEnvironment& env,
                    const QStringList& arguments)
{
    QProcess osw;
    osw.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    osw.start(QStringLiteral(OSTRAKINE_BIN_DIR "/osw"), arguments);
    const unsigned long window = x.WaitForWindow("Ostrakine Development Environment", 30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    osw.kill();
    osw.waitForFinished(5000);
    return window ? ms : -1;
}

void Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty() || times.front() < 0) {
        std::printf("%s: the window did not come up\n", what);
        return;
    }
    std::printf("%s: best %.0f ms, median %.0f ms (%zu runs)\n", what, times.front(),
                times[times.size() / 2], times.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CXvfbSession x;
    if (x.Display().empty()) {
        std::fprintf(stderr, "startup_bench: Xvfb could not be started\n");
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment env = x.Environment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("OSTRAKINE_HKCU", home.path() + "/user.reg");
    env.insert("OSTRAKINE_HKLM", home.path() + "/machine.reg");
    // The kit's mounts, so that start-up asks nothing.
    std::ofstream(home.path().toStdString() + "/machine.reg")
        << "Windows Registry Editor Version 5.00\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2]\r\n"
        << "\"cygdrive prefix\"=\"/cygdrive\"\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/]\r\n"
        << "\"native\"=\"/\"\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk]\r\n"
        << "\"native\"=\"" << home.path().toStdString() << "\"\r\n";
    const std::string project = WriteProject(home.path(), 500);

    // One run first, so that fonts and libraries are in the page cache for all that follow.
    TimeToWindow(x, env, {});
    std::vector<double> empty;
    std::vector<double> withProject;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(TimeToWindow(x, env, {}));
        withProject.push_back(TimeToWindow(x, env, {QString::fromStdString(project)}));
    }
    Report("no project (target 300 ms)", empty);
    Report("500-item project (target 600 ms)", withProject);
    return 0;
}
