// Start-up of osw on a private X server, timed from X events and osw's own marks: from starting
// the program to its main window being mapped (a MapNotify seen on the root window) and painted,
// to the first painted text of a file named on the command line, and to start-up done; and the
// close (the window manager's delete message to the process's end). Cases: a bare Qt main window
// (the baseline), osw with no project (its first start, and a later one with the settings it
// stored when it last closed), with the editor benchmarks' 100 MB source file, with a project of
// 500 items and 10 open frames, with a session of 500 frames, with a project item of a 10 MB path
// and with a 10 MB value in the user's settings. The cases run interleaved, and each figure is the
// best of the runs.
//
// Usage: startup_bench [runs [case]]   (needs Xvfb: scripts/setup.sh; case: a part of the names of
// the cases to run, e.g. "500 frames", or several parts separated by "|", e.g.
// "no project|100 MB")
#include "bigcsource.h"
#include "oswprofile.h"
#include "xvfbsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace
{

constexpr const char* OSW_TITLE = "Ostrakine Development Environment";
constexpr const char* BARE_TITLE = "Bare Qt main window";
constexpr int kDeadlineMs = 60000;

// Watches the root window of the display for top-level windows being mapped.
class MapWatcher
{
  public:
    explicit MapWatcher(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (m_display == nullptr)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_delete = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSync(m_display, False);
    }
    ~MapWatcher()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    bool IsOpen() const { return m_display != nullptr; }

    // Drops what came before a run.
    void Drain()
    {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // Waits at most waitMs for events; the window whose name holds title once it was mapped,
    // else 0.
    Window Poll(const std::string& title, int waitMs)
    {
        if (XPending(m_display) == 0) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, waitMs);
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                Name(event.xmap.window).find(title) != std::string::npos)
                return event.xmap.window;
        }
        return 0;
    }

    // Asks the window to close as a window manager does.
    void Close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_delete);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

  private:
    std::string Name(Window window)
    {
        std::string name;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, m_netName, 0, 1024, False, m_utf8, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr) {
            name.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        if (name.empty()) {
            char* fetched = nullptr;
            if (XFetchName(m_display, window, &fetched) && fetched != nullptr) {
                name = fetched;
                XFree(fetched);
            }
        }
        return name;
    }

    Display* m_display;
    Atom m_netName = None;
    Atom m_utf8 = None;
    Atom m_protocols = None;
    Atom m_delete = None;
};

// Milliseconds of one run; -1 for what did not come.
struct Run {
    double map = -1;
    double windowPaint = -1;
    double textPaint = -1;
    double started = -1;
    double close = -1;
};

struct Case {
    std::string name;
    QString program;
    QStringList arguments;
    std::string title;
    bool text = false;                     // waits for the first painted text
    bool close = false;                    // closes the window and times the close
    std::function<void()> prepare = [] {}; // the settings the run starts with
};

