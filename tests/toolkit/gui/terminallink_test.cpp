// Console output through the console's link into its buffer, screen and log: printable characters,
// every control byte, the wrap, tab stops, the history and clearing; and a stream of arbitrary
// bytes, scroll requests and sizes that must stay inside the planes.
#include "terminalwnd.h"

#include "scriptedpromptservice.h"
#include "testsupport.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace
{

// Feeds byte strings through the console window's link and checks what they leave in the buffer,
// the log file and the link's wrap state. The fixture shows a window, opens a log in a temporary
// folder and empties the buffer before each test. The table test and the split test then repeat
// the clearing, the output reset and the opening of the log between inputs, because cells, a
// pending wrap and the log would otherwise carry over. The last test expects no particular text:
// it mixes output, scrolling, resizing and painting at random and checks limits after each step.
std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two hex digits, a space and the terminating null fill the four bytes exactly.
    char buf[4];
    // Read as unsigned: where char is signed, E9 would widen to a negative int and print as
    // FFFFFFE9, cut off by the small buffer.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

class TerminalLinkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wnd.show();
        QApplication::processEvents();
        ASSERT_TRUE(m_wnd.OpenLog(m_folder.File("console.log")));
        Buffer().Reset();
        Buffer().Clear();
    }

    CTerminalBuffer& Buffer() { return m_wnd.Buffer(); }
    void Show(const std::string& text)
    {
        // The size is passed along, so a NUL inside the text does not end it.
        m_wnd.Link().ShowConsoleText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    std::string Log()
    {
        // An unreadable file gives "?", so it cannot pass for the empty log that some cases
        // expect.
        return testsupport::ReadWholeFile(m_folder.File("console.log")).value_or("?");
    }

    // Members are built in this order and destroyed in reverse: the application exists before the
    // widget, and the window goes before the folder that holds its log.
    AppInstance m_app;
    CScriptedPromptService m_prompts;
    testsupport::TempFolder m_folder;
    CTerminalWnd m_wnd;
};

const std::string A80(80, 'a');

} // namespace

