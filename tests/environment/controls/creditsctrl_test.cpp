// The credits control: markup layout against a table of inputs (malformed and huge ones too),
// scrolling, dragging, the pointer over links and what a click on a link does.
#include "creditsctrl.h"

#include "shellbitmaps.h"
#include "shelltestsupport.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace
{

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

int LineHeight(int size, const char* face = "Arial", bool bold = false)
{
    QFont font(face);
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return QFontMetrics(font).height();
}

int TextWidth(const QString& text, int size = 12, const char* face = "Arial")
{
    QFont font(face);
    font.setPixelSize(size);
    return QFontMetrics(font).horizontalAdvance(text);
}

class CreditsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_parent.resize(WIDTH + 20, HEIGHT + 20);
        ASSERT_TRUE(m_credits->Create(QRect(10, 10, WIDTH, HEIGHT), &m_parent, 0));
    }

    void Lay(const std::string& markup) { m_credits->SetMarkup(markup); }

    void Show()
    {
        m_parent.show();
        ASSERT_TRUE(WaitFor([&] { return m_credits->isVisible(); }));
    }

    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), m_credits->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(m_credits, &event);
    }

    // The colours of the content picture's pixels in a rectangle: opaque ones by value.
    QRgb Pixel(int x, int y) const { return m_credits->ContentPicture().pixel(x, y); }

    AppInstance m_app;
    QWidget m_parent;
    CCreditsCtrl* m_credits = new CCreditsCtrl; // owned by m_parent once created
};

TEST_F(CreditsTest, ContentHeightFollowsLinesTagsAndFonts)
{
    const int h12 = LineHeight(12);
    const struct {
        const char* markup;
        int height;
    } cases[] = {
        // The line end added at the end of the text makes an empty text one blank line high.
        {"", h12},
        {"one line", h12},
        // A line of tags only adds the height of a blank in the font then in force.
        {"<font size='40' >", LineHeight(40)},
        {"<font size='40' ></font>", h12},
        // br ends a line with or without a blank; in capitals only as a name (with a blank).
        {"a<br>b", 2 * h12},
        {"a<br >b", 2 * h12},
        {"a<BR>b", h12},
        {"a<BR >b", 2 * h12},
        // p: the line is finished and one blank line follows.
        {"a<p>b", 3 * h12},
        {"<p>", 3 * h12},
        // "</font>" without an open font tag keeps the initial font.
        {"</font>x</font>", h12},
        // Font sizes 1 to 1999 are taken; 0 and 2000 leave the size.
        {"<font size='0' >x", h12},
        {"<font size='2000' >x", h12},
        {"<font size='1999' >x", LineHeight(1999)},
        {"<font size='-5' >x", h12},
        // Rules: 100 pixels narrower and 2 high without a name, 10 narrower as a name; each
        // advances by its height + 4, after the line before it is finished. The line end added
        // at the end then makes a blank line of its own.
        {"<hr>", 6 + h12},
        {"<hr size='3'>", 7 + h12},
        {"x<hr>", h12 + 6 + h12},
        {"<vspace size='25'>", 25 + h12},
        {"x<vspace size='25'>y", h12 + 25 + h12},
        // A "<" without ">" takes the rest with the final line end: the line never ends.
        {"abc<font", 0},
        {"abc<br", 0},
    };
    for (const auto& c : cases) {
        Lay(c.markup);
        EXPECT_EQ(m_credits->ContentHeight(), c.height) << c.markup;
    }
}

