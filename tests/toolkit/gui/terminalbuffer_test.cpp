// The console's buffer on its own: plane sizes, the history ring, tab stops, clearing, cells out of
// range, and the log file.
#include "terminalbuffer.h"

#include "testsupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Writes text at the cursor as the console does, without a screen.
void Write(CTerminalBuffer& buffer, const std::string& text)
{
    for (char c : text) {
        buffer.PutChar(uint8_t(c), 0, 0xF8);
        buffer.MoveRight();
    }
    buffer.FlushRun();
}

void NewLine(CTerminalBuffer& buffer)
{
    if (buffer.CursorY() < buffer.ScrollBottom())
        buffer.MoveCursor(0, buffer.CursorY() + 1);
    else {
        buffer.ScrollUp(1);
        buffer.MoveCursor(0, buffer.CursorY());
    }
}

struct BufferFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(buffer.InitBuffer(nullptr));
        buffer.Reset();
        buffer.Clear();
    }
    CTerminalBuffer buffer;
};

} // namespace

TEST_F(BufferFixture, StartsAsAnEightyByTwentyFourPageWithRoomForTwoHundredLines)
{
    EXPECT_EQ(buffer.Columns(), 80);
    EXPECT_EQ(buffer.PageLines(), 24);
    EXPECT_EQ(buffer.LinesInBuffer(), 200);
    EXPECT_EQ(buffer.HistorySize(), 200);
    EXPECT_EQ(buffer.LinesInUse(), 24);
    EXPECT_EQ(buffer.PageStart(), 0);
    EXPECT_EQ(buffer.ScrollBottom(), 23);
    EXPECT_EQ(buffer.TabStops(), (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72}));
}

TEST_F(BufferFixture, PlaneSizesAreCappedAndNonsenseIsRefused)
{
    const struct {
        int columns, lines;
        bool ok;
        int wantColumns, wantLines;
    } cases[] = {
        {400, 20000, true, 300, 10000}, {300, 100000, true, 300, 10000},
        {80, 5, true, 80, 24}, // never shorter than the page
        {120, 300, true, 120, 300},     {0, 200, false, 120, 300},
        {80, 0, false, 120, 300},       {-1, -40, false, 120, 300},
        {1, 24, true, 1, 24},           {80, 200, true, 80, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.lines));
        EXPECT_EQ(buffer.ChangeBuffer(c.columns, c.lines), c.ok);
        EXPECT_EQ(buffer.Columns(), c.wantColumns);
        EXPECT_EQ(buffer.LinesInBuffer(), c.wantLines);
        EXPECT_LE(buffer.LinesInUse(), buffer.LinesInBuffer());
        EXPECT_EQ(buffer.PageStart(), buffer.LinesInUse() - buffer.PageLines());
        EXPECT_LT(buffer.CursorX(), buffer.Columns());
    }
}

TEST_F(BufferFixture, NewPlanesKeepTheNewestLinesCutToTheirWidth)
{
    for (int i = 0; i < 60; ++i) {
        Write(buffer, "line " + std::to_string(i) + std::string(70, '.') + "end");
        NewLine(buffer);
    }
    // 61 lines: 60 written and the cursor's empty one.
    ASSERT_EQ(buffer.LinesInUse(), 61);
    buffer.MoveCursor(79, 23);
    ASSERT_TRUE(buffer.ChangeBuffer(40, 30));
    EXPECT_EQ(buffer.LinesInUse(), 30);
    EXPECT_EQ(buffer.PageStart(), 6);
    EXPECT_EQ(buffer.LineText(22), "line 59" + std::string(33, '.'));
    EXPECT_EQ(buffer.LineText(-6), "line 31" + std::string(33, '.'));
    // The cursor stays inside the narrower lines.
    EXPECT_EQ(buffer.CursorX(), 39);
    buffer.PutChar('x', 0, 0);
    EXPECT_EQ(buffer.CharAt(39, 23), 'x');
}

