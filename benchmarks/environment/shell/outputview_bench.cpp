// Speed of the Build view: 100,000 make lines appended from a worker thread, as the build's pipe
// reader appends them. Prints how long the user-interface thread was kept from its event loop
// at most (a 5 ms timer measures the gaps between its turns) and when every line was shown.
//
// Usage: outputview_bench [lines]   (QT_QPA_PLATFORM=offscreen without a display)
#include "buildview.h"
#include "outputbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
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

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    std::atomic<bool> finished{false};
    qint64 senderDone = 0;
    clock.start();
    ticker.start(5);
    std::thread worker([&] {
        for (int i = 0; i < lines; ++i) {
            const std::string line = "/home/user/project/src/module" + std::to_string(i % 97) +
                                     ".c:" + std::to_string(i) +
                                     ": warning: unused variable 'counter' [-Wunused-variable]";
            const int index = view.AddLine(line, -1);
            if (i % 10 == 0)
                view.SetItemImage(index, BUILD_IMAGE_WARNING);
        }
        senderDone = clock.nsecsElapsed();
        finished = true;
    });
    qint64 allShown = 0;
    while (true) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (finished && view.GetShownLineCount() == lines) {
            allShown = clock.nsecsElapsed();
            break;
        }
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "outputview_bench: lines not shown after 120 s\n");
            worker.join();
            return 1;
        }
    }
    worker.join();
    ticker.stop();
    const bool lastSelected = view.GetSelectedLine() == lines - 1;
    std::printf("lines: %d\n", lines);
    std::printf("worker done after: %.1f ms\n", senderDone / 1e6);
    std::printf("all lines shown after: %.1f ms (target 2000 ms)\n", allShown / 1e6);
    std::printf("longest user-interface stall: %.1f ms (target 50 ms)\n", longestGap / 1e6);
    std::printf("last line selected: %s\n", lastSelected ? "yes" : "no");
    return 0;
}
