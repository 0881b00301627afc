// Shows a project of 10,000 items (files in folders of 20) in the project tree, offscreen: the
// item map filled as opening fills it, then the tree built and sorted; prints the best of five
// runs.
#include "ostrakineproject.h"
#include "projectview.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    // Set before QApplication is built, which reads it; the final 0 keeps a platform the caller
    // has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    constexpr int kItems = 10000;
    double best = 1e12;
    for (int run = 0; run < 5; ++run) {
        COstrakineProject project;
        project.SetPathName("/tmp/bench/prj/bench.osp");
        CProjectView view;
        project.AddView(&view);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kItems; ++i) {
            const bool folder = i % 21 == 0;
            const std::string dir = "/dir" + std::to_string(i / 21);
            // The number in the tree path falls as i rises (i = 1 gives /dir0/file9999.c, i = 2
            // gives /dir0/file9998.c), so a folder's files arrive in descending order and the sort
            // has work to do.
            project.GetItemMap().Add(std::make_unique<CProjectItem>(
                folder ? CProjectItem::Folder : CProjectItem::File,
                folder ? dir : dir + "/file" + std::to_string(kItems - i) + ".c",
                folder ? std::string() : "..\\file" + std::to_string(i) + ".c"));
        }
        project.GetItemMap().Add(
            std::make_unique<CProjectItem>(CProjectItem::Root, "/", project.GetPathName()));
        view.RebuildTree();
        view.show();
        QApplication::processEvents();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
        // One folder per 21 items, rounded up: (10000 + 20) / 21 = 477. The check comes after the
        // time is taken, so it adds nothing to it.
        if (view.GetRootNode()->childCount() != (kItems + 20) / 21) {
            std::fprintf(stderr, "wrong tree: %d folders\n", view.GetRootNode()->childCount());
            return 1;
        }
        // The view is declared after the project and so destroyed first; it is taken off the
        // project while both still exist.
        project.RemoveView(&view);
    }
    std::printf("project tree of %d items: fill and show %.1f ms (best of 5; target 500 ms)\n",
                kItems, best);
    return 0;
}