TEST_F(BufferFixture, TheRingDropsTheOldestLinesOnceFull)
{
    for (int i = 0; i < 250; ++i) {
        Write(buffer, "L" + std::to_string(i));
        NewLine(buffer);
    }
    EXPECT_EQ(buffer.LinesInUse(), 200);
    EXPECT_EQ(buffer.PageStart(), 176);
    // 251 lines were made; the oldest 51 are gone.
    EXPECT_EQ(buffer.LineText(-176), "L51");
    EXPECT_EQ(buffer.LineText(22), "L249");
    EXPECT_EQ(buffer.LineText(23), "");
    EXPECT_EQ(buffer.LineText(-177), ""); // before the oldest kept line: nothing

    // A scroll of more lines than the ring holds leaves a blank ring of the same size.
    buffer.ScrollUp(100000);
    EXPECT_EQ(buffer.LinesInUse(), 200);
    EXPECT_EQ(buffer.PageStart(), 176);
    for (int line = -176; line < 24; ++line)
        ASSERT_EQ(buffer.LineText(line), "") << line;

    buffer.Clear();
    EXPECT_EQ(buffer.PageStart(), 0);
    EXPECT_EQ(buffer.LinesInUse(), 24);
    EXPECT_EQ(buffer.CursorX(), 0);
    EXPECT_EQ(buffer.CursorY(), 0);
}

TEST_F(BufferFixture, TabsStopEveryEightColumnsAndAtTheLastColumn)
{
    const struct {
        int from, to;
    } cases[] = {{0, 8}, {7, 8}, {8, 16}, {71, 72}, {72, 79}, {75, 79}, {79, 79}};
    for (const auto& c : cases) {
        buffer.MoveCursor(c.from, 3);
        buffer.ForwardTab();
        EXPECT_EQ(buffer.CursorX(), c.to) << "from " << c.from;
        EXPECT_EQ(buffer.CursorY(), 3);
    }
}

TEST_F(BufferFixture, CellsOutsideThePlanesAreNeverReached)
{
    // Positions far outside the page land on its edge; cells outside read as blanks.
    buffer.MoveCursor(500, 500);
    EXPECT_EQ(buffer.CursorX(), 79);
    EXPECT_EQ(buffer.CursorY(), 23);
    buffer.MoveCursor(-3, -3);
    EXPECT_EQ(buffer.CursorX(), 0);
    EXPECT_EQ(buffer.CursorY(), 0);
    buffer.PutChar('q', 1, 2);
    EXPECT_EQ(buffer.CharAt(0, 0), 'q');
    EXPECT_EQ(buffer.AttributeAt(0, 0), 1);
    EXPECT_EQ(buffer.ColourAt(0, 0), 2);
    for (auto [column, line] : {std::pair{-1, 0}, {80, 0}, {0, 24}, {0, -1}, {1000, -1000}}) {
        EXPECT_EQ(buffer.CharAt(column, line), CTerminalBuffer::BLANK);
        EXPECT_EQ(buffer.ColourAt(column, line), 0);
    }
    // Without a screen nothing is drawn, and nothing breaks.
    buffer.UpdateRect(-100, -100, 1000, 1000);
    buffer.ChangeWinSize(-5, 100000);
}

TEST_F(BufferFixture, TheLogReplacesTheFileAndHasEveryByteOnEachFlush)
{
    testsupport::TempFolder folder;
    const std::string path = folder.File("console.log");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "an older session"));
    ASSERT_TRUE(buffer.OpenLogFile(path));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "");
    for (uint8_t byte : {'a', 'b', '\r', '\r', '\n', '\0', '\xff'}) {
        buffer.WriteLog(byte);
    }
    buffer.FlushLog();
    // Readable while the log is still open: nothing waits in a buffer of the program.
    EXPECT_EQ(testsupport::ReadWholeFile(path), std::string("ab\r\r\n\0\xff", 7));

    // Opening with no path closes the log after writing what it collected; what it holds stays.
    buffer.WriteLog('y');
    EXPECT_TRUE(buffer.OpenLogFile(std::nullopt));
    EXPECT_FALSE(buffer.IsLogOpen());
    buffer.WriteLog('z');
    buffer.FlushLog();
    EXPECT_EQ(testsupport::ReadWholeFile(path), std::string("ab\r\r\n\0\xffy", 8));

    // A log that cannot be made: false, and the session runs without one.
    EXPECT_FALSE(buffer.OpenLogFile(folder.File("no-such-folder/console.log")));
    EXPECT_FALSE(buffer.IsLogOpen());
    EXPECT_FALSE(buffer.OpenLogFile(folder.Path()));
}
