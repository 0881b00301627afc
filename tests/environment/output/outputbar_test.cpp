// The output bar and its views: lines from worker threads, the selection that follows the end,
// the hints between views, double clicks and the build filter writing into the Build view.
#include "buildoutputfilter.h"
#include "buildtestsupport.h"
#include "buildview.h"
#include "grepview.h"
#include "logfont.h"
#include "options.h"
#include "outputbartest.h"
#include "outputdoc.h"
#include "threadpriority.h"
#include "waitcodes.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace
{

// Waits until the view shows the lines it was given.
bool Shown(COutputView& view)
{
    // The two counts differ while added lines still wait to be shown. Reading the selection or a
    // row's rectangle before they agree would test an older state. The result is false when the
    // time runs out, so callers assert it.
    return WaitFor([&] { return view.GetShownLineCount() == view.GetLineCount(); });
}

} // namespace

TEST_F(OutputBarTest, BarHoldsThreeViewsOnTabsWithTheDocument)
{
    QTabWidget* tabs = bar.GetTabWnd();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Build");
    EXPECT_EQ(tabs->tabText(1), "Find 1");
    EXPECT_EQ(tabs->tabText(2), "Find 2");
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    EXPECT_EQ(bar.objectName(), "32785");
    EXPECT_EQ(bar.windowTitle(), "Output");
    // Panes count the Find views alone, from 0, while tabs also count Build: pane 0 is tab 1 and
    // pane 1 is tab 2.
    EXPECT_EQ(bar.GetGrepView(0)->m_pane, 0);
    EXPECT_EQ(bar.GetGrepView(1)->m_pane, 1);
    COutputDoc* doc = bar.GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetBuildView(), bar.GetBuildView());
    EXPECT_EQ(doc->GetGrepView(1), bar.GetGrepView(1));
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ(bar.GetView(tab)->GetDocument(), doc);
    // A second creation keeps the views.
    CBuildView* build = bar.GetBuildView();
    bar.CreateViews();
    EXPECT_EQ(bar.GetBuildView(), build);
    EXPECT_EQ(tabs->count(), 3);
}

TEST_F(OutputBarTest, SelectionFollowsTheEndUntilTheUserMovesIt)
{
    COutputView& view = *bar.GetBuildView();
    // The first line of an empty view becomes selected by itself. Being the last line too, it
    // starts the following that the next steps rely on.
    view.AddLine("first");
    ASSERT_TRUE(Shown(view));
    EXPECT_EQ(view.GetSelectedLine(), 0);

    view.AddLine("second");
    view.AddLine("third");
    ASSERT_TRUE(Shown(view));
    EXPECT_EQ(view.GetSelectedLine(), 2);

    // Three lines are there already, so 200 more make 203 and the last index is 202.
    for (int i = 0; i < 200; ++i)
        view.AddLine("more " + std::to_string(i));
    ASSERT_TRUE(Shown(view));
    EXPECT_EQ(view.GetSelectedLine(), 202);
    // The followed end is in view.
    const QRect last = view.visualRect(view.model()->index(202, 0));
    EXPECT_TRUE(view.viewport()->rect().intersects(last));

    // The user clicks an earlier line: new lines leave the selection there.
    view.scrollToTop();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.visualRect(view.model()->index(1, 0)).center());
    ASSERT_EQ(view.GetSelectedLine(), 1);
    view.AddLine("after the click");
    ASSERT_TRUE(Shown(view));
    EXPECT_EQ(view.GetSelectedLine(), 1);
    EXPECT_EQ(view.GetLineCount(), 204);

    // Clear, then one line: that line is selected.
    view.SendOutputMessage(UM_OUTPUT_CLEAR);
    EXPECT_EQ(view.GetLineCount(), 0);
    view.SendOutputMessage(UM_OUTPUT_ADDLINE, "alone");
    ASSERT_TRUE(Shown(view));
    EXPECT_EQ(view.GetLineCount(), 1);
    EXPECT_EQ(view.GetSelectedLine(), 0);
    EXPECT_EQ(view.GetLineText(0), "alone");
}

TEST_F(OutputBarTest, TabsBecomeTwoBlanks)
{
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"a\tb", "a  b"},
        {"\t\tx\t", "    x  "},
        {"no tab", "no tab"},
        {"", ""},
    };
    COutputView& view = *bar.GetGrepView(0);
    for (const Case& c : cases) {
        // The view is not cleared between cases, so the index returned, not the case's position,
        // says which line to read. Each tab gives exactly two blanks wherever it stands: two tabs,
        // "x" and a tab become four blanks, "x" and two blanks.
        const int index = view.AddLine(c.line);
        // Shows the line at once; the model is read right after, without waiting.
        view.FlushPending();
        EXPECT_EQ(view.GetLineText(index), c.shown) << c.line;
        EXPECT_EQ(view.model()->index(index, 0).data().toString().toStdString(), c.shown);
    }
}

