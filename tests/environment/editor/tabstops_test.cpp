// Tests of the tab-stop arithmetic: stops, the column of each byte and the byte under each
// column, for lines with and without tabs and several tab sizes.
#include "tabstops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(TabStops, NextAndPreviousStop)
{
    struct Case {
        int column;
        int tabSize;
        int next;
        int previous;
    };
    const Case cases[] = {
        {0, 4, 4, 0},    {1, 4, 4, 0},     {3, 4, 4, 0},      {4, 4, 8, 0},  {5, 4, 8, 4},
        {8, 4, 12, 4},   {0, 1, 1, 0},     {7, 1, 8, 6},      {9, 8, 16, 8}, {16, 8, 24, 8},
        {63, 64, 64, 0}, {64, 64, 128, 0}, {65, 64, 128, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tabstops::NextStop(c.column, c.tabSize), c.next)
            << c.column << " with tab size " << c.tabSize;
        EXPECT_EQ(tabstops::PreviousStop(c.column, c.tabSize), c.previous)
            << c.column << " with tab size " << c.tabSize;
    }
    static_assert(tabstops::Advance(2, '\t', 4) == 4 && tabstops::Advance(2, 'x', 4) == 3);
}

TEST(TabStops, ColumnsOfALine)
{
    struct Case {
        const char* name;
        std::string line;
        int tabSize;
        // The column at which each byte starts, then the line's width.
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"no tab", "abc", 4, {0, 1, 2, 3}},
        {"empty line", "", 4, {0}},
        {"leading tab", "\tx", 4, {0, 4, 5}},
        {"tab in mid-cell run", "ab\tc", 4, {0, 1, 2, 4, 5}},
        {"tab right at a stop", "abcd\te", 4, {0, 1, 2, 3, 4, 8, 9}},
        {"two tabs", "\t\t", 4, {0, 4, 8}},
        {"tab size one", "a\tb", 1, {0, 1, 2, 3}},
        {"tab size eight", "x\ty\t", 8, {0, 1, 8, 9, 16}},
        {"ends in a tab", "abc\t", 3, {0, 1, 2, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* text = c.line.data();
        const int length = static_cast<int>(c.line.size());
        ASSERT_EQ(c.columns.size(), c.line.size() + 1);
        for (int i = 0; i <= length; ++i)
            EXPECT_EQ(tabstops::ColumnOfOffset(text, i, c.tabSize), c.columns[i]) << "byte " << i;
        // Every column belongs to the byte whose cells hold it; past the end, to the end.
        const int width = c.columns.back();
        for (int column = -1; column <= width + 2; ++column) {
            int expected = length;
            for (int i = 0; i < length; ++i)
                if (column < c.columns[i + 1]) {
                    expected = i;
                    break;
                }
            EXPECT_EQ(tabstops::OffsetOfColumn(text, length, column, c.tabSize), expected)
                << "column " << column;
        }
        EXPECT_EQ(tabstops::ColumnOfOffset(text, -1, c.tabSize), 0) << "an index before the line";
    }
}

} // namespace