TEST_F(TerminalLinkTest, ConsoleOutputLandsInCellsAndLogAsTheUnitSentIt)
{
    const struct {
        const char* name;
        std::string input;
        int cursorX, cursorY;
        // Only the lines listed here are compared; an empty map leaves the text unchecked.
        std::map<int, std::string> lines; // line (from the page start) -> its text
        std::string log;
        bool wrapPending = false;
    } cases[] = {
        {"CR LF", "ab\r\n", 0, 1, {{0, "ab"}, {1, ""}}, "ab\r\r\n"},
        {"a full line keeps the cursor on the last column",
         A80,
         79,
         0,
         {{0, A80}, {1, ""}},
         A80,
         true},
        {"the 81st character starts the next line",
         A80 + "b",
         1,
         1,
         {{0, A80}, {1, "b"}},
         A80 + "\r\r\nb"},
        {"a full line, CR LF and more text show an empty line",
         A80 + "\r\nx",
         1,
         2,
         {{0, A80}, {1, ""}, {2, "x"}},
         A80 + "\r\r\n\r\r\nx"},
        {"BS in column 0 goes to the end of the line above",
         "\n\n\n\n\n\b",
         79,
         4,
         {},
         "\r\n\r\n\r\n\r\n\r\n"},
        {"BS at the top left corner does nothing", "\b\b", 0, 0, {}, ""},
        {"BS moves one column left and the next character overwrites",
         "abc\bX",
         3,
         0,
         {{0, "abX"}},
         "abcX"},
        {"a wrap pending survives BS", A80 + "\bz", 1, 1, {{0, A80}, {1, "z"}}, A80 + "\r\r\nz"},
        {"DEL and escape are neither shown nor logged",
         "a\x7f\x1b[2Jb",
         5,
         0,
         {{0, "a[2Jb"}},
         "a[2Jb"},
        {"bytes 128 to 159 are dropped, 160 to 255 shown",
         "\x85\x9f\xa0\xe9\xff",
         3,
         0,
         {{0, "\xa0\xe9\xff"}},
         "\xa0\xe9\xff"},
        {"BEL is not logged", "a\ab", 2, 0, {{0, "ab"}}, "ab"},
        {"a tab from column 0 goes to column 8", "\tx", 9, 0, {{0, "        x"}}, "\tx"},
        {"a tab in column 72 goes to column 79",
         std::string(72, '-') + "\tx",
         79,
         0,
         {{0, std::string(72, '-') + "       x"}},
         std::string(72, '-') + "\tx",
         true},
        {"a tab in column 75 goes to column 79",
         std::string(75, '-') + "\t",
         79,
         0,
         {{0, std::string(75, '-')}},
         std::string(75, '-') + "\t"},
        {"LF alone returns to column 0 as well",
         "abc\ndef",
         3,
         1,
         {{0, "abc"}, {1, "def"}},
         "abc\r\ndef"},
        {"VT is a line feed", "a\vb", 1, 1, {{0, "a"}, {1, "b"}}, "a\r\nb"},
        {"CR alone overwrites the line", "abc\rX", 1, 0, {{0, "Xbc"}}, "abc\rX"},
        {"NUL and other control bytes are dropped",
         std::string("a\0\x01\x0c\x1f", 5) + "b",
         2,
         0,
         {{0, "ab"}},
         "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer().Clear();
        // A case may end with a wrap pending, which would push the next case's first character
        // down a line.
        m_wnd.Link().ResetOutput();
        ASSERT_TRUE(m_wnd.OpenLog(m_folder.File("console.log")));
        Show(c.input);
        EXPECT_EQ(Buffer().CursorX(), c.cursorX);
        EXPECT_EQ(Buffer().CursorY(), c.cursorY);
        for (const auto& [line, text] : c.lines)
            EXPECT_EQ(Buffer().LineText(line), text) << "line " << line;
        // Compared as hex so that a failure shows the control bytes readably.
        EXPECT_EQ(Hex(Log()), Hex(c.log));
        EXPECT_EQ(m_wnd.Link().WrapPending(), c.wrapPending);
        EXPECT_EQ(Buffer().RunCount(), 0) << "the chunk's run was drawn";
    }
    // One case in the whole table holds a BEL, so the dropped control bytes must not beep either.
    EXPECT_EQ(m_prompts.BeepCount(), 1);
}

TEST_F(TerminalLinkTest, OutputSplitAcrossMessagesIsTheSameAsInOne)
{
    const std::string text = A80 + "\r\n" + "tab\there\r\nlast" + A80;
    // Pieces of seven bytes put the second CR (index 90) at the end of one message and its LF at
    // the start of the next.
    for (size_t i = 0; i < text.size(); i += 7)
        Show(text.substr(i, 7));
    const std::string split = m_wnd.Text();
    // Read before the log is opened again below, which starts it afresh.
    const std::string splitLog = Log();
    Buffer().Clear();
    m_wnd.Link().ResetOutput();
    ASSERT_TRUE(m_wnd.OpenLog(m_folder.File("console.log")));
    Show(text);
    EXPECT_EQ(m_wnd.Text(), split);
    EXPECT_EQ(Log(), splitLog);
}

TEST_F(TerminalLinkTest, TheHistoryKeepsTwoHundredLinesAndAClearEmptiesIt)
{
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += "L" + std::to_string(i) + "\r\n";
    Show(text);
    // 250 lines and the cursor's empty one make 251; 200 are kept, so L0 to L50 are gone. The page
    // takes the last 24, which leaves 176 above it, with L51 the oldest.
    EXPECT_EQ(Buffer().LinesInUse(), 200);
    EXPECT_EQ(Buffer().PageStart(), 176);
    EXPECT_EQ(Buffer().LineText(-176), "L51");
    EXPECT_EQ(Buffer().LineText(22), "L249");
    EXPECT_EQ(Buffer().CursorY(), 23);
    // One more line feed drops one more line; the history stays at 176 above the page.
    Show("\n");
    EXPECT_EQ(Buffer().PageStart(), 176);
    EXPECT_EQ(Buffer().LineText(-176), "L52");

    Buffer().Clear();
    EXPECT_EQ(Buffer().PageStart(), 0);
    // A cleared buffer still counts its blank page of 24 lines as in use.
    EXPECT_EQ(Buffer().LinesInUse(), 24);
    EXPECT_EQ(m_wnd.Text(), "");
    EXPECT_EQ(m_wnd.verticalScrollBar()->maximum(), 0);
}

TEST_F(TerminalLinkTest, NoByteScrollRequestOrSizeReachesOutsideThePlanes)
{
    // Whatever the unit sends, whatever the user does with the bars and whatever size the window
    // or the buffer gets: every step leaves the cursor, the run and the view inside the planes
    // (the address checker of the sanitizer build watches every cell index).
    std::mt19937 random(20261217);
    // Both ends are included. The fixed seed makes a failing run repeatable with the same standard
    // library.
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int step = 0; step < 1500; ++step) {
        // Values 6 to 9 fall to the default, so about four steps in ten send output.
        switch (pick(0, 9)) {
        case 0:
            // The ranges deliberately include request codes that do not exist and positions far
            // outside the history.
            m_wnd.Screen().VScroll(pick(-2, 10), pick(-500, 500));
            break;
        case 1:
            m_wnd.Screen().HScroll(pick(-2, 10), pick(-500, 500));
            break;
        case 2:
            m_wnd.resize(pick(0, 1200), pick(0, 900));
            QApplication::processEvents();
            break;
        case 3:
            // One turn in five, or about 30 of the 1500 steps, asks for a new buffer size, zero
            // and negative ones included.
            if (pick(0, 4) == 0)
                Buffer().ChangeBuffer(pick(-10, 400), pick(-10, 400));
            break;
        case 4:
            m_wnd.verticalScrollBar()->triggerAction(QAbstractSlider::SliderAction(pick(0, 7)));
            break;
        case 5: {
            // The paint path: what was invalidated is drawn from the buffer.
            QImage target(m_wnd.viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            // The image is at least 1 by 1, since a window shrunk to nothing would give a null
            // image that no painter can draw on.
            QPainter painter(&target);
            m_wnd.Screen().Paint(painter, QRegion(target.rect()));
            break;
        }
        default: {
            std::string bytes(size_t(pick(1, 1023)), '\0');
            // A quarter of the bytes are forced into the control range and the rest land there one
            // time in eight, so about a third are control bytes.
            for (char& c : bytes)
                c = char(pick(0, 3) == 0 ? pick(0, 31) : pick(0, 255));
            Show(bytes);
            break;
        }
        }
        ASSERT_GE(Buffer().CursorX(), 0);
        ASSERT_LT(Buffer().CursorX(), Buffer().Columns());
        ASSERT_GE(Buffer().CursorY(), 0);
        ASSERT_LT(Buffer().CursorY(), Buffer().PageLines());
        ASSERT_LE(Buffer().LinesInUse(), Buffer().LinesInBuffer());
        // The page is the last part of the lines in use, whatever the sizes are now.
        ASSERT_EQ(Buffer().PageStart(), Buffer().LinesInUse() - Buffer().PageLines());
        // Equality is allowed: a run may end exactly at the last column.
        ASSERT_LE(Buffer().RunStart() + Buffer().RunCount(), Buffer().Columns());
    }
    QApplication::processEvents();
    // Repaints at once, so the final state is also drawn before the window is destroyed.
    m_wnd.viewport()->repaint();
}