Run RunOnce(MapWatcher& watcher, const QProcessEnvironment& env, const Case& c)
{
    c.prepare();
    watcher.Drain();
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(c.program, c.arguments);
    Window window = 0;
    QByteArray pending;
    const bool osw = c.title == OSW_TITLE;
    auto done = [&] {
        return run.map >= 0 && run.windowPaint >= 0 && (!c.text || run.textPaint >= 0) &&
               (!osw || run.started >= 0);
    };
    while (!done() && clock.elapsed() < kDeadlineMs && process.state() != QProcess::NotRunning) {
        if (window == 0) {
            window = watcher.Poll(c.title, 1);
            if (window != 0)
                run.map = clock.nsecsElapsed() / 1e6;
        }
        process.waitForReadyRead(window == 0 ? 0 : 2);
        pending += process.readAllStandardError();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            const double now = clock.nsecsElapsed() / 1e6;
            if (line == "osw-marker: window painted")
                run.windowPaint = now;
            else if (line == "osw-marker: text painted")
                run.textPaint = now;
            else if (line == "osw-marker: started")
                run.started = now;
        }
    }
    if (c.close && done()) {
        QElapsedTimer closing;
        closing.start();
        watcher.Close(window);
        if (process.waitForFinished(kDeadlineMs))
            run.close = closing.nsecsElapsed() / 1e6;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

double Best(const std::vector<Run>& runs, double Run::*field)
{
    double best = -1;
    for (const Run& run : runs)
        if (run.*field >= 0 && (best < 0 || run.*field < best))
            best = run.*field;
    return best;
}

void PrintFigure(const char* what, double ms, double targetMs)
{
    if (ms < 0) {
        std::printf("  %-44s did not come - MISSED\n", what);
        return;
    }
    if (targetMs > 0)
        std::printf("  %-44s %6.0f ms (target %.0f ms) %s\n", what, ms, targetMs,
                    ms <= targetMs ? "MET" : "MISSED");
    else
        std::printf("  %-44s %6.0f ms\n", what, ms);
}

void PrintRatio(const char* what, double ms, double baseMs, double limit)
{
    if (ms < 0 || baseMs <= 0) {
        std::printf("%s: no figure - MISSED\n", what);
        return;
    }
    const double ratio = ms / baseMs;
    std::printf("%s: %.0f ms / %.0f ms = %.2f (target %.2f) %s\n", what, ms, baseMs, ratio, limit,
                ratio <= limit ? "MET" : "MISSED");
}

void WriteProject(const QString& folder, const std::string& name, int items, int frames)
{
    const std::string base = (folder + "/").toStdString() + name;
    std::ofstream out(base + ".osp", std::ios::binary);
    out << "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=1\r\n\r\n"
        << "[ProjectInfo]\r\nItemCount=" << items << "\r\n";
    out << "\r\n[Item1]\r\nType=1\r\nPath=/src\r\nFile=src\r\n";
    QDir(folder).mkpath("src");
    for (int i = 2; i <= items; ++i) {
        const std::string file = "file" + std::to_string(i) + ".c";
        out << "\r\n[Item" << i << "]\r\nType=2\r\nPath=/src/" << file << "\r\nFile=src\\" << file
            << "\r\n";
        std::ofstream((folder + "/src/").toStdString() + file) << "int x" << i << ";\n";
    }
    // The session beside it: document windows of the project's files, every other one split.
    std::ofstream session(base + ".oss", std::ios::binary);
    session << "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n\r\n"
            << "[SessionInfo]\r\nFrameCount=" << frames << "\r\n";
    for (int f = 0; f < frames; ++f) {
        const std::string frame = "Frame" + std::to_string(f);
        session << "\r\n[" << frame << "]\r\nColumns=1\r\nRows=" << (f % 2 ? 2 : 1)
                << "\r\nShowCmd=1\r\nNormalPos.left=" << 20 * (f % 10)
                << "\r\nNormalPos.top=" << 20 * (f % 10)
                << "\r\nNormalPos.right=" << 20 * (f % 10) + 500
                << "\r\nNormalPos.bottom=" << 20 * (f % 10) + 350
                << "\r\nDocument=" << (folder + "/src/file").toStdString() << f % (items - 1) + 2
                << ".c\r\n\r\n[" << frame << "_Row0]\r\ncyCur=150\r\ncyMin=10\r\n";
    }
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
    MapWatcher watcher(x.Display());
    if (!watcher.IsOpen()) {
        std::fprintf(stderr, "startup_bench: cannot watch the display\n");
        return 1;
    }
    QTemporaryDir home;
    const QString h = home.path();
    const std::string folder = h.toStdString();
    QProcessEnvironment env = x.Environment();
    env.insert("HOME", h);
    env.insert("XDG_RUNTIME_DIR", h);
    env.insert("XDG_CONFIG_HOME", h + "/config");
    env.insert("OSTRAKINE_HKCU", h + "/user.reg");
    env.insert("OSTRAKINE_HKLM", h + "/machine.reg");
    env.insert("OSTRAKINE_MARKERS", "1");

    // Every run starts from the same settings: the kit's mounts, and neither the splash window
    // nor the tip of the day (the figure is the main window's).
    auto quiet = [folder] { benchsupport::WriteQuietOswProfile(folder, folder); };
    // A later start: the settings as osw stored them when the first start closed (the window's
    // place and its bars), taken once below.
    const std::string lastClose = folder + "/last-close.reg";
    auto later = [folder, lastClose] {
        std::filesystem::copy_file(lastClose, folder + "/user.reg",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    WriteProject(h, "big", 500, 10);
    WriteProject(h, "frames", 20, 500);
    // One project item whose path is 10 MB long.
    {
        std::ofstream out(folder + "/longpath.osp", std::ios::binary);
        out << "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=1\r\n\r\n"
            << "[ProjectInfo]\r\nItemCount=1\r\n\r\n[Item1]\r\nType=2\r\nPath=/"
            << std::string(10 << 20, 'a') << "\r\nFile=main.c\r\n";
    }
    const std::string longValue(10 << 20, 'b');
    auto bigValue = [folder, longValue] {
        benchsupport::WriteQuietOswProfile(folder, folder);
        std::ofstream(folder + "/user.reg", std::ios::app)
            << "[HKEY_CURRENT_USER\\Software\\Pellwick\\Ostrakine Development Environment"
               "\\Recent File List]\r\n\"File1\"=\"/"
            << longValue << "\"\r\n\r\n";
    };
    const std::string big = folder + "/big.c";
    benchsupport::WriteBigCSource(big);

    const QString osw = QStringLiteral(OSTRAKINE_BIN_DIR "/osw");
    const QString bare = QStringLiteral(OSTRAKINE_BENCH_DIR "/bareqtwindow");
    std::vector<Case> cases = {
        {"bare Qt main window", bare, {}, BARE_TITLE},
        {"osw, no project", osw, {}, OSW_TITLE, false, true, quiet},
        {"osw, no project, a later start", osw, {}, OSW_TITLE, false, true, later},
        {"osw big.c (100 MB, 2 M lines)",
         osw,
         {QString::fromStdString(big)},
         OSW_TITLE,
         true,
         false,
         quiet},
        {"osw, 500-item project, 10 open frames",
         osw,
         {h + "/big.osp"},
         OSW_TITLE,
         false,
         true,
         quiet},
        {"osw, session of 500 frames", osw, {h + "/frames.osp"}, OSW_TITLE, false, true, quiet},
        {"osw, project item with a 10 MB path",
         osw,
         {h + "/longpath.osp"},
         OSW_TITLE,
         false,
         true,
         quiet},
        {"osw, 10 MB value in the user's settings", osw, {}, OSW_TITLE, false, true, bigValue},
    };
    if (argc > 2) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split('|');
        std::erase_if(cases, [&parts](const Case& c) {
            return std::none_of(parts.begin(), parts.end(), [&c](const QString& part) {
                return c.name.find(part.toStdString()) != std::string::npos;
            });
        });
        if (cases.empty()) {
            std::fprintf(stderr, "startup_bench: no case named like \"%s\"\n", argv[2]);
            return 1;
        }
    }
    // What a first start stores when it closes, for the later starts.
    if (std::any_of(cases.begin(), cases.end(),
                    [](const Case& c) { return c.name == "osw, no project, a later start"; })) {
        const Case firstStart = {"first start", osw, {}, OSW_TITLE, false, true, quiet};
        const Run stored = RunOnce(watcher, env, firstStart);
        std::error_code copied;
        std::filesystem::copy_file(folder + "/user.reg", lastClose,
                                   std::filesystem::copy_options::overwrite_existing, copied);
        if (stored.close < 0 || copied) {
            std::fprintf(stderr, "startup_bench: the first start did not close and store its "
                                 "settings\n");
            return 1;
        }
    }
    // One round first, so that fonts and libraries are in the page cache for all that follow.
    for (const Case& c : cases)
        RunOnce(watcher, env, c);
    std::map<std::string, std::vector<Run>> results;
    for (int i = 0; i < runs; ++i)
        for (const Case& c : cases)
            results[c.name].push_back(RunOnce(watcher, env, c));

    std::printf("startup_bench: best of %d interleaved runs (milliseconds from the start)\n", runs);
    for (const Case& c : cases) {
        const std::vector<Run>& r = results[c.name];
        std::printf("%s\n", c.name.c_str());
        const bool frames = c.name == "osw, session of 500 frames";
        PrintFigure("main window mapped", Best(r, &Run::map), 0);
        PrintFigure("main window painted", Best(r, &Run::windowPaint),
                    c.name.rfind("osw, no project", 0) == 0 ? 300 : 0);
        if (c.text)
            PrintFigure("first screen of the file painted", Best(r, &Run::textPaint), 1200);
        if (c.title == OSW_TITLE)
            PrintFigure("start-up done", Best(r, &Run::started), frames ? 2000 : 0);
        if (c.close)
            PrintFigure("close", Best(r, &Run::close), 1000);
    }
    // Each ratio needs its two cases.
    if (results.count("bare Qt main window") != 0 &&
        results.count("osw, no project, a later start") != 0) {
        const std::vector<Run>& bare = results["bare Qt main window"];
        const std::vector<Run>& later = results["osw, no project, a later start"];
        PrintRatio("osw without a project, a later start, against a bare Qt main window, mapped",
                   Best(later, &Run::map), Best(bare, &Run::map), 1.5);
        PrintRatio("osw without a project, a later start, against a bare Qt main window, painted",
                   Best(later, &Run::windowPaint), Best(bare, &Run::windowPaint), 1.5);
    }
    if (results.count("osw, no project") == 0)
        return 0;
    const std::vector<Run>& empty = results["osw, no project"];
    if (results.count("bare Qt main window") != 0) {
        const std::vector<Run>& bare = results["bare Qt main window"];
        PrintRatio("osw without a project, first start, against a bare Qt main window, mapped",
                   Best(empty, &Run::map), Best(bare, &Run::map), 1.5);
        PrintRatio("osw without a project, first start, against a bare Qt main window, painted",
                   Best(empty, &Run::windowPaint), Best(bare, &Run::windowPaint), 1.5);
    }
    if (results.count("osw big.c (100 MB, 2 M lines)") != 0)
        PrintRatio("osw big.c first text painted against osw without a project painted",
                   Best(results["osw big.c (100 MB, 2 M lines)"], &Run::textPaint),
                   Best(empty, &Run::windowPaint), 1.5);
    return 0;
}
