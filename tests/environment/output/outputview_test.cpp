// The output view as a list: rows and points agree, the column fits the line of most characters,
// a huge line shows only its beginning, keys move the selection and keep it in view, and a long
// list follows its end batch after batch without moving a view the user has scrolled.
#include "buildview.h"
#include "grepview.h"
#include "outputbartest.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace
{

class OutputViewTest : public OutputBarTest
{
  protected:
    OutputViewTest()
    {
        bar.SetActiveTab(1);
        QApplication::processEvents();
    }

    COutputView& View() { return *bar.GetGrepView(0); }

    bool InView(int row)
    {
        const QRect rect = View().visualRect(View().model()->index(row, 0));
        return !rect.isEmpty() && View().viewport()->rect().contains(rect.center());
    }
};

} // namespace

TEST_F(OutputViewTest, RowsAndPointsAgreeAndTheWidestLineCanBeScrolledTo)
{
    COutputView& view = View();
    // An empty first line: the rows are still as high as a line of text.
    view.AddLine("");
    AddBatch(View(), 39);
    const std::string wide(400, 'w');
    view.AddLine(wide);
    AddBatch(View(), 40);
    ASSERT_EQ(view.GetShownLineCount(), 81);
    ASSERT_GE(view.RowHeight(), QFontMetrics(view.font()).height());

    for (int row : {0, 1, 5}) {
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        EXPECT_EQ(rect.height(), view.RowHeight()) << row;
        EXPECT_EQ(view.indexAt(rect.center()).row(), row) << row;
        EXPECT_EQ(view.indexAt(QPoint(rect.left() + 1, rect.bottom())).row(), row) << row;
    }
    // Scrolled to the end: the last row is the bottom one, and nothing lies below it.
    view.scrollToBottom();
    const QRect last = view.visualRect(view.model()->index(80, 0));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), view.viewport()->rect().bottom());
    EXPECT_EQ(view.indexAt(last.center()).row(), 80);
    EXPECT_FALSE(view.indexAt(QPoint(2, last.bottom() + 2)).isValid());

    // The horizontal scroll bar reaches the end of the widest line.
    const int widest = QFontMetrics(view.font()).horizontalAdvance(QString::fromStdString(wide));
    QScrollBar* horizontal = view.horizontalScrollBar();
    EXPECT_GE(horizontal->maximum() + view.viewport()->width(), widest);
    horizontal->setValue(horizontal->maximum());
    EXPECT_EQ(view.visualRect(view.model()->index(0, 0)).left(), -horizontal->maximum());

    // An empty list scrolls nowhere.
    view.Clear();
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view.indexAt(QPoint(2, 2)).isValid());
}

TEST_F(OutputViewTest, TheColumnFitsTheLineOfMostCharactersNotOfMostBytes)
{
    COutputView& view = View();
    // 150 accented letters take 300 bytes; the plain line after them has fewer bytes but more
    // characters, and is the wider one.
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "\xc3\xa4";
    const std::string plain(280, 'x');
    view.AddLine(accented);
    view.AddLine(plain);
    view.FlushPending();
    QApplication::processEvents();
    const int width = QFontMetrics(view.font()).horizontalAdvance(QString::fromStdString(plain));
    const auto reachable = [&] {
        return view.horizontalScrollBar()->maximum() + view.viewport()->width();
    };
    EXPECT_GE(reachable(), width);
    // The lines are measured again for a new font.
    view.ApplyFont();
    QApplication::processEvents();
    EXPECT_GE(reachable(), width);
}

TEST_F(OutputViewTest, AHugeLineShowsItsBeginningAndKeepsItsWholeText)
{
    // A hit in a packed file: painting two million characters at every repaint would hold the
    // window for seconds. The line shows its beginning; its text stays whole.
    COutputView& view = View();
    std::string huge = "packed.c(1): ";
    huge.resize(2'000'000, 'z');
    // Characters of two bytes after an odd byte where the line is cut: the cut is never inside
    // a character.
    std::string accented = "x";
    for (int i = 0; i < 40'000; ++i)
        accented += "\xc3\xa4";
    view.AddLine(huge);
    view.AddLine(accented);
    view.FlushPending();
    QApplication::processEvents();
    EXPECT_EQ(view.GetLineText(0), huge);
    const QString shown = view.model()->data(view.model()->index(0, 0)).toString();
    EXPECT_TRUE(huge.starts_with(shown.toStdString()));
    EXPECT_LE(shown.size(), 65536);
    const QString cut = view.model()->data(view.model()->index(1, 0)).toString();
    EXPECT_TRUE(accented.starts_with(cut.toStdString()));
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
    // The column is as wide as what the line shows, not as the whole line.
    const QFontMetrics metrics(view.font());
    EXPECT_LE(view.horizontalScrollBar()->maximum(),
              metrics.horizontalAdvance(QString(65536 + 8, 'z')));
    EXPECT_GE(view.horizontalScrollBar()->maximum() + view.viewport()->width(),
              metrics.horizontalAdvance(shown));
}

TEST_F(OutputViewTest, KeysMoveTheSelectionAndKeepItInView)
{
    COutputView& view = View();
    AddBatch(View(), 500);
    view.SelectLine(0, true);
    view.setFocus();
    const int page = view.viewport()->height() / view.RowHeight();
    ASSERT_GT(page, 1);

    struct Case {
        Qt::Key key;
        int expected;
    } cases[] = {
        {Qt::Key_Up, 0},
        {Qt::Key_Down, 1},
        {Qt::Key_Down, 2},
        {Qt::Key_PageDown, 2 + page},
        {Qt::Key_End, 499},
        {Qt::Key_Down, 499},
        {Qt::Key_PageUp, 499 - page},
        {Qt::Key_Home, 0},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&view, c.key);
        EXPECT_EQ(view.GetSelectedLine(), c.expected) << "key " << c.key;
        EXPECT_TRUE(InView(c.expected)) << "key " << c.key;
    }
}

