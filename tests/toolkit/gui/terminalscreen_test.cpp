// The console's screen: the window fitted to whole cells, the deferred scrolling of the picture,
// scroll-bar requests over the history, the palette, painting from the buffer and the caret.
#include "terminalwnd.h"

#include "scriptedpromptservice.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

using Screen = CTerminalScreen;

class TerminalScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wnd.show();
        QApplication::processEvents();
        Buffer().Reset();
        Buffer().Clear();
    }
    CTerminalBuffer& Buffer() { return m_wnd.Buffer(); }
    CTerminalScreen& Scr() { return m_wnd.Screen(); }
    void Show(const std::string& text)
    {
        m_wnd.Link().ShowConsoleText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // 100 numbered lines and the cursor's empty one: 77 lines of history above the page.
    void FillHistory()
    {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        Show(text);
        ASSERT_EQ(Buffer().PageStart(), 77);
    }
    // The picture as the window shows it, caret included.
    QImage Painted()
    {
        QImage target(m_wnd.viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&target);
        Scr().Paint(painter, QRegion(target.rect()));
        return target;
    }
    // The console's own picture once painted, without the caret over it.
    QImage Drawn()
    {
        Painted();
        return Scr().Picture();
    }

    AppInstance m_app;
    CScriptedPromptService m_prompts;
    CTerminalWnd m_wnd;
};

} // namespace

TEST_F(TerminalScreenTest, TheWindowFitsEightyByTwentyFourWholeCellsOfAFixedPitchFont)
{
    const QFontMetricsF metrics(Scr().Font());
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
    EXPECT_GE(Scr().CellWidth(), 5);
    EXPECT_EQ(Scr().CellHeight(), CTerminalScreen::FONT_HEIGHT);
    EXPECT_EQ(m_wnd.viewport()->size(), QSize(80 * Scr().CellWidth(), 24 * Scr().CellHeight()));
    EXPECT_EQ(Scr().VisibleColumns(), 80);
    EXPECT_EQ(Scr().VisibleLines(), 24);
    EXPECT_FALSE(Scr().FitPending());
    EXPECT_TRUE(m_wnd.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(m_wnd.verticalScrollBar()->isVisible());
    // Nothing to scroll yet: both bars shown, greyed.
    EXPECT_FALSE(m_wnd.verticalScrollBar()->isEnabled());
    EXPECT_FALSE(m_wnd.horizontalScrollBar()->isEnabled());
}

TEST_F(TerminalScreenTest, ABurstOfLineFeedsMovesThePictureEveryTwelveLinesAndAtItsEnd)
{
    const struct {
        int lineFeeds, moves;
    } cases[] = {{30, 3}, {12, 1}, {11, 1}, {24, 2}, {25, 3}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineFeeds);
        Buffer().Clear();
        // To the last line first: line feeds above it move the cursor, not the picture.
        Show(std::string(23, '\n'));
        const int before = Scr().PictureMoves();
        Show(std::string(size_t(c.lineFeeds), '\n'));
        EXPECT_EQ(Scr().PictureMoves() - before, c.moves);
        EXPECT_EQ(Buffer().ViewOriginY(), 0);
        EXPECT_EQ(Scr().ScrolledLines(), 0);
    }
    // Line feeds sent one message each move the picture once per message.
    const int before = Scr().PictureMoves();
    for (int i = 0; i < 5; ++i)
        Show("\n");
    EXPECT_EQ(Scr().PictureMoves() - before, 5);
}

TEST_F(TerminalScreenTest, ScrollRequestsMoveTheViewOverTheHistory)
{
    FillHistory();
    const struct {
        int from; // the view's line before the request
        int request, position;
        int origin; // the view's line after it
    } cases[] = {
        {0, Screen::SB_TOP, 0, -77},
        {-77, Screen::SB_BOTTOM, 0, 0},
        {0, Screen::SB_LINEUP, 0, -1},
        {0, Screen::SB_LINEDOWN, 0, 0},
        {-77, Screen::SB_LINEUP, 0, -77},
        {0, Screen::SB_PAGEUP, 0, -23},
        {-77, Screen::SB_PAGEDOWN, 0, -54},
        {0, Screen::SB_THUMBTRACK, 10, -67},
        {0, Screen::SB_THUMBPOSITION, 500, 0},
        {-40, Screen::SB_THUMBTRACK, -5, -77},
        {-40, Screen::SB_ENDSCROLL, 0, -40},
        {-40, 9, 0, -40},
        {-40, -1, 0, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request) + " from " + std::to_string(c.from));
        Scr().VScroll(Screen::SB_THUMBPOSITION, 77 + c.from);
        ASSERT_EQ(Buffer().ViewOriginY(), c.from);
        Scr().VScroll(c.request, c.position);
        EXPECT_EQ(Buffer().ViewOriginY(), c.origin);
        EXPECT_EQ(m_wnd.verticalScrollBar()->value(), 77 + c.origin);
    }
    EXPECT_EQ(m_wnd.verticalScrollBar()->maximum(), 77);
    EXPECT_TRUE(m_wnd.verticalScrollBar()->isEnabled());

    // The top shows the oldest kept line.
    Scr().VScroll(Screen::SB_TOP, 0);
    EXPECT_EQ(Buffer().LineText(Buffer().ViewOriginY()), "line 0");

    // The bar itself: its steps become the console's requests.
    QScrollBar* bar = m_wnd.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Buffer().ViewOriginY(), 0);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(Buffer().ViewOriginY(), -23);
    EXPECT_EQ(bar->value(), 77 - 23);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Buffer().ViewOriginY(), -22);
    EXPECT_EQ(bar->value(), 77 - 22);
    bar->setSliderPosition(3);
    EXPECT_EQ(Buffer().ViewOriginY(), -74);

    // Eighty columns fit: the horizontal bar has nothing to do.
    Scr().HScroll(Screen::SB_RIGHT, 0);
    EXPECT_EQ(Buffer().ViewOriginX(), 0);
}

