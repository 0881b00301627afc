// The credits control: the markup laid out once into a normal and a hover picture, then scrolled
// by copying pictures; links, the pointer and dragging.
#include "creditsctrl.h"

#include "controlid.h"
#include "nocase.h"
#include "resstrings.h"
#include "shellbitmaps.h"
#include "shellopen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <cstdio>

// Parses HTML-like markup character by character and draws it line by line into two pictures of
// equal size, one normal and one with links in their hover style. Layout makes that pass on
// creation, new markup or a new size, and records link areas and targets in content coordinates. A
// single-shot timer then advances the scroll offset, and painting copies rows from the pictures,
// wrapping at the content height. HitTest and paintEvent must wrap the offset alike, or links and
// pictures drift apart. A press opens a link or starts a drag, which stops the timer until the
// release.
bool CCreditsCtrl::s_bFirstPaint = true;

namespace
{

// The markup is outside input: these keep every size, position and picture within bounds, so
// that no value of it can overflow, allocate without end or divide by zero.
constexpr int MAX_PICTURE_WIDTH = 2048;                // the widest content picture
constexpr int MAX_EXTENT = 1000000;                    // x, y and the content height
constexpr int MAX_SIDE = CCreditsCtrl::PICTURE_HEIGHT; // an element's, a border's or a rule's side
constexpr size_t MAX_TEXT_RUN = 4096; // characters of one text element (more never fit)
constexpr size_t MAX_LINE_ELEMENTS = 10000;
constexpr size_t MAX_LINKS = 100000;
constexpr size_t MAX_STACK = 1000; // nested font tags
constexpr size_t MAX_FACE = 259;

// Callers add in long long and clamp afterwards, so the sum of two int values cannot overflow
// before it is limited.
int Clamp(long long value, int low, int high)
{
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

// A decimal value as the run-time library's atoi reads it (blanks, a sign, leading digits), but
// saturating instead of overflowing.
int DecimalValue(const std::string& text)
{
    // The blanks skipped are the space and the characters from tab to carriage return. Text
    // without leading digits gives 0, and whatever follows the digits is ignored.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capping at 2^32 after each digit keeps the next multiplication by ten well within long long.
    // "99999999999" stops at 2^32 and the final clamp makes it INT_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    return Clamp(negative ? -value : value, INT_MIN, INT_MAX);
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A colour value: "r,g,b" with each part's low 8 bits; "none" and "transparant" for no colour;
// anything else leaves the colour as it is.
void ReadColor(const std::string& value, COLORREF& color)
{
    if (value.empty())
        return;
    // The comparison is exact, case and spelling included; another word has no comma and so
    // changes nothing.
    if (value == "none" || value == "transparant") {
        color = CCreditsCtrl::TRANSPARENT_VALUE;
        return;
    }
    const size_t first = value.find(',');
    if (first == std::string::npos)
        return;
    const size_t second = value.find(',', first + 1);
    if (second == std::string::npos)
        return;
    const unsigned red = static_cast<unsigned>(DecimalValue(value.substr(0, first)));
    const unsigned green =
        static_cast<unsigned>(DecimalValue(value.substr(first + 1, second - first - 1)));
    const unsigned blue = static_cast<unsigned>(DecimalValue(value.substr(second + 1)));
    // All three parts are read before the colour is written, so a value with fewer than two commas
    // leaves it untouched.
    color = RGB(red, green, blue);
}

// "-b" switches a style off, "b" on (either case); the same for i, u and s.
void ReadStyle(const std::string& value, char letter, int& field)
{
    const char upper = static_cast<char>(letter - 'a' + 'A');
    const std::string off = std::string("-") + letter;
    const std::string offUpper = std::string("-") + upper;
    // The off form has to be tested first, because "-b" also contains "b". A value that names
    // neither form keeps the field, so "-b,i" clears bold, sets italic and leaves underline and
    // strikeout as inherited.
    if (Contains(value, off.c_str()) || Contains(value, offUpper.c_str()))
        field = 0;
    else if (value.find(letter) != std::string::npos || value.find(upper) != std::string::npos)
        field = 1;
}

QColor Color(COLORREF color)
{
    return color == CCreditsCtrl::TRANSPARENT_VALUE ? QColor(Qt::transparent) : ColorFromRef(color);
}

QColor ButtonShadow()
{
    return QApplication::palette().color(QPalette::Dark);
}

QImage NewPicture(int width, int height)
{
    // A null picture stands for an empty area; the drawing code checks for it rather than painting
    // on it.
    if (width <= 0 || height <= 0)
        return {};
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// The hot spot is the picture's top left corner. No picture gives no cursor, for which the callers
// show a blank one.
std::optional<QCursor> LoadCursorResource(int id)
{
    const QImage picture = LoadShellBitmap(id & 0xFFFF);
    if (picture.isNull())
        return std::nullopt;
    return QCursor(QPixmap::fromImage(picture), 0, 0);
}

} // namespace

// One run of the markup from the initial state into the control's pictures and link lists.
class CCreditsCtrl::CLayout
{
  public:
    // Starts both stacks with one entry, the defaults, which is never popped, so back() is valid
    // throughout the run. The painters are begun only on pictures that exist; at width 0 the
    // layout still runs and measures, but draws nothing.
    CLayout(CCreditsCtrl& ctrl, int width) : m_ctrl(ctrl), m_width(width)
    {
        font_attribs font;
        font.face = "Arial";
        font.size = 12;
        font.color = 0;
        font.background = TRANSPARENT_VALUE;
        m_fonts.push_back(font);
        general_attribs general;
        general.align = 1;
        general.valign = 1;
        general.width = width;
        general.height = PICTURE_HEIGHT;
        m_generals.push_back(general);
        m_workFont = font;
        m_workGeneral = general;
        if (!m_ctrl.m_content.isNull())
            m_content.begin(&m_ctrl.m_content);
        if (!m_ctrl.m_hover.isNull())
            m_hover.begin(&m_ctrl.m_hover);
    }

    // Reads the text with a line end added; gives the content height.
    int Run(const std::string& markup)
    {
        // The added line end flushes the last line, which would otherwise stay undrawn when the
        // markup does not end in one.
        const std::string text = markup + '\n';
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char before = i > 0 ? text[i - 1] : '\0';
            if (!m_inTag)
                Outside(c);
            else
                Inside(c, before);
        }
        return m_y;
    }

    // The lowest row that anything was drawn into.
    int Bottom() const { return m_bottom; }

  private:
    // One piece of a line, held back until the line is complete, since its final place depends on
    // the whole line's width and height. The horizontal position in place is relative to the
    // line's start.
    struct Element {
        line_rect place;
        QImage normal;
        QImage hover;
    };

    void Outside(char c)
    {
        if (c == '<') {
            // The text so far belongs to the font and link in force before this tag, so it must
            // become an element before the tag can change either.
            FlushText();
            m_inTag = true;
            m_hasName = false;
            m_name.clear();
            m_token.clear();
            m_quote = 0;
        } else if (c == '\n') {
            LineEnd();
        } else {
            // Characters over the limit are dropped, but the line still counts as having content.
            if (m_text.size() < MAX_TEXT_RUN)
                m_text += c;
            m_lineEmpty = false;
        }
    }

    void Inside(char c, char before)
    {
        // Tested before the quotes, so a '>' ends the tag even within a quoted value.
        if (c == '>') {
            EndAction();
            m_token.clear();
            m_inTag = false;
            m_quote = 0;
        } else if (c == ' ' && m_quote == 0) {
            // The first blank after the tag's word fixes its name and sets up defaults before any
            // attribute is read. A tag without a blank, such as <br>, never gets a name, and
            // EndAction looks at the token instead.
            if (!m_token.empty() && !m_hasName) {
                m_name = ToLowerAscii(m_token);
                m_hasName = true;
                StartAction();
            }
            m_token.clear();
        } else if (c == '"' || c == '\'') {
            // The quote that opened the value closes it and applies the attribute at once, so
            // attributes take effect in the order written.
            if (m_quote == c) {
                AttributeAction(m_token);
                m_token.clear();
                m_quote = 0;
            } else if (before == '=') {
                // The token holds the attribute's name with its '=', which is cut off: size=
                // becomes size. A value only begins if its quote directly follows the '='.
                std::string name =
                    m_token.empty() ? m_token : m_token.substr(0, m_token.size() - 1);
                while (!name.empty() && name.back() == ' ')
                    name.pop_back();
                m_attribute = ToLowerAscii(name);
                m_token.clear();
                m_quote = c;
            }
        } else {
            m_token += c;
        }
    }

    void StartAction()
    {
        if (m_name == "font") {
            // Work on copies of the innermost settings: what the tag does not mention is
            // inherited, and nothing changes for the text until EndAction pushes the copies.
            m_workFont = m_fonts.back();
            m_workGeneral = m_generals.back();
        } else if (m_name == "a") {
            m_link = font_attribs{};
            // Empty face, size 0 and the INHERIT values mark what the link leaves open;
            // CompleteLink fills them from the surrounding font when the text is drawn.
            m_link.face.clear();
            m_link.size = 0;
            m_link.bold = m_link.italic = m_link.underline = m_link.strikeout = INHERIT_STYLE;
            m_link.color = m_link.background = INHERIT_COLOR;
        } else if (m_name == "img") {
            m_imageSource.clear();
            m_imageColor = TRANSPARENT_VALUE;
            m_imageBorder = 2;
        } else if (m_name == "hr") {
            ResetRule(10);
        }
    }

    // Sets the rule's defaults. With a control 300 wide, a rule tag with attributes starts from a
    // width of 290 and a bare <hr> from 200.
    void ResetRule(int narrower)
    {
        m_ruleColor = RefFromColor(ButtonShadow());
        m_ruleHeight = 2;
        m_ruleWidth = m_workGeneral.width - narrower;
        m_ruleAlign = 1;
    }

    static void FontAttribute(const std::string& name, const std::string& value, font_attribs& font)
    {
        if (name == "size") {
            const int size = DecimalValue(value);
            // A size outside this range keeps the former one. As 0 can never be set, it is free to
            // mean "inherit" in a link.
            if (size >= 1 && size <= 1999)
                font.size = size;
        } else if (name == "face") {
            font.face = value.substr(0, MAX_FACE);
        } else if (name == "style") {
            ReadStyle(value, 'b', font.bold);
            ReadStyle(value, 'i', font.italic);
            ReadStyle(value, 'u', font.underline);
            ReadStyle(value, 's', font.strikeout);
        } else if (name == "color") {
            ReadColor(value, font.color);
        } else if (name == "background") {
            ReadColor(value, font.background);
        }
    }

    void AttributeAction(const std::string& value)
    {
        if (!m_hasName)
            return;
        const std::string& name = m_attribute;
        if (m_name == "font") {
            FontAttribute(name, value, m_workFont);
            if (name == "align") {
                const std::string v = ToLowerAscii(value);
                if (v == "left")
                    m_workGeneral.align = 0;
                else if (v == "center")
                    m_workGeneral.align = 1;
                else if (v == "right")
                    m_workGeneral.align = 2;
            } else if (name == "valign") {
                const std::string v = ToLowerAscii(value);
                if (v == "top")
                    m_workGeneral.valign = 0;
                else if (v == "middle")
                    m_workGeneral.valign = 1;
                else if (v == "bottom")
                    m_workGeneral.valign = 2;
            }
        } else if (m_name == "a") {
            // The target stays set after the tag closes, so that the following text and images
            // become link elements until </a> clears it.
            if (name == "href")
                m_target = value;
            else
                FontAttribute(name, value, m_link);
        } else if (m_name == "img") {
            if (name == "src" && !value.empty()) {
                m_imageSource = value;
            } else if (name == "color") {
                ReadColor(value, m_imageColor);
            } else if (name == "border" && !value.empty()) {
                m_imageBorder = Clamp(DecimalValue(value), 0, MAX_SIDE);
            }
        } else if (m_name == "hr") {
            if (value.empty())
                return;
            if (name == "color") {
                ReadColor(value, m_ruleColor);
            } else if (name == "width") {
                m_ruleWidth = DecimalValue(value);
            } else if (name == "size") {
                m_ruleHeight = DecimalValue(value);
            } else if (name == "align") {
                const std::string v = ToLowerAscii(value);
                m_ruleAlign = v == "left" ? 0 : v == "right" ? 2 : 1;
            }
        } else if (m_name == "vspace" && name == "size") {
            // The space takes effect here, not at the end of the tag. A started line is put out
            // first so that it stays above the gap.
            if (!m_lineEmpty)
                FinishLine();
            DropLine();
            // The value may be negative and pull later lines up over earlier ones: from 40, a size
            // of -15 gives 25 and -50 stops at 0. Content height can therefore end up less than
            // the lowest row drawn, which is why Bottom is tracked separately.
            m_y = Clamp(static_cast<long long>(m_y) + DecimalValue(value), 0, MAX_EXTENT);
        } else if (m_name == "hspace" && name == "size") {
            // Moves the next element's start on the line. It does not mark the line as used, so a
            // line with nothing else still ends as a blank one.
            m_x = Clamp(static_cast<long long>(m_x) + DecimalValue(value), 0, MAX_EXTENT);
        }
    }

    void EndAction()
    {
        if (m_hasName) {
            if (m_name == "font") {
                // At the nesting limit the innermost entry is overwritten instead, which bounds
                // memory while the new settings still apply.
                if (m_fonts.size() < MAX_STACK) {
                    m_fonts.push_back(m_workFont);
                    m_generals.push_back(m_workGeneral);
                } else {
                    m_fonts.back() = m_workFont;
                    m_generals.back() = m_workGeneral;
                }
            } else if (m_name == "hr") {
                Rule();
            } else if (m_name == "img") {
                if (!m_imageSource.empty()) {
                    ImageElement();
                    m_imageColor = TRANSPARENT_VALUE;
                    m_imageBorder = 0;
                    m_imageSource.clear();
                }
            } else if (m_name == "br") {
                LineEnd();
            } else if (m_name == "p") {
                // The first call ends the current line and the second, now on an empty line, adds
                // a blank line's height.
                LineEnd();
                LineEnd();
            }
            return;
        }
        if (m_token == "/font") {
            // The stacks are pushed and popped together. The check keeps the initial entry, so
            // surplus closing tags do nothing.
            if (m_fonts.size() > 1)
                m_fonts.pop_back();
            if (m_generals.size() > 1)
                m_generals.pop_back();
        } else if (m_token == "hr") {
            // A bare <hr> never passed StartAction, so its defaults are set here.
            ResetRule(100);
            Rule();
        } else if (m_token == "/a") {
            m_target.clear();
        } else if (m_token == "br") {
            LineEnd();
        } else if (m_token == "p") {
            LineEnd();
            LineEnd();
        }
    }

    static QFont MakeFont(const font_attribs& attributes)
    {
        QFont font(QString::fromUtf8(attributes.face.c_str()));
        // Sizes are in pixels, which keeps the layout independent of the screen's resolution in
        // points.
        font.setPixelSize(std::max(1, attributes.size));
        font.setWeight(attributes.bold ? QFont::Bold : QFont::Normal);
        font.setItalic(attributes.italic != 0);
        font.setUnderline(attributes.underline != 0);
        font.setStrikeOut(attributes.strikeout != 0);
        return font;
    }

    // Replaces each open value of the link by that of the font around the text. The stored link
    // stays as it is, so it can be completed afresh when the font changes within it.
    static font_attribs CompleteLink(const font_attribs& link, const font_attribs& font)
    {
        font_attribs result = link;
        if (result.face.empty())
            result.face = font.face;
        if (result.size == 0)
            result.size = font.size;
        for (auto [field, inherited] :
             {std::pair{&result.bold, font.bold}, std::pair{&result.italic, font.italic},
              std::pair{&result.underline, font.underline},
              std::pair{&result.strikeout, font.strikeout}})
            if (*field == INHERIT_STYLE)
                *field = inherited;
        if (result.color == INHERIT_COLOR)
            result.color = font.color;
        if (result.background == INHERIT_COLOR)
            result.background = font.background;
        return result;
    }

    // The text on one line in the font's colours, on a field of no colour; only the part that
    // can lie within the line picture is made.
    QImage TextPicture(const QString& text, const QFont& font, const font_attribs& attributes,
                       int width, int height) const
    {
        // The picture is cut at the width left from the element's start: at 250 in a width of 300,
        // a text 120 wide gets 50. Past the right edge nothing is left and the picture is null,
        // though the element still takes its full width in the line.
        QImage picture = NewPicture(std::min(width, m_width - m_x), std::min(height, MAX_SIDE));
        if (picture.isNull())
            return picture;
        QPainter painter(&picture);
        if (attributes.background != TRANSPARENT_VALUE)
            painter.fillRect(picture.rect(), Color(attributes.background));
        painter.setFont(font);
        if (attributes.color == TRANSPARENT_VALUE) {
            // Text in "no colour" cuts the letters out of its background.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            // This mode uses only the pen's opacity, so an opaque pen of another colour would cut
            // the same letters.
            painter.setPen(Qt::black);
        } else {
            painter.setPen(Color(attributes.color));
        }
        // drawText takes the baseline, so the ascent puts the top of the text at row 0.
        painter.drawText(0, QFontMetrics(font).ascent(), text);
        return picture;
    }

    // Turns the collected text into one element in the current font. Inside a link it makes a
    // second picture in the link's style.
    void FlushText()
    {
        if (m_text.empty())
            return;
        const QString text = QString::fromUtf8(m_text.data(), static_cast<int>(m_text.size()));
        m_text.clear();
        const font_attribs& attributes = m_fonts.back();
        const QFont font = MakeFont(attributes);
        const QFontMetrics metrics(font);
        int width = Clamp(metrics.horizontalAdvance(text), 0, MAX_EXTENT);
        int height = Clamp(metrics.height(), 0, MAX_SIDE);
        QImage hover;
        if (!m_target.empty()) {
            const font_attribs link = CompleteLink(m_link, attributes);
            const QFont linkFont = MakeFont(link);
            const QFontMetrics linkMetrics(linkFont);
            const int linkWidth = Clamp(linkMetrics.horizontalAdvance(text), 0, MAX_EXTENT);
            // Both pictures share one box, so hovering does not shift the line. If the link's
            // style is wider, for example bold, the box takes that style's width and height.
            if (linkWidth > width) {
                width = linkWidth;
                height = Clamp(linkMetrics.height(), 0, MAX_SIDE);
            }
            hover = TextPicture(text, linkFont, link, width, height);
        }
        QImage normal = TextPicture(text, font, attributes, width, height);
        // Outside a link the hover picture gets the same content as the normal one.
        if (m_target.empty())
            hover = normal;
        AddElement(width, height, std::move(normal), std::move(hover));
    }

    // EndAction calls this only with a source that is not empty, which reading its first character
    // relies on. A source that is not "#number", or a number without a picture, adds nothing to
    // the line.
    void ImageElement()
    {
        if (m_imageSource[0] != '#')
            return;
        const int id = DecimalValue(m_imageSource.substr(1)) & 0xFFFF;
        const QImage bitmap = LoadShellBitmap(id);
        if (bitmap.isNull())
            return;
        const int border = m_imageBorder;
        const int width =
            Clamp(static_cast<long long>(bitmap.width()) + 2LL * border, 0, MAX_EXTENT);
        const int height =
            Clamp(static_cast<long long>(bitmap.height()) + 2LL * border, 0, MAX_SIDE);
        auto make = [&](COLORREF fill) {
            QImage picture = NewPicture(std::min(width, m_width - m_x), height);
            if (!picture.isNull()) {
                QPainter painter(&picture);
                // The colour covers the whole box, so it shows as the border and also through
                // transparent parts of the bitmap.
                painter.fillRect(picture.rect(), Color(fill));
                painter.drawImage(border, border, bitmap);
            }
            return picture;
        };
        QImage normal = make(m_imageColor);
        QImage hover = normal;
        if (!m_target.empty()) {
            const COLORREF back = m_link.background;
            // In a link, the link's background takes the place of the border colour while
            // hovering; if it has none, both pictures look alike.
            hover = make(back == INHERIT_COLOR ? m_imageColor : back);
        }
        AddElement(width, height, std::move(normal), std::move(hover));
    }

    void AddElement(int width, int height, QImage normal, QImage hover)
    {
        m_lineHeight = std::max(m_lineHeight, height);
        // Elements beyond the limit are not kept, but their size still counts for the line's
        // height and the position of what follows.
        if (m_line.size() < MAX_LINE_ELEMENTS) {
            Element element;
            element.place.rect = QRect(m_x, 0, width, height);
            element.place.valign = m_generals.back().valign;
            element.place.link = m_target;
            element.normal = std::move(normal);
            element.hover = std::move(hover);
            m_line.push_back(std::move(element));
        }
        m_x = Clamp(static_cast<long long>(m_x) + width, 0, MAX_EXTENT);
        m_lineEmpty = false;
    }

    int BlankHeight() const { return QFontMetrics(MakeFont(m_fonts.back())).height(); }

    void LineEnd()
    {
        // An empty line moves down by the current font's height. Otherwise the pending text has to
        // become an element before the line is measured and drawn.
        if (m_lineEmpty) {
            m_y = Clamp(static_cast<long long>(m_y) + BlankHeight(), 0, MAX_EXTENT);
        } else {
            FlushText();
            FinishLine();
        }
        DropLine();
        m_text.clear();
        m_lineEmpty = true;
    }

    void DropLine()
    {
        m_line.clear();
        m_lineHeight = 0;
        m_x = 0;
    }

    // Draws in one of the two pictures and notes the lowest row reached, capped at MAX_EXTENT.
    // Without an active painter or a picture it does nothing.
    void Draw(QPainter& painter, const QPoint& at, const QImage& picture)
    {
        if (!painter.isActive() || picture.isNull())
            return;
        painter.drawImage(at, picture);
        m_bottom = std::max(
            m_bottom, Clamp(static_cast<long long>(at.y()) + picture.height(), 0, MAX_EXTENT));
    }

    // Places, draws and records the collected elements, then moves down by the tallest one.
    // Pending text must be flushed before the call, or it misses this line.
    void FinishLine()
    {
        // The alignment in force when the line ends applies to the whole line, while each element
        // keeps the vertical alignment it was added with.
        const general_attribs& general = m_generals.back();
        const int lineWidth = m_x;
        const int lineHeight = m_lineHeight;
        int left = 0;
        if (general.align == 2)
            left = general.width - lineWidth;
        else if (general.align != 0)
            left = general.width / 2 - lineWidth / 2;
        for (const Element& element : m_line) {
            const int height = element.place.rect.height();
            int top = 0;
            if (element.place.valign == 1)
                top = lineHeight / 2 - height / 2;
            else if (element.place.valign == 2)
                top = lineHeight - height;
            const QPoint at(left + element.place.rect.left(), m_y + top);
            Draw(m_content, at, element.normal);
            Draw(m_hover, at, element.hover);
            if (!element.place.link.empty() && m_ctrl.m_linkAreas.size() < MAX_LINKS) {
                // The area and its target are added as a pair, since HitTest's index into one list
                // is used for the other.
                m_ctrl.m_linkAreas.push_back(QRect(at, element.place.rect.size()));
                m_ctrl.m_linkTargets.push_back(element.place.link);
            }
        }
        m_y = Clamp(static_cast<long long>(m_y) + lineHeight, 0, MAX_EXTENT);
        DropLine();
        m_lineEmpty = true;
    }

    // Ends a started line and draws the rule with two empty rows above and below it. A rule 2 high
    // at row 100 fills rows 102 and 103, and the next line starts at 106.
    void Rule()
    {
        if (!m_lineEmpty)
            FinishLine();
        DropLine();
        const int generalWidth = m_generals.back().width;
        const int width = Clamp(m_ruleWidth, 0, MAX_EXTENT);
        const int height = Clamp(m_ruleHeight, 0, MAX_SIDE);
        int left = generalWidth / 2 - width / 2;
        if (m_ruleAlign == 0)
            left = 0;
        else if (m_ruleAlign == 2)
            left = generalWidth - width;
        if (m_content.isActive() && width > 0 && height > 0) {
            // Source mode replaces the pixels, so a rule of no colour clears its area instead of
            // leaving it unchanged.
            m_content.setCompositionMode(QPainter::CompositionMode_Source);
            m_content.fillRect(QRect(left, m_y + 2, width, height), Color(m_ruleColor));
            m_content.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_bottom = std::max(m_bottom, Clamp(m_y + 2LL + height, 0, MAX_EXTENT));
        }
        m_y = Clamp(static_cast<long long>(m_y) + height + 4, 0, MAX_EXTENT);
    }

    CCreditsCtrl& m_ctrl;
    const int m_width;
    QPainter m_content;
    QPainter m_hover;

    // The innermost font is at the back. This stack and the next always have the same depth.
    std::vector<font_attribs> m_fonts;
    std::vector<general_attribs> m_generals;
    font_attribs m_workFont;
    general_attribs m_workGeneral;
    font_attribs m_link;
    // Not empty while inside a link; each element added meanwhile carries a copy.
    std::string m_target;
    std::string m_imageSource;
    COLORREF m_imageColor = TRANSPARENT_VALUE;
    int m_imageBorder = 0;
    COLORREF m_ruleColor = 0;
    int m_ruleWidth = 0;
    int m_ruleHeight = 2;
    int m_ruleAlign = 1;

    std::string m_text;
    std::vector<Element> m_line;
    // Start of the next element, measured from the line's beginning before alignment.
    int m_x = 0;
    // Top row of the current line; at the end of the run it is the content height.
    int m_y = 0;
    int m_lineHeight = 0;
    // True until the line gets text or an element; it decides whether a line end adds a blank line
    // or puts out the collected one.
    bool m_lineEmpty = true;
    int m_bottom = 0;

    bool m_inTag = false;
    bool m_hasName = false;
    // Lower-case name of the tag being read, valid only when m_hasName is set.
    std::string m_name;
    std::string m_token;
    std::string m_attribute;
    // The quote character that opened the current value, or 0 outside a value; blanks separate
    // parts of the tag only while it is 0.
    char m_quote = 0;
};

CCreditsCtrl::CCreditsCtrl()
    : QWidget(nullptr), m_pBackgroundPaint(&CCreditsCtrl::FillBackground),
      m_crBackground(RefFromColor(QApplication::palette().color(QPalette::Button)))
{
    // Each step restarts the timer itself, so slow painting cannot pile up timeouts, and a changed
    // speed applies from the next step.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { ScrollStep(); });
}

CCreditsCtrl::~CCreditsCtrl() = default;

void CCreditsCtrl::FillBackground(QPainter& dc, const QRect& rect, bool, COLORREF color)
{
    dc.fillRect(rect, ColorFromRef(color));
}

bool CCreditsCtrl::Create(const QRect& rect, QWidget* parent, int id, int normalCursorId,
                          int linkCursorId)
{
    // With the number 0, or a resource that cannot be loaded, the pointer is blank over the
    // control outside links.
    if (normalCursorId != 0)
        m_hNormalCursor = LoadCursorResource(normalCursorId);
    else
        m_hNormalCursor.reset();
    if (linkCursorId != 0)
        m_hLinkCursor = LoadCursorResource(linkCursorId);
    // The hand is the default only when no link cursor was asked for and none is held already.
    if (linkCursorId == 0 && !m_hLinkCursor)
        m_hLinkCursor = QCursor(Qt::PointingHandCursor);

    setParent(parent);
    SetControlId(this, id);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and links would not react
    // to a passing pointer.
    setMouseTracking(true);
    setCursor(m_hNormalCursor ? *m_hNormalCursor : QCursor(Qt::BlankCursor));
    setGeometry(rect);
    m_bCreated = true;
    // Comes after the geometry, which sets the width, and before show, so the first paint already
    // has pictures. The size event that showing brings then finds the same rectangle and does not
    // lay out again.
    Layout();
    show();
    // The first step waits ten times as long as later ones, so the start of the credits can be
    // read: a speed of 40 gives 400 ms, then 40 ms a step.
    m_timer.start(10 * std::max(1, m_nTimerSpeed));
    return true;
}

// Takes over the place of an existing control below the parent. Returns false, with nothing
// created, if there is none with that number.
bool CCreditsCtrl::Create(int controlId, QWidget* parent, int id, int normalCursorId,
                          int linkCursorId)
{
    QWidget* control = FindControl(parent, controlId);
    if (!control)
        return false;
    QRect rect = control->geometry();
    // Geometry is relative to the direct parent, so a control nested deeper needs its corner
    // converted to the new parent's coordinates.
    if (control->parentWidget() != parent)
        rect.moveTopLeft(control->parentWidget()->mapTo(parent, rect.topLeft()));
    return Create(rect, parent, id, normalCursorId, linkCursorId);
}

std::string CCreditsCtrl::SetMarkup(const std::string& text)
{
    std::string previous = std::move(m_strContent);
    m_strContent = text;
    // Before creation the markup is only stored; Create lays it out once the size is known.
    if (m_bCreated)
        Layout();
    return previous;
}

std::string CCreditsCtrl::SetMarkup(unsigned stringId)
{
    const char* text = FindResString(stringId);
    return SetMarkup(std::string(text ? text : ""));
}

std::string CCreditsCtrl::FormatMarkupV(const char* format, va_list args)
{
    va_list measure;
    // The first vsnprintf uses up its argument list, so measuring works on a copy and args stays
    // fresh for the real formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        // The extra character is room for the terminating zero that vsnprintf writes; it is cut
        // off again below. A failed or empty formatting leaves the text empty and sets empty
        // markup.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    return SetMarkup(text);
}

std::string CCreditsCtrl::FormatMarkup(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string previous = FormatMarkupV(format, args);
    va_end(args);
    return previous;
}

std::string CCreditsCtrl::FormatMarkup(unsigned formatStringId, ...)
{
    const char* format = FindResString(formatStringId);
    va_list args;
    va_start(args, formatStringId);
    std::string previous = FormatMarkupV(format ? format : "", args);
    va_end(args);
    return previous;
}

// A new callback replaces the one under the same number, and an empty one removes it. Number 0 is
// never called, because OpenLink takes it as no number.
void CCreditsCtrl::SetLinkCallback(int number, LinkCallback callback)
{
    if (callback)
        m_linkCallbacks[number] = std::move(callback);
    else
        m_linkCallbacks.erase(number);
}

// Rebuilds the pictures, link lists and content height from the stored markup and the current
// size. The lists must be emptied first, since the layout only appends.
void CCreditsCtrl::Layout()
{
    m_rcClient = rect();
    const int width = std::clamp(m_rcClient.width(), 0, MAX_PICTURE_WIDTH);
    m_content = NewPicture(width, PICTURE_HEIGHT);
    m_hover = NewPicture(width, PICTURE_HEIGHT);
    m_linkAreas.clear();
    m_linkTargets.clear();
    int bottom = 0;
    {
        // The inner block destroys the layout, and with it both painters, before the pictures are
        // cropped and replaced below.
        CLayout layout(*this, width);
        m_nContentHeight = layout.Run(m_strContent);
        bottom = layout.Bottom();
    }
    // Rows below everything drawn are empty: keep only what the content uses.
    const int rows = std::clamp(std::max(m_nContentHeight, bottom), 1, PICTURE_HEIGHT);
    if (!m_content.isNull() && rows < PICTURE_HEIGHT) {
        m_content = m_content.copy(0, 0, width, rows);
        m_hover = m_hover.copy(0, 0, width, rows);
    }
    update();
}

// Gives the index of the first link under a point of the control, or -1. Link areas are in content
// rows, so the point is converted first.
int CCreditsCtrl::HitTest(const QPoint& point) const
{
    int row = point.y();
    if (m_nContentHeight > m_rcClient.height()) {
        // With content 500 high and an offset of 450, a point at y 80 gives 530 and wraps to row
        // 30. One subtraction is enough, as the offset is at most the content height and the point
        // lies within the control.
        row = point.y() + m_nOffset;
        if (row >= m_nContentHeight)
            row -= m_nContentHeight;
    }
    for (size_t i = 0; i < m_linkAreas.size(); ++i)
        if (m_linkAreas[i].contains(point.x(), row))
            return static_cast<int>(i);
    return -1;
}

void CCreditsCtrl::TrackPointer(const QPoint& point)
{
    const int hit = HitTest(point);
    if (hit >= 0)
        setCursor(m_hLinkCursor ? *m_hLinkCursor : QCursor(Qt::BlankCursor));
    else
        setCursor(m_hNormalCursor ? *m_hNormalCursor : QCursor(Qt::BlankCursor));
    // The rectangle is kept in content rows, so it moves along with the scrolling; a repaint is
    // needed only when another link or none is hit.
    const QRect hover = hit >= 0 ? m_linkAreas[static_cast<size_t>(hit)] : QRect();
    if (hover != m_hoverRect) {
        m_hoverRect = hover;
        update();
    }
}

void CCreditsCtrl::ScrollStep()
{
    // A hidden control keeps its position, but the timer goes on so that scrolling resumes when it
    // is shown.
    if (isVisible()) {
        // An offset equal to the full height shows the same rows as 0, so restarting at 1 avoids
        // showing that position twice.
        if (++m_nOffset > m_nContentHeight)
            m_nOffset = 1;
        const QPoint global = QCursor::pos();
        const QPoint local = mapFromGlobal(global);
        // Links move under a resting pointer, which sends no move event, so the hit is checked at
        // each step. widgetAt leaves out a pointer that is over something covering the control.
        if (m_rcClient.contains(local) && QApplication::widgetAt(global) == this)
            TrackPointer(local);
        repaint();
    }
    m_timer.start(std::max(1, m_nTimerSpeed));
}

void CCreditsCtrl::paintEvent(QPaintEvent*)
{
    const QRect client = rect();
    if (client.isEmpty())
        return;
    // Everything is composed in this image and put on the widget in one go, so no half-drawn state
    // appears.
    QImage offscreen(client.size(), QImage::Format_ARGB32_Premultiplied);
    offscreen.fill(Qt::transparent);
    {
        QPainter painter(&offscreen);
        // The flag passed is true during a drag and until some credits control has painted for the
        // first time; the static member is shared by all of them.
        if (m_pBackgroundPaint)
            m_pBackgroundPaint(painter, client, m_bDragging || s_bFirstPaint, m_crBackground);

        const int contentHeight = m_nContentHeight;
        const int height = client.height();
        const bool tall = contentHeight > height;
        // Copies the part of the source that exists in the picture and shifts the target by what
        // was cut off. A source starting at x -50 is drawn from 0, 50 pixels further right.
        auto blit = [&](const QImage& picture, const QPoint& at, const QRect& source) {
            const QRect part = source.intersected(picture.rect());
            if (!part.isEmpty())
                painter.drawImage(at + (part.topLeft() - source.topLeft()), picture, part);
        };

        QRect hoverPlace;
        QImage savedBackground;
        if (!m_hoverRect.isEmpty()) {
            int top = m_hoverRect.top();
            if (tall) {
                // Finds the link's row on screen. With content 500, offset 450 and height 200, a
                // link at row 30 gives 80 and shows in the wrapped part; one at 460 gives 510, too
                // low, so it is at 460 - 450 = 10.
                const int wrapped = contentHeight - m_nOffset + m_hoverRect.top();
                top = wrapped < height ? wrapped : m_hoverRect.top() - m_nOffset;
            }
            hoverPlace = QRect(QPoint(m_hoverRect.left(), top), m_hoverRect.size());
            // Has to be taken before the content is drawn, while this area still holds background
            // alone.
            savedBackground = offscreen.copy(hoverPlace);
        }

        if (tall) {
            // The first copy shows the rows from the offset to the content's end, the second
            // continues from row 0 below them. With content 500, offset 450 and height 200, these
            // are 50 and 150 rows.
            const int first = std::min(contentHeight - m_nOffset, height);
            blit(m_content, QPoint(0, 0), QRect(0, m_nOffset, client.width(), first));
            if (contentHeight - m_nOffset < height)
                blit(m_content, QPoint(0, contentHeight - m_nOffset),
                     QRect(0, 0, client.width(), height - (contentHeight - m_nOffset)));
        } else {
            blit(m_content, QPoint(0, 0), m_content.rect());
        }

        if (!hoverPlace.isEmpty()) {
            // Puts the plain background back over the normal link before the hover version is
            // drawn; otherwise the normal letters would show through its transparent parts.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(hoverPlace.topLeft(), savedBackground);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            blit(m_hover, hoverPlace.topLeft(), m_hoverRect);
        }
    }
    QPainter(this).drawImage(0, 0, offscreen);
    s_bFirstPaint = false;
}

void CCreditsCtrl::resizeEvent(QResizeEvent*)
{
    // Layout stores the rectangle it worked with, so only a real change of size draws the pictures
    // again.
    if (m_bCreated && rect() != m_rcClient)
        Layout();
}

void CCreditsCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int hit = HitTest(point);
    if (hit >= 0) {
        m_hoverRect = QRect();
        // A copy, because a callback may set new markup, which empties the target list while the
        // link is still being handled.
        const std::string target = m_linkTargets[static_cast<size_t>(hit)];
        OpenLink(target);
        return;
    }
    // Content that fits the control has nothing to scroll and cannot be dragged.
    if (m_bCanScroll && m_nContentHeight > m_rcClient.height()) {
        m_timer.stop();
        m_bDragging = true;
        // This is the content row under the pointer, before wrapping. Moves work out the offset
        // from it, so the grabbed row follows the pointer.
        m_nDragOrigin = point.y() + m_nOffset;
        repaint();
    }
}

void CCreditsCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDragging) {
        if (m_nContentHeight > 0) {
            // With content 500, a press at y 40 and offset 100 gives an origin of 140. Moving to y
            // 200 gives -60, which C++'s % keeps negative, so adding the height makes it 440.
            int offset = static_cast<int>((static_cast<long long>(m_nDragOrigin) - point.y()) %
                                          m_nContentHeight);
            if (offset < 0)
                offset += m_nContentHeight;
            m_nOffset = offset;
        }
        repaint();
    } else if (m_rcClient.contains(point)) {
        TrackPointer(point);
    }
}

void CCreditsCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_bDragging = false;
    // Moves on by one row and restarts the timer that the press stopped.
    ScrollStep();
}

// No move event comes once the pointer is outside, so the highlight is dropped here.
void CCreditsCtrl::leaveEvent(QEvent*)
{
    if (!m_hoverRect.isEmpty()) {
        m_hoverRect = QRect();
        update();
    }
}

void CCreditsCtrl::OpenLink(const std::string& target)
{
    if (!target.empty() && target[0] == '#') {
        // "#number" or "#argument#number" calls the owner back.
        const size_t second = target.find('#', 1);
        std::optional<std::string> argument;
        std::string number = target.substr(1);
        // "#12" calls number 12 without an argument, "#abc#12" passes "abc", and "##12" passes an
        // empty argument, which differs from none.
        if (second != std::string::npos) {
            argument = target.substr(1, second - 1);
            number = target.substr(second + 1);
        }
        const int id = DecimalValue(number);
        // A part without leading digits reads as 0 and is ignored, as is a number with no
        // callback; neither is passed to the opener.
        if (id == 0)
            return;
        const auto found = m_linkCallbacks.find(id);
        if (found != m_linkCallbacks.end()) {
            // Called through a copy, since the callback may replace or remove its own entry while
            // it runs.
            const LinkCallback callback = found->second;
            callback(argument);
        }
        return;
    }
    // The opener may take its time; the credits go on scrolling meanwhile.
    ShellOpenAsync(target);
}