TEST_F(OutputViewTest, ALongListFollowsItsEndBatchAfterBatch)
{
    COutputView& view = View();
    for (int batch = 1; batch <= 20; ++batch) {
        AddBatch(View(), 1000);
        ASSERT_EQ(view.GetShownLineCount(), batch * 1000);
        ASSERT_EQ(view.GetSelectedLine(), batch * 1000 - 1) << "batch " << batch;
        ASSERT_TRUE(InView(batch * 1000 - 1)) << "batch " << batch;
        EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    }
    // A smaller bar keeps the followed end in view.
    bar.resize(500, 150);
    QApplication::processEvents();
    EXPECT_TRUE(InView(19999));

    // The user goes back to an earlier line: later batches move neither the selection nor the
    // rows in view.
    view.SelectLine(10, true);
    ASSERT_EQ(TopRow(View()), 10);
    AddBatch(View(), 1000);
    EXPECT_EQ(view.GetShownLineCount(), 21000);
    EXPECT_EQ(view.GetSelectedLine(), 10);
    EXPECT_EQ(TopRow(View()), 10);
    EXPECT_EQ(view.GetLineText(20999), "line 20999");
}

TEST_F(OutputViewTest, TheBuildViewKeepsItsNewestMillionLines)
{
    // The bound as it ships: a line more than it holds drops the oldest ones, and a line in
    // place of the last dropped one says so.
    CBuildView& view = *bar.GetBuildView();
    const int most = CBuildView::MOST_LINES;
    const int total = most + 5;
    for (int i = 0; i < total; ++i)
        view.AddLine("line " + std::to_string(i));
    view.FlushPending();
    EXPECT_EQ(view.GetLineCount(), total);
    EXPECT_EQ(view.model()->rowCount(), most + 1);
    EXPECT_EQ(view.GetLineText(0), "");
    EXPECT_NE(view.GetLineText(4).find("5 earlier lines were dropped"), std::string::npos)
        << view.GetLineText(4);
    EXPECT_EQ(view.GetLineText(5), "line 5");
    EXPECT_EQ(view.GetLineText(total - 1), "line " + std::to_string(total - 1));
    EXPECT_EQ(view.GetFirstKeptLine(), 5);
    view.Clear();
    EXPECT_EQ(view.GetLineCount(), 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(OutputViewTest, ABoundedViewDropsByLinesOrBytesAndKeepsItsIndexes)
{
    COutputView& view = View();
    view.SetLineLimit(10, 0);
    AddBatch(view, 8);
    EXPECT_EQ(view.GetDroppedLineCount(), 0);
    AddBatch(view, 8); // 16 lines: 6 go
    EXPECT_EQ(view.GetDroppedLineCount(), 6);
    EXPECT_EQ(view.model()->rowCount(), 11);
    EXPECT_EQ(view.GetFirstKeptLine(), 6);
    EXPECT_NE(view.GetLineText(5).find("6 earlier lines were dropped"), std::string::npos);
    EXPECT_EQ(view.GetLineText(6), "line 6");
    // The selection followed the end; indexes given out before stay valid.
    EXPECT_EQ(view.GetSelectedLine(), 15);
    view.SetItemImage(12, 2);
    EXPECT_EQ(view.GetLineImage(12), 2);
    view.SetItemImage(3, 2); // a dropped line: nothing happens
    EXPECT_EQ(view.GetLineImage(3), -1);
    AddBatch(view, 25); // 41 lines: 31 gone, the notice counts them all
    EXPECT_EQ(view.GetDroppedLineCount(), 31);
    EXPECT_EQ(view.model()->rowCount(), 11);
    EXPECT_NE(view.GetLineText(30).find("31 earlier lines were dropped"), std::string::npos);
    EXPECT_EQ(view.GetLineText(31), "line 31");
    view.SelectLine(35, true);
    EXPECT_EQ(view.GetSelectedLine(), 35);

    // The bytes bound: lines of 100 bytes, at most 1,000 bytes.
    view.Clear();
    view.SetLineLimit(0, 1000);
    AddBatch(view, 25, std::string(95, 'x'));
    EXPECT_EQ(view.GetFirstKeptLine(), 25 - 1000 / 100 + 0);
    EXPECT_EQ(view.GetLineText(24), std::string(95, 'x') + "24");
}