TEST_F(CreditsTest, LinksLieWhereAlignmentAndValignPutThem)
{
    const int w = TextWidth("Link");
    const int h12 = LineHeight(12);
    const struct {
        const char* markup;
        int left;
        int top;
    } cases[] = {
        {"<a href='t'>Link</a>", WIDTH / 2 - w / 2, 0},
        // The alignment in force when the line ends counts.
        {"<font align='left' ><a href='t'>Link</a></font><br>", WIDTH / 2 - w / 2, 0},
        {"<font align='left' ><a href='t'>Link</a><br></font>", 0, 0},
        {"<font align='right' ><a href='t'>Link</a><br></font>", WIDTH - w, 0},
        {"<font align='RIGHT' ><a href='t'>Link</a><br></font>", WIDTH - w, 0},
        {"<font align='middle' ><a href='t'>Link</a><br></font>", WIDTH / 2 - w / 2, 0},
        // hspace moves x; a second line starts below the first.
        {"<font align='left' ><hspace size='30'><a href='t'>Link</a><br></font>", 30, 0},
        {"x<br><font align='left' ><a href='t'>Link</a><br></font>", 0, h12},
        // Each element keeps the valign in force when it was added.
        {"<font size='40' align='left' >X<font size='12' valign='top' ><a href='t'>Link</a>"
         "</font><br>",
         TextWidth("X", 40), 0},
        {"<font size='40' align='left' >X<font size='12' valign='bottom' ><a href='t'>Link</a>"
         "</font><br>",
         TextWidth("X", 40), LineHeight(40) - h12},
        {"<font align='left' ><font size='40' >X</font><a href='t'>Link</a><br></font>",
         TextWidth("X", 40), LineHeight(40) / 2 - h12 / 2},
    };
    for (const auto& c : cases) {
        Lay(c.markup);
        ASSERT_EQ(m_credits->LinkAreas().size(), 1u) << c.markup;
        EXPECT_EQ(m_credits->LinkAreas()[0], QRect(c.left, c.top, w, h12)) << c.markup;
        EXPECT_EQ(m_credits->LinkTargets()[0], "t") << c.markup;
    }
}

TEST_F(CreditsTest, AttributesAreReadOnlyInTheQuotedForm)
{
    const struct {
        const char* markup;
        std::vector<std::string> targets;
    } cases[] = {
        {"<a href='https://x.example/'>A</a> <a href=\"#5\">B</a>", {"https://x.example/", "#5"}},
        // The link ends at "</a>" or an empty target; the text after it is no link.
        {"<a href='u'>A</a>B<a href=''>C</a>", {"u"}},
        {"<a href='u'>A<br>B</a>C", {"u", "u"}},
        // The quote must follow "=" at once; a blank between drops the attribute.
        {"<a href= 'u'>A</a>", {}},
        {"<a href ='u'>A</a>", {}},
        {"<a HREF='u'>A</a>", {"u"}},
        // A ">" inside a quoted value ends the tag there: the value never completes.
        {"<a href='x>y'>z</a>", {}},
        // Without a blank a tag has no name, so no attribute counts.
        {"<a>A</a>", {}},
        // A quote of the other kind inside a value is part of it.
        {"<a href=\"it's\">A</a>", {"its"}},
    };
    for (const auto& c : cases) {
        Lay(c.markup);
        EXPECT_EQ(m_credits->LinkTargets(), c.targets) << c.markup;
    }
}

