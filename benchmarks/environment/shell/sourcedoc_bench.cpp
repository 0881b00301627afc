// Source documents in osw's application object (offscreen, no process start): the editor
// benchmarks' generated 100 MB, 2 M-line C file named on the command line to its first painted
// screen, the save after one keystroke at its end (through File, Save, with the file synced), and
// Ctrl+Tab over 50 document windows (each step until the chosen window is active and painted).
//
// Usage: sourcedoc_bench [folder for the temporary files]
#include "app.h"
#include "bigcsource.h"
#include "childframe.h"
#include "doctemplate.h"
#include "mainframe.h"
#include "mdiframemanager.h"
#include "oswprofile.h"
#include "scriptedpromptservice.h"
#include "textdoc.h"
#include "textedit.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

constexpr UINT CMD_FILE_SAVE = 57603;

// Counts the paint events of one widget.
class PaintCounter : public QObject
{
  public:
    int m_paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }
};

// Notes when a source view first paints its text, wherever in start-up that happens (a large
// file shows its first screen while the rest loads).
class FirstTextPaint : public QObject
{
  public:
    explicit FirstTextPaint(std::chrono::steady_clock::time_point start) : m_start(start) {}
    double m_ms = -1;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_ms < 0 && event->type() == QEvent::Paint && watched->isWidgetType() &&
            dynamic_cast<CTextEdit*>(static_cast<QWidget*>(watched)->parentWidget()) != nullptr)
            m_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             m_start)
                       .count();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::chrono::steady_clock::time_point m_start;
};

void Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(target, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary(argc > 1 ? QString(argv[1]) + "/sourcedoc_bench-XXXXXX"
                                     : QDir::tempPath() + "/sourcedoc_bench-XXXXXX");
    const std::string folder = temporary.path().toStdString();
    const std::string big = folder + "/big.c";
    benchsupport::WriteBigCSource(big);
    // A profile of its own: the kit's mounts, no splash window (it would take the first key).
    setenv("OSTRAKINE_HKCU", (folder + "/user.reg").c_str(), 1);
    setenv("OSTRAKINE_HKLM", (folder + "/machine.reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchsupport::WriteQuietOswProfile(folder, folder);

    // The command line of "osw big.c".
    int qtArgc = 2;
    std::string program = "osw";
    char* qtArgv[] = {program.data(), const_cast<char*>(big.c_str()), nullptr};
    QApplication qt(qtArgc, qtArgv);
    CScriptedPromptService prompts;
    CApp::SetTextDocumentType({[] { return new CTextDoc; }, [] { return new CChildFrame; },
                               [](QWidget* parent) { return new CTextEdit(parent); }});

    // Command line to first painted screen: the application's start-up with the file named,
    // then events until the source view has painted.
    PaintCounter counter;
    CApp app;
    const Clock::time_point start = Clock::now();
    FirstTextPaint firstText(start);
    qt.installEventFilter(&firstText);
    if (!app.InitInstance()) {
        std::fprintf(stderr, "sourcedoc_bench: start-up failed\n");
        return 1;
    }
    const double initMs = Ms(start);
    auto* edit = dynamic_cast<CTextEdit*>(app.GetActiveTextEdit());
    if (edit == nullptr) {
        std::fprintf(stderr, "sourcedoc_bench: big.c did not open\n");
        return 1;
    }
    edit->viewport()->installEventFilter(&counter);
    while (counter.m_paints == 0 && Ms(start) < 60000)
        QApplication::processEvents();
    const double paintMs = Ms(start);
    qt.removeEventFilter(&firstText);
    std::printf("osw big.c (100 MB, %d lines) to first painted screen: %.0f ms "
                "(target 1200 ms) %s\n",
                edit->GetLineCount(), firstText.m_ms,
                firstText.m_ms >= 0 && firstText.m_ms <= 1200 ? "MET" : "MISSED");
    std::printf("  start-up with the whole file loaded %.0f ms, painted again %.0f ms\n", initMs,
                paintMs);

    // One keystroke at the end, then File, Save.
    Key(edit, QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    Key(edit, QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(edit, &typed);
    QApplication::processEvents();
    CMainFrame* frame = app.GetMainFrame();
    const Clock::time_point saveStart = Clock::now();
    ExecuteCommand(*frame, CMD_FILE_SAVE);
    const double saveMs = Ms(saveStart);
    const bool saved = !edit->GetDocument()->IsModified();
    std::printf("save after one keystroke (write, fsync, rename): %.0f ms%s (target 2000 ms)\n",
                saveMs, saved ? "" : " - NOT SAVED");

    // Ctrl+Tab over 50 windows.
    app.CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    for (int i = 0; i < 50; ++i) {
        const std::string path = folder + "/w" + std::to_string(i) + ".c";
        std::ofstream(path) << "int w" << i << ";\n";
        app.OpenDocumentAtLine(path, false, -1, false);
    }
    QApplication::processEvents();
    std::vector<double> steps;
    int unchanged = 0;
    const int frames = static_cast<int>(app.GetFrameManager()->GetOrder().size());
    for (int round = 0; round < 4; ++round) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        Key(focus, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        for (int i = 0; i < 49; ++i) {
            CMDIChildWnd* before = frame->MDIGetActive();
            const Clock::time_point step = Clock::now();
            focus = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
            Key(focus, QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
            Key(focus, QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
            QApplication::processEvents();
            steps.push_back(Ms(step));
            if (frame->MDIGetActive() == before)
                ++unchanged;
        }
        focus = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        Key(focus, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::processEvents();
    }
    std::sort(steps.begin(), steps.end());
    std::printf("Ctrl+Tab over %d windows: median %.2f ms, worst %.2f ms of %zu steps "
                "(target 50 ms)%s\n",
                frames, steps[steps.size() / 2], steps.back(), steps.size(),
                unchanged > 0 ? " - SOME STEPS DID NOT SWITCH" : "");

    app.CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete frame;
    app.ExitInstance();
    return 0;
}
