// Speed of the Build view: 100,000 make lines appended from a worker thread, as the build's pipe
// reader appends them. Prints how long the user-interface thread was kept from its event loop
// at most (a 5 ms timer measures the gaps between its turns) and when every line was shown.
//
// Usage: outputview_bench [lines]   (QT_QPA_PLATFORM=offscreen without a display)
#include "buildview.h"
#include "outputbar.h"
#include "uistallmeter.h"

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    COutputBar bar;
    bar.resize(900, 300);
    bar.show();
    CBuildView& view = *bar.GetBuildView();
    QApplication::processEvents();

    benchsupport::CUiStallMeter meter;

    std::atomic<bool> finished{false};
    qint64 senderDone = 0;
    meter.Start();
    std::thread worker([&] {
        for (int i = 0; i < lines; ++i) {
            const std::string line = "/home/user/project/src/module" + std::to_string(i % 97) +
                                     ".c:" + std::to_string(i) +
                                     ": warning: unused variable 'counter' [-Wunused-variable]";
            const int index = view.AddLine(line, -1);
            if (i % 10 == 0)
                view.SetItemImage(index, BUILD_IMAGE_WARNING);
        }
        senderDone = meter.Elapsed();
        finished = true;
    });
    const bool shown =
        meter.RunUntil([&] { return finished && view.GetShownLineCount() == lines; }, 120000);
    const qint64 allShown = meter.Elapsed();
    worker.join();
    meter.Stop();
    if (!shown) {
        std::fprintf(stderr, "outputview_bench: lines not shown after 120 s\n");
        return 1;
    }
    const bool lastSelected = view.GetSelectedLine() == lines - 1;
    std::printf("lines: %d\n", lines);
    std::printf("worker done after: %.1f ms\n", senderDone / 1e6);
    std::printf("all lines shown after: %.1f ms (target 2000 ms)\n", allShown / 1e6);
    std::printf("longest user-interface stall: %.1f ms (target 50 ms)\n", meter.LongestGap() / 1e6);
    std::printf("last line selected: %s\n", lastSelected ? "yes" : "no");
    return 0;
}
