// Expands a folder of 10,000 entries (9,500 files of mixed extensions, 500 folders) in the
// Explorer tab, offscreen; prints the best of five expansions.
// Usage: explorer_bench [folder for the temporary files]
#include "explorerview.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller has already set; the call comes before
    // QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    // The process id gives each running instance its own tree, so the removal at the end does not
    // take another run's files.
    const fs::path root = base / ("explorer_bench." + std::to_string(getpid()));
    const fs::path big = root / "big";
    fs::create_directories(big);
    const char* extensions[] = {".c", ".h", ".asm", ".mak", ".txt"};
    for (int i = 0; i < 10000; ++i) {
        // Multiples of 20 become folders, 500 in all; the rest are files, so 20 gives folder20 and
        // 21 gives file21.h (21 % 5 = 1).
        if (i % 20 == 0)
            fs::create_directory(big / ("folder" + std::to_string(i)));
        else
            std::ofstream(big / ("file" + std::to_string(i) + extensions[i % 5])) << "x";
    }
    CExplorerView tree;
    tree.SetRoots(root.string(), "/");
    tree.SetFilters("*.*");
    tree.SetFlags(0, SHELLTREE_FILES | SHELLTREE_REREAD);
    tree.show();
    double best = 1e12;
    int shown = 0;
    for (int run = 0; run < 5; ++run) {
        QTreeWidgetItem* node = tree.topLevelItem(0)->child(0);
        // Collapsed before the clock starts, since expanding an item that is already open would do
        // nothing and time nothing.
        node->setExpanded(false);
        const auto start = std::chrono::steady_clock::now();
        node->setExpanded(true);
        // Inside the timed span, so layout and painting queued by the expansion count too.
        QApplication::processEvents();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
        shown = node->childCount();
    }
    std::error_code error;
    fs::remove_all(root, error);
    std::printf("explorer: expand a folder of %d entries %.1f ms (best of 5; target 300 ms)\n",
                shown, best);
    // The exit code depends on the last run's entry count alone; a missed time target still
    // returns 0.
    return shown == 10000 ? 0 : 1;
}