TEST_F(CreditsTest, ColoursRulesAndImagesReachThePictures)
{
    const QRgb shadow = QApplication::palette().color(QPalette::Dark).rgba();
    // A rule without attributes: 100 narrower, 2 high, 2 below the line top, in the shadow colour.
    Lay("<hr>");
    EXPECT_EQ(Pixel(50, 2), shadow);
    EXPECT_EQ(Pixel(WIDTH - 51, 3), shadow);
    EXPECT_EQ(qAlpha(Pixel(49, 2)), 0);
    EXPECT_EQ(qAlpha(Pixel(50, 4)), 0);
    EXPECT_EQ(qAlpha(m_credits->HoverPicture().pixel(50, 2)), 0) << "rules are drawn once";

    Lay("<hr color='152,0,0' width='100' size='5' align='right'>");
    EXPECT_EQ(Pixel(WIDTH - 100, 2), qRgb(152, 0, 0));
    EXPECT_EQ(Pixel(WIDTH - 1, 6), qRgb(152, 0, 0));
    EXPECT_EQ(qAlpha(Pixel(WIDTH - 101, 2)), 0);
    EXPECT_EQ(m_credits->ContentHeight(), 9 + LineHeight(12));

    // Colour values: "r,g,b", "none", "transparant"; anything else leaves the colour.
    const struct {
        const char* background;
        std::optional<QRgb> expected; // nothing: no opaque background
    } colours[] = {
        {"152,0,0", qRgb(152, 0, 0)},
        {"0,256,511", qRgb(0, 0, 255)},
        {"none", std::nullopt},
        {"transparant", std::nullopt},
        {"NONE", std::nullopt},  // unchanged: the initial background
                                 // is none
        {"red", std::nullopt},   // unchanged
        {"12,34", std::nullopt}, // one comma: unchanged
    };
    for (const auto& c : colours) {
        Lay(std::string("<font align='left' background='") + c.background + "' >M<br>");
        const QRgb corner = Pixel(0, 0);
        if (c.expected)
            EXPECT_EQ(corner, *c.expected) << c.background;
        else
            EXPECT_EQ(qAlpha(corner), 0) << c.background;
    }
    // Text in "no colour" cuts its letters out of an opaque background.
    Lay("<font align='left' size='40' color='none' background='0,0,255' >MMM<br>");
    int holes = 0;
    for (int x = 0; x < TextWidth("MMM", 40); ++x)
        for (int y = 0; y < LineHeight(40); ++y)
            holes += qAlpha(Pixel(x, y)) < 255;
    EXPECT_GT(holes, 50);

    // A link looks as its font says until the pointer is over it; then as its own attributes say.
    Lay("<font color='0,0,160' ><a href='u' color='255,0,0' background='0,255,0' >Link</a>");
    ASSERT_EQ(m_credits->LinkAreas().size(), 1u);
    const QRect link = m_credits->LinkAreas()[0];
    int red = 0, blue = 0, green = 0;
    for (int y = link.top(); y <= link.bottom(); ++y)
        for (int x = link.left(); x <= link.right(); ++x) {
            const QRgb normal = Pixel(x, y);
            const QRgb hover = m_credits->HoverPicture().pixel(x, y);
            blue += qBlue(normal) > 100 && qRed(normal) < 50;
            red += qRed(hover) > 200 && qGreen(hover) < 50;
            green += hover == qRgb(0, 255, 0);
            EXPECT_EQ(qRed(normal) > 200, false);
        }
    EXPECT_GT(blue, 10);
    EXPECT_GT(red, 10);
    EXPECT_GT(green, 10);

    // Pictures keep their alpha: the separator's soft edges stay partly transparent, and no
    // colour key is left in them.
    ASSERT_FALSE(LoadShellBitmap(IDB_CREDITS_RULE).isNull());
    Lay("<img src='#252'>");
    int soft = 0;
    int magenta = 0;
    const QImage& picture = m_credits->ContentPicture();
    for (int y = 0; y < std::min(picture.height(), m_credits->ContentHeight()); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            soft += alpha > 0 && alpha < 255;
            magenta += picture.pixel(x, y) == qRgb(255, 0, 255);
        }
    EXPECT_GT(soft, 0);
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(m_credits->ContentHeight(), LoadShellBitmap(IDB_CREDITS_RULE).height() + 4);
    // A source of another form, or one that names no picture, adds nothing.
    for (const char* markup : {"<img src='252'>", "<img src='#9999'>", "<img src=''>"}) {
        Lay(markup);
        EXPECT_EQ(m_credits->ContentHeight(), LineHeight(12)) << markup;
    }
}