TEST_F(OutputBarTest, WorkerThreadsAppendInOrderAndSetImages)
{
    CBuildView& view = *bar.GetBuildView();
    constexpr int PER_THREAD = 1500;
    struct Sent {
        int index;
        std::string text;
        int image;
    };
    // Each worker writes only its own list, and this thread reads them after the joins, so they
    // need no lock.
    std::vector<Sent> sent[2];
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    // The thread number is captured by value because the loop changes it while the workers run;
    // everything else is shared by reference.
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                const std::string text =
                    "thread " + std::to_string(t) + " line " + std::to_string(i);
                // Starts without an image. Since i % 4 is 0 for every fourth line, those keep -1,
                // while the rest get 1 to 3 through a second call that must find the right line by
                // its index.
                const int index = view.AddLine(text, -1);
                // As the build's receiver does: the image follows once the line is classified.
                const int image = i % 4;
                if (image != 0)
                    view.SetItemImage(index, image);
                sent[t].push_back({index, text, image != 0 ? image : -1});
            }
            ++finished;
        });
    // Waits with events running instead of joining straight away: a worker may have to wait for
    // this thread to show queued lines, and a plain join would then block both.
    const bool done = WaitFor([&] { return finished == 2; }, 60000);
    // Joined before the assertion, because leaving the test with a joinable std::thread would end
    // the whole process.
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_TRUE(done);
    ASSERT_TRUE(Shown(view));

    ASSERT_EQ(view.GetLineCount(), 2 * PER_THREAD);
    // Marks each index once. With the range check and the total of 3000 lines, this proves that no
    // two lines got the same index and none was lost.
    std::vector<bool> seen(2 * PER_THREAD, false);
    for (const auto& list : sent) {
        int previous = -1;
        for (const Sent& s : list) {
            ASSERT_GE(s.index, 0);
            ASSERT_LT(s.index, 2 * PER_THREAD);
            // Lines of the two threads may interleave, so a thread's indexes have to rise but need
            // not be consecutive.
            EXPECT_GT(s.index, previous) << "one thread's lines keep their order";
            previous = s.index;
            EXPECT_FALSE(seen[static_cast<size_t>(s.index)]);
            seen[static_cast<size_t>(s.index)] = true;
            EXPECT_EQ(view.GetLineText(s.index), s.text);
            EXPECT_EQ(view.GetLineImage(s.index), s.image);
        }
    }
    EXPECT_EQ(view.GetSelectedLine(), 2 * PER_THREAD - 1);
}

TEST_F(OutputBarTest, BuildFilterWritesIntoTheBuildView)
{
    buildtest::SeedMounts();
    CBuildView& view = *bar.GetBuildView();
    buildtest::CRecordingReceiver receiver(&view);
    CBuildOutputFilter filter;
    int writeEnd = -1;
    // Fills writeEnd with the descriptor on which the test then plays the part of the build's
    // output.
    ASSERT_TRUE(filter.StartFilter(writeEnd, &receiver, &view, false, THREAD_PRIORITY_NORMAL));
    const std::string output = "make all\n"
                               "/src/main.c:12: warning: unused variable 'x'\n"
                               "/src/main.c:14: expected ';'\tbefore '}' token\n"
                               "make: *** No rule to make target 'x'.  Stop.\n";
    // The text is short enough for one write. Closing the descriptor afterwards marks the end of
    // the output, and the filter can finish.
    ASSERT_EQ(::write(writeEnd, output.data(), output.size()), static_cast<ssize_t>(output.size()));
    ::close(writeEnd);
    // The filter sends its lines to this thread: keep carrying them out while it runs.
    ASSERT_TRUE(WaitFor([&] { return filter.Wait(0) == WAIT_OBJECT_0; }, 20000));
    filter.CloseHandle();
    ASSERT_TRUE(Shown(view));

    ASSERT_EQ(view.GetLineCount(), 4);
    EXPECT_EQ(view.GetLineText(2), "/src/main.c:14: expected ';'  before '}' token");
    const std::vector<int> images = {view.GetLineImage(0), view.GetLineImage(1),
                                     view.GetLineImage(2), view.GetLineImage(3)};
    // The plain command line keeps -1. The line with "warning:" counts as a warning, the compiler
    // line without that word as an error, and make's "***" line as an error though it names no
    // source file.
    EXPECT_EQ(images,
              (std::vector<int>{-1, BUILD_IMAGE_WARNING, BUILD_IMAGE_ERROR, BUILD_IMAGE_ERROR}));
    // Every line of the Build view shows an image (image 0 is empty); the Find views show none.
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(view.model()->index(row, 0).data(Qt::DecorationRole).isNull());
    COutputView& find = *bar.GetGrepView(0);
    find.AddLine("hit");
    find.FlushPending();
    EXPECT_TRUE(find.model()->index(0, 0).data(Qt::DecorationRole).isNull());
}

