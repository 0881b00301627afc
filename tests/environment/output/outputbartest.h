// The fixture of the output bar's tests: the bar on screen and lines shown in its views in
// batches.
#pragma once

#include "outputbar.h"
#include "shelltestsupport.h"

#include <QApplication>
#include <QPoint>
#include <gtest/gtest.h>
#include <string>

class OutputBarTest : public ::testing::Test
{
  protected:
    OutputBarTest()
    {
        bar.resize(500, 300);
        bar.show();
    }

    // Adds count lines "<prefix><n>", n counting on from the view's lines, and shows them as one
    // batch.
    static void AddBatch(COutputView& view, int count, const std::string& prefix = "line ")
    {
        const int first = view.GetLineCount();
        for (int i = 0; i < count; ++i)
            view.AddLine(prefix + std::to_string(first + i));
        view.FlushPending();
        QApplication::processEvents();
    }
    // The row at the top of the view's visible area.
    static int TopRow(COutputView& view) { return view.indexAt(QPoint(2, 2)).row(); }

    AppInstance app;
    COutputBar bar;
};