TEST_F(CreditsTest, MalformedAndHugeValuesStayWithinBounds)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<font size='13' >";
    std::string endless(1 << 20, 'W');
    std::string manyLinks;
    for (int i = 0; i < 20000; ++i)
        manyLinks += "<a href='x'>.</a>";
    const std::string cases[] = {
        "<vspace size='99999999999999999999'>",
        "<vspace size='-2147483648'>x",
        "<hspace size='2147483647'>x<hspace size='2147483647'>y",
        "<img src='#252' border='2147483647'>",
        "<img src='#252' border='-2147483647'>",
        "<img src='#65788'>", // 65788 & 0xFFFF is 252
        "<hr width='2147483647' size='2147483647' align='right'>",
        "<hr width='-2147483647' size='-2147483647'>",
        "<font size='1999' >" + std::string(5000, 'M'),
        "<font face='" + std::string(100000, 'f') + "' >x",
        "<a href='#x#99999999999' style='bbbb' size='1999'>y",
        deep + "x",
        endless,
        manyLinks,
        std::string("\0<br>\0", 6),
        "<<<<>>>>''''\"\"\"\"====",
    };
    Show();
    for (const std::string& markup : cases) {
        Lay(markup);
        const std::string label = markup.substr(0, 60);
        EXPECT_LE(m_credits->ContentPicture().width(), 2048) << label;
        EXPECT_LE(m_credits->ContentPicture().height(), CCreditsCtrl::PICTURE_HEIGHT) << label;
        EXPECT_GE(m_credits->ContentHeight(), 0) << label;
        EXPECT_LE(m_credits->ContentHeight(), 1000000) << label;
        // Scrolling, hit tests and painting work on whatever the layout made.
        for (int i = 0; i < 3; ++i)
            m_credits->ScrollStep();
        m_credits->repaint();
        (void)m_credits->HitTest(QPoint(5, 5));
    }
    // A control of no size lays out and paints without a picture.
    m_credits->resize(0, 0);
    Lay("<hr>x<br><img src='#252'>");
    m_credits->ScrollStep();
    m_credits->resize(1, 1);
    m_credits->ScrollStep();
}

