// Speed of Find in Files into a visible Find view: a tree whose files hold 500,000 matching lines
// searched through the output document, as the Find in Files command starts it. Prints when the
// search ended, when every hit line was shown, and how long the user-interface thread was kept
// from its event loop at most (a 5 ms timer measures the gaps between its turns).
//
// Usage: findview_bench [hit lines] [folder for the tree]   (QT_QPA_PLATFORM=offscreen without
// a display)
#include "filegrep.h"
#include "grepview.h"
#include "outputbar.h"
#include "outputdoc.h"
#include "uistallmeter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

constexpr int FILES = 50;

// FILES files of C-like lines; every line holds the word searched for.
bool WriteTree(const std::string& folder, int hits)
{
    const int perFile = (hits + FILES - 1) / FILES;
    int written = 0;
    for (int file = 0; file < FILES && written < hits; ++file) {
        std::ofstream out(folder + "/module" + std::to_string(file) + ".c");
        for (int line = 0; line < perFile && written < hits; ++line, ++written)
            out << "    counter = counter + " << line << "; /* tally the samples */\n";
        if (!out)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int hits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    QTemporaryDir temporary(argc > 2 ? QString(argv[2]) + "/findview_bench-XXXXXX"
                                     : QDir::tempPath() + "/findview_bench-XXXXXX");
    const std::string folder = temporary.path().toStdString();
    if (!temporary.isValid() || !WriteTree(folder, hits)) {
        std::fprintf(stderr, "findview_bench: cannot write the tree\n");
        return 1;
    }

    COutputBar bar;
    bar.resize(900, 300);
    bar.show();
    bar.SetActiveTab(1);
    COutputDoc& doc = *bar.GetDocument();
    CGrepView& view = *bar.GetGrepView(0);
    QApplication::processEvents();
    // The lines announcing the search and its end stand around the hits.
    const int expected = hits + 2;

    benchsupport::CUiStallMeter meter;
    qint64 searchDone = -1;
    QObject::connect(&doc, &COutputDoc::SearchFinished, [&] { searchDone = meter.Elapsed(); });

    meter.Start();
    if (!doc.StartSearch(0, "counter", "*.c", folder, CFileGrep::kThread)) {
        std::fprintf(stderr, "findview_bench: the search did not start\n");
        return 1;
    }
    if (!meter.RunUntil([&] { return searchDone >= 0 && view.GetShownLineCount() == expected; },
                        120000)) {
        std::fprintf(stderr, "findview_bench: hits not shown after 120 s\n");
        return 1;
    }
    const qint64 allShown = meter.Elapsed();
    meter.Stop();
    const bool visible = view.isVisible();
    std::printf("hit lines: %d in %d files\n", hits, FILES);
    std::printf("search ended after: %.1f ms\n", searchDone / 1e6);
    std::printf("all hit lines shown after: %.1f ms (target 1500 ms)\n", allShown / 1e6);
    std::printf("longest user-interface stall: %.1f ms\n", meter.LongestGap() / 1e6);
    std::printf("Find view visible: %s; last line: %s\n", visible ? "yes" : "no",
                view.GetLineText(expected - 1).c_str());
    return 0;
}