TEST_F(TerminalScreenTest, NewOutputBringsTheViewBackToTheCursor)
{
    FillHistory();
    Scr().VScroll(Screen::SB_TOP, 0);
    ASSERT_EQ(Buffer().ViewOriginY(), -77);
    Show("x");
    EXPECT_EQ(Buffer().ViewOriginY(), 0);
    EXPECT_EQ(m_wnd.verticalScrollBar()->value(), 77);
    EXPECT_EQ(Buffer().LineText(23), "x");
}

TEST_F(TerminalScreenTest, ThePictureIsMovedAndPaintedFromTheBuffer)
{
    Drawn(); // from here on the picture is only moved and drawn on
    FillHistory();
    // Scrolled back by one line, the picture's top cell line shows line 76 of the history.
    Scr().VScroll(Screen::SB_LINEUP, 0);
    const QImage moved = Drawn();
    Scr().ResizePicture(m_wnd.viewport()->size()); // everything to be drawn afresh
    const QImage fresh = Drawn();
    EXPECT_EQ(moved, fresh);
    // Text was drawn: the first cell line holds dark pixels, the empty last one none.
    auto darkPixels = [](const QImage& image, int top, int height) {
        int dark = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkPixels(fresh, 0, Scr().CellHeight()), 0);
    Scr().VScroll(Screen::SB_BOTTOM, 0);
    EXPECT_EQ(darkPixels(Drawn(), 23 * Scr().CellHeight(), Scr().CellHeight()), 0);
}

TEST_F(TerminalScreenTest, CellColoursComeFromThePalette)
{
    const struct {
        uint8_t attribute, colour;
        QRgb background;
    } cases[] = {
        {0, 0x00, 0xFFFFFFFF},    // nothing explicit: black on white
        {0, 0xF8, 0xFFFFFFFF},    // the console's own colour byte
        {0, 0x98, 0xFFFF0000},    // background 1, red
        {0, 0xA8, 0xFF00FF00},    // 2, green
        {0, 0xB8, 0xFFFFFF00},    // 3, yellow
        {0, 0xC8, 0xFF0000FF},    // 4, blue
        {0, 0xD8, 0xFFFF00FF},    // 5, magenta
        {0, 0xE8, 0xFF00FFFF},    // 6, cyan
        {0, 0x88, 0xFF000000},    // 0, black
        {0, 0x70, 0xFFFFFFFF},    // colours without their flags count for nothing
        {0x10, 0x0C, 0xFF0000FF}, // reversed: the blue foreground becomes the background
        {0x10, 0x00, 0xFF000000}, // reversed default: white on black
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Buffer().MoveCursor(int(i) * 2, 2);
        Buffer().PutChar(' ', cases[i].attribute, cases[i].colour);
        Buffer().FlushRun();
    }
    Scr().ReleaseDC();
    const QImage picture = Drawn();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QPoint cell(int(i) * 2 * Scr().CellWidth(), 2 * Scr().CellHeight());
        EXPECT_EQ(picture.pixel(cell + QPoint(1, 1)), cases[i].background) << "case " << i;
    }
}

TEST(TerminalCaret, TheCaretShowsAtTheCursorOnlyWhileTheConsoleHasTheFocus)
{
    AppInstance app;
    CScriptedPromptService prompts;
    QWidget host;
    auto* wnd = new CTerminalWnd(&host);
    auto* other = new QLineEdit(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(wnd);
    layout->addWidget(other);
    host.show();
    QApplication::setActiveWindow(&host);
    wnd->setFocus();
    ASSERT_TRUE(WaitFor([wnd] { return wnd->hasFocus(); }, 5000));
    const std::string text = "abc\r\nde";
    wnd->Link().ShowConsoleText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CTerminalScreen& screen = wnd->Screen();
    const QRect cell(2 * screen.CellWidth(), screen.CellHeight(), screen.CellWidth(),
                     screen.CellHeight());
    EXPECT_TRUE(screen.IsCaretVisible());
    EXPECT_EQ(screen.CaretRect(), cell);
    // The caret is a block over its cell: the blank cell under it shows black.
    QImage target(wnd->viewport()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&target);
        screen.Paint(painter, QRegion(target.rect()));
    }
    EXPECT_EQ(target.pixel(cell.center()), 0xFF000000);
    EXPECT_EQ(target.pixel(cell.center() + QPoint(screen.CellWidth(), 0)), 0xFFFFFFFF);

    other->setFocus();
    ASSERT_TRUE(WaitFor([other] { return other->hasFocus(); }, 5000));
    EXPECT_FALSE(screen.IsCaretVisible());
    EXPECT_TRUE(screen.CaretRect().isEmpty());

    wnd->Link().ShowConsoleText(reinterpret_cast<const uint8_t*>("f"), 1);
    wnd->setFocus();
    ASSERT_TRUE(WaitFor([wnd] { return wnd->hasFocus(); }, 5000));
    EXPECT_TRUE(screen.IsCaretVisible());
    EXPECT_EQ(screen.CaretRect(), cell.translated(screen.CellWidth(), 0));
}