TEST_F(OutputBarTest, UpdateHintsReachOnlyTheirView)
{
    COutputView* views[3] = {bar.GetBuildView(), bar.GetGrepView(0), bar.GetGrepView(1)};
    struct Case {
        int hint;
        int chosen; // the view that selects line 150, -1 none
        // The view the hint is meant for is passed as the sender, and then no selection may move.
        bool fromChosen;
    } cases[] = {
        {1, 0, false},
        {3, 1, false},
        {4, 2, false},
        {2, -1, false},
        {5, -1, false},
        // A view does not act on its own news.
        {1, -1, true},
        {3, -1, true},
    };
    for (const Case& c : cases) {
        for (int v = 0; v < 3; ++v) {
            bar.SetActiveTab(v);
            views[v]->Clear();
            AddBatch(*views[v], 300);
            views[v]->SelectLine(0, true);
        }
        COutputView* sender = nullptr;
        // Turns the hint into its view: 1 gives view 0, 3 gives view 1, and 4 would give view 2.
        if (c.fromChosen)
            sender = views[c.hint == 1 ? 0 : c.hint - 2];
        // Build is the tab in front for every hint, so the Find views have to act on theirs while
        // hidden.
        bar.SetActiveTab(0);
        bar.GetDocument()->UpdateAllViews(sender, c.hint, 150);
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(views[v]->GetSelectedLine(), v == c.chosen ? 150 : 0)
                << "hint " << c.hint << " view " << v;
    }
    // The Build view puts the chosen line at the top.
    EXPECT_TRUE(WaitFor([&] { return TopRow(*views[0]) == 0; }));
    bar.GetDocument()->UpdateAllViews(nullptr, 1, 150);
    EXPECT_TRUE(WaitFor([&] { return TopRow(*views[0]) == 150; }));
}

TEST_F(OutputBarTest, DoubleClickReportsTheSelectedLine)
{
    COutputView& view = *bar.GetGrepView(1);
    // The view has to be the tab in front before its rows are measured and clicked.
    bar.SetActiveTab(2);
    AddBatch(view, 5);
    // Records from here on, so the counts below include every click of this test.
    QSignalSpy chosen(bar.GetDocument(), &COutputDoc::ListItemChosen);

    const QPoint row3 = view.visualRect(view.model()->index(3, 0)).center();
    QTest::mouseDClick(view.viewport(), Qt::RightButton, Qt::NoModifier, row3);
    EXPECT_EQ(chosen.count(), 0) << "only the left button opens";

    // A double click arrives after the click that selected the line.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<COutputView*>(), &view);
    EXPECT_EQ(chosen[0][1].toInt(), 3);

    // With no selected line, a double click below the lines does nothing.
    view.clearSelection();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, view.viewport()->height() - 3));
    EXPECT_EQ(view.GetSelectedLine(), -1);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(OutputBarTest, ShownTabIsTheActivePane)
{
    COutputDoc* doc = bar.GetDocument();
    // Visits all three tabs and returns to the first one tried, so a pane remembered only once
    // would show.
    for (int tab : {2, 1, 0, 2}) {
        ASSERT_TRUE(bar.SetActiveTab(tab));
        EXPECT_EQ(doc->GetActivePane(), bar.GetView(tab)) << tab;
    }
    EXPECT_FALSE(bar.SetActiveTab(3));
}

TEST_F(OutputBarTest, ChangedOutputFontReachesEveryView)
{
    // The options are global, so the old font is put back at the end. The loop uses EXPECT, which
    // carries on after a failure, so that the restoring is still reached.
    const LOGFONTA saved = theOptions.m_OutputFont;
    theOptions.m_OutputFont = MakePointFont(140, "DejaVu Sans Mono");
    bar.ApplyFont();
    for (int tab = 0; tab < 3; ++tab) {
        const QFont font = bar.GetView(tab)->font();
        // A negative lfHeight gives the character height in pixels, so its negation is the pixel
        // size Qt reports.
        EXPECT_EQ(font.pixelSize(), -theOptions.m_OutputFont.lfHeight) << tab;
        EXPECT_EQ(font.family(), "DejaVu Sans Mono") << tab;
    }
    theOptions.m_OutputFont = saved;
    bar.ApplyFont();
}

TEST_F(OutputBarTest, Screenshot)
{
    CBuildView& view = *bar.GetBuildView();
    view.AddLine("--------------------Configuration: Ostrakine Debug--------------------");
    view.AddLine("Compiling \"main.c\"", BUILD_IMAGE_NONE);
    view.AddLine("main.c:12: warning: unused variable 'x'", BUILD_IMAGE_WARNING);
    view.AddLine("main.c:14: expected ';' before '}' token", BUILD_IMAGE_ERROR);
    view.AddLine("In file included from main.c:3:", BUILD_IMAGE_MESSAGE);
    view.AddLine("");
    view.AddLine("Results: 1 Error(s), 1 Warning(s)");
    // Lines still waiting would be absent from the picture, as the bar is grabbed right
    // afterwards.
    view.FlushPending();
    // Saving does not create folders; mkpath makes the missing ones and also succeeds when they
    // exist.
    QDir().mkpath(OSTRAKINE_SCREENSHOT_DIR);
    EXPECT_TRUE(bar.grab().save(OSTRAKINE_SCREENSHOT_DIR "/shell_outputbar.png"));
}
