// Start-up of osw on a private X server: the time from starting the program to its main window
// being shown, with no project, with a project of 500 items whose session reopens 10 document
// windows (five of them split), and with the editor benchmarks' 100 MB source file named on the
// command line. Each figure is the best and the median of several runs.
//
// Usage: startup_bench [runs]   (needs Xvfb and xdotool: scripts/setup.sh)
#include "bigcsource.h"
#include "oswprofile.h"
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

namespace
{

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
    // The session beside it: 10 document windows of the project's files, every other one split.
    std::ofstream session((folder + "/big.oss").toStdString(), std::ios::binary);
    session << "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n\r\n"
            << "[SessionInfo]\r\nFrameCount=10\r\n";
    for (int f = 0; f < 10; ++f) {
        const std::string frame = "Frame" + std::to_string(f);
        session << "\r\n[" << frame << "]\r\nColumns=1\r\nRows=" << (f % 2 ? 2 : 1)
                << "\r\nShowCmd=1\r\nNormalPos.left=" << 20 * f << "\r\nNormalPos.top=" << 20 * f
                << "\r\nNormalPos.right=" << 20 * f + 500 << "\r\nNormalPos.bottom=" << 20 * f + 350
                << "\r\nDocument=" << (folder + "/src/file").toStdString() << f + 2 << ".c\r\n\r\n["
                << frame << "_Row0]\r\ncyCur=150\r\ncyMin=10\r\n";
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
    // The kit's mounts, and neither the splash window nor the tip of the day: the figure is the
    // main window's.
    benchsupport::WriteQuietOswProfile(home.path().toStdString(), home.path().toStdString());
    const std::string project = WriteProject(home.path(), 500);

    // One run first, so that fonts and libraries are in the page cache for all that follow.
    TimeToWindow(x, env, {});
    const std::string big = home.path().toStdString() + "/big.c";
    benchsupport::WriteBigCSource(big);
    std::vector<double> empty;
    std::vector<double> withProject;
    std::vector<double> bigFile;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(TimeToWindow(x, env, {}));
        withProject.push_back(TimeToWindow(x, env, {QString::fromStdString(project)}));
        bigFile.push_back(TimeToWindow(x, env, {QString::fromStdString(big)}));
    }
    Report("no project (target 300 ms)", empty);
    Report("500-item project with 10 open frames (target 600 ms)", withProject);
    Report("osw big.c, 100 MB, 2 M lines (target 1200 ms to the first painted screen)", bigFile);
    return 0;
}