TEST_F(CreditsTest, ScrollingWrapsAndDraggingMovesTheText)
{
    Show();
    // A content that fits: the offset still counts, but a press starts no drag.
    Lay("short");
    const int fits = m_credits->ContentHeight();
    m_credits->ScrollStep();
    Send(QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_FALSE(m_credits->IsDragging());
    EXPECT_TRUE(m_credits->IsScrolling());
    Send(QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_LE(m_credits->ScrollOffset(), fits);

    // A tall content counts 1, 2, ... up to its height and starts again at 1.
    Lay("<vspace size='1000'>");
    const int height = m_credits->ContentHeight();
    ASSERT_GT(height, HEIGHT);
    while (m_credits->ScrollOffset() != 1)
        m_credits->ScrollStep();
    for (int expected = 2; expected <= height; ++expected) {
        m_credits->ScrollStep();
        ASSERT_EQ(m_credits->ScrollOffset(), expected);
    }
    m_credits->ScrollStep();
    EXPECT_EQ(m_credits->ScrollOffset(), 1);

    // Dragging stops the timer and moves the text with the pointer, around the end.
    for (int i = 0; i < 9; ++i)
        m_credits->ScrollStep();
    ASSERT_EQ(m_credits->ScrollOffset(), 10);
    Send(QEvent::MouseButtonPress, QPoint(50, 100));
    EXPECT_TRUE(m_credits->IsDragging());
    EXPECT_FALSE(m_credits->IsScrolling());
    Send(QEvent::MouseMove, QPoint(50, 60));
    EXPECT_EQ(m_credits->ScrollOffset(), 50);
    Send(QEvent::MouseMove, QPoint(50, 150));
    EXPECT_EQ(m_credits->ScrollOffset(), height - 40);
    Send(QEvent::MouseButtonRelease, QPoint(50, 150));
    EXPECT_FALSE(m_credits->IsDragging());
    EXPECT_TRUE(m_credits->IsScrolling());
    EXPECT_EQ(m_credits->ScrollOffset(), height - 39);
}

TEST_F(CreditsTest, PointerOverLinksAndHitTestsOfScrolledText)
{
    Show();
    Lay("<vspace size='200'><a href='u'>Link</a><vspace size='400'>");
    ASSERT_EQ(m_credits->LinkAreas().size(), 1u);
    const QRect area = m_credits->LinkAreas()[0];
    m_credits->m_hNormalCursor = QCursor(Qt::ArrowCursor);
    // Unscrolled (offset 0) the link lies at its own place.
    Send(QEvent::MouseMove, area.center());
    EXPECT_EQ(m_credits->HoverRect(), area);
    EXPECT_EQ(m_credits->cursor().shape(), Qt::PointingHandCursor);
    Send(QEvent::MouseMove, area.center() + QPoint(0, 40));
    EXPECT_TRUE(m_credits->HoverRect().isEmpty());
    EXPECT_EQ(m_credits->cursor().shape(), Qt::ArrowCursor);
    // Scrolled by 150 it lies 150 higher; near the end the start of the text wraps into view.
    for (int i = 0; i < 150; ++i)
        m_credits->ScrollStep();
    EXPECT_EQ(m_credits->HitTest(area.center() - QPoint(0, 150)), 0);
    EXPECT_EQ(m_credits->HitTest(area.center()), -1);
    const int height = m_credits->ContentHeight();
    while (m_credits->ScrollOffset() != height - 50)
        m_credits->ScrollStep();
    EXPECT_EQ(m_credits->HitTest(area.center() + QPoint(0, 50)), 0);
}

TEST_F(CreditsTest, LinksCallTheOwnerBackOrGoToTheOpenerWithoutBlocking)
{
    Show();
    std::vector<std::string> calls;
    for (int number : {5, 7})
        m_credits->SetLinkCallback(number, [&calls, number](const std::optional<std::string>& arg) {
            calls.push_back(std::to_string(number) + ":" + arg.value_or("(none)"));
        });
    Lay("<font align='left' ><a href='#7'>A</a><br><a href='#the arg#5'>B</a><br>"
        "<a href='#0'>C</a><br><a href='#x#12'>D</a><br><a href='##5'>E</a><br>"
        "<a href='https://www.pellwick.example/?a=1&b=$(x)'>F</a><br></font>");
    ASSERT_EQ(m_credits->LinkAreas().size(), 6u);
    FakeOpener opener(15);
    for (size_t i = 0; i < 5; ++i)
        Send(QEvent::MouseButtonPress, m_credits->LinkAreas()[i].center());
    EXPECT_EQ(calls, (std::vector<std::string>{"7:(none)", "5:the arg", "5:"}));
    EXPECT_FALSE(m_credits->IsDragging());

    // The opener takes 15 seconds; the click returns long before it ends.
    Send(QEvent::MouseButtonPress, m_credits->LinkAreas()[5].center());
    EXPECT_TRUE(m_credits->HoverRect().isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(opener.DoneFile())));
    ASSERT_TRUE(
        WaitFor([&] { return QFile::exists(QString::fromStdString(opener.ArgsFile())); }, 20000));
    EXPECT_EQ(opener.Args(), "https://www.pellwick.example/?a=1&b=$(x)|");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(CreditsTest, SettingTheTextGivesThePreviousOneAndFormats)
{
    EXPECT_EQ(m_credits->SetMarkup("first"), "");
    EXPECT_EQ(m_credits->FormatMarkup("<img src='#%d'>%s", 252, "x"), "first");
    EXPECT_EQ(m_credits->GetMarkup(), "<img src='#252'>x");
    // Before the window exists the text is only kept; the first size lays it out.
    CCreditsCtrl* later = new CCreditsCtrl;
    later->SetMarkup("<hr>");
    EXPECT_EQ(later->ContentHeight(), 0);
    ASSERT_TRUE(later->Create(QRect(0, 0, 200, 100), &m_parent, 0));
    EXPECT_EQ(later->ContentHeight(), 6 + LineHeight(12));
    // A control made over a dialog control takes that control's rectangle.
    auto* placeholder = new QWidget(&m_parent);
    placeholder->setObjectName("1240");
    placeholder->setGeometry(30, 40, 120, 90);
    auto* over = new CCreditsCtrl;
    ASSERT_TRUE(over->Create(1240, &m_parent, 0));
    EXPECT_EQ(over->geometry(), QRect(30, 40, 120, 90));
    auto* none = new CCreditsCtrl;
    EXPECT_FALSE(none->Create(4711, &m_parent, 0));
    delete none;
}

} // namespace
