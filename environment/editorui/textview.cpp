// The text view: binding, measures, colours, drawing, scrolling, the caret, keys and the reaction
// to buffer changes.
#include "textview.h"

#include "codepage1252.h"
#include "colorindex.h"
#include "deletecontext.h"
#include "editorcommands.h"
#include "insertcontext.h"
#include "promptservice.h"
#include "startupmarker.h"
#include "syntaxparser.h"
#include "tabstops.h"
#include "textblocksink.h"
#include "textbuffer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

// The normal font of the view from its stored description. A face that does not give fixed
// cells falls back to the system's fixed font, so that columns stay columns.
QFont FontFromLogFont(const LOGFONTA& lf)
{
    // The stored name may fill all LF_FACESIZE bytes with no terminator, so the length is bounded
    // here instead of trusting a closing zero.
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    QFont font;
    bool useFace = !face.empty();
    if (useFace) {
        font = QFont(QString::fromStdString(face));
        font.setStyleHint(QFont::Monospace);
        // Fixed pitch is tested by measuring, not by the face's own claim: in a proportional font
        // "i" is narrower than "W". This also covers a face that is not installed, because Qt then
        // hands out a substitute that has to pass the same test.
        const QFontMetricsF metrics(font);
        if (std::abs(metrics.horizontalAdvance(QChar('i')) -
                     metrics.horizontalAdvance(QChar('W'))) > 0.01)
            useFace = false;
    }
    if (!useFace) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::Monospace);
    }
    // LOGFONT convention: a negative height is the character height in pixels and is taken as it
    // is (-16 gives 16), a positive one is the height of the cell (20 gives 16). Zero leaves the
    // size that the chosen font already has.
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        font.setPixelSize(std::max(1, lf.lfHeight * 4 / 5)); // a cell height: about 4/5 is glyph
    font.setItalic(lf.lfItalic != 0);
    font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setFixedPitch(true);
    // Pin the family and size that were found: a painter would otherwise fill what the font
    // leaves open from the window's own (proportional) font, and the cells would not match.
    const QFontInfo found(font);
    font.setFamily(found.family());
    font.setPixelSize(std::max(1, found.pixelSize()));
    return font;
}

LOGFONTA DefaultLogFont()
{
    LOGFONTA lf{};
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "FixedSys");
    return lf;
}

} // namespace

// The base font has to exist before anything measures, so it is set ahead of the rest. ResetState
// is virtual, but called from a constructor it runs this class's version; an override in a derived
// class is not reached from here.
CTextView::CTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_baseLogFont = DefaultLogFont();
    m_baseFont = FontFromLogFont(m_baseLogFont);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Qt no longer clears the viewport before a paint, so paintEvent must cover each pixel it is
    // asked for. That is why DrawLine and DrawMargin fill their whole rectangle, even for rows
    // below the end of the text.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    ResetState();
}

CTextView::~CTextView()
{
    // Detaching here keeps the buffer from notifying a view that no longer exists. The viewport
    // that ResetState touches is still alive, since the base class is destroyed after this body.
    UnbindBuffer();
}

// Binding -------------------------------------------------------------------------------------

void CTextView::OnInitialUpdate()
{
    // The buffer is bound before the base class runs its initial update, so whatever that update
    // sets off already finds the text.
    BindBuffer(nullptr);
    CView::OnInitialUpdate();
}

// Null means "ask FindBuffer"; if that gives null too, the view stays unbound and behaves like one
// empty line. The old buffer is detached before the new one is attached, so binding the same
// buffer again ends with one attachment. The scroll bars come after ResetState because they are
// computed from the measures and widths it has just dropped.
void CTextView::BindBuffer(CTextBuffer* buffer)
{
    if (buffer == nullptr)
        buffer = FindBuffer();
    if (m_buffer != nullptr)
        m_buffer->DetachView(this);
    m_buffer = buffer;
    if (m_buffer != nullptr)
        m_buffer->AttachView(this);
    ResetState();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    viewport()->update();
}

void CTextView::UnbindBuffer()
{
    if (m_buffer != nullptr)
        m_buffer->DetachView(this);
    m_buffer = nullptr;
    ResetState();
}

// The buffer is going away by itself, so the pointer is dropped without a DetachView call. A
// notice about some other buffer than the bound one is ignored.
void CTextView::OnBufferDestroyed(CTextBuffer* buffer)
{
    if (buffer != m_buffer)
        return;
    m_buffer = nullptr;
    ResetState();
}

// Stores the pointer without taking ownership and hands back the previous parser, so a caller can
// put it back later. Null is allowed and turns colouring off: ParseLine then returns 0 and adds no
// blocks.
CSyntaxParser* CTextView::SetParser(CSyntaxParser* parser)
{
    CSyntaxParser* previous = m_parser;
    m_parser = parser;
    if (parser != nullptr)
        parser->SetView(this);
    // A cookie is a parse state that means something only to the parser that made it. Keeping
    // known or guessed states across a change of parser would start lines in a state the new one
    // does not understand.
    m_cookies.Reset();
    ForgetGuesses();
    viewport()->update();
    return previous;
}

// Puts position, selection, caches and search state back to those of a fresh view, but leaves the
// buffer, the parser and the base font alone. The value -1 in a measure means "not computed yet";
// its getter fills it in on demand. UpdateCaret comes last because it reads the cursor and scroll
// position set above.
void CTextView::ResetState()
{
    m_topLine = 0;
    m_firstVisibleColumn = 0;
    m_lineHeight = -1;
    m_charWidth = -1;
    m_longestWidth = -1;
    m_visibleLines = -1;
    m_visibleColumns = -1;
    m_idealColumn = -1;
    // The tab size falls back to 4 here too, so a size taken from the options has to be set again
    // after each reset.
    m_tabSize = 4;
    m_anchor = m_cursor = m_selStart = m_selEnd = m_drawSelStart = m_drawSelEnd = TextPos{};
    m_marginIcons.clear();
    DropFontCaches();
    m_cookies.Reset();
    ForgetGuesses();
    WidthsForget();
    m_dragSelection = m_wordSelection = m_lineSelection = false;
    m_horzScrollBarLocked = false;
    m_lastSearchPresent = false;
    m_showInactiveSelection = false;
    m_bookmarksPresent = false;
    m_printHeader = false;
    m_printFooter = true;
    m_incrementalForward = m_incrementalBackward = false;
    UpdateCaret();
}

// Line access -----------------------------------------------------------------------------------

int CTextView::GetLineCount() const
{
    // The result is at least 1, even without a buffer. Callers rely on this when they clamp a line
    // to 0..GetLineCount() - 1: with a count of zero the upper bound would lie below the lower
    // one, which std::clamp does not allow.
    return m_buffer != nullptr && m_buffer->GetLineCount() > 0 ? m_buffer->GetLineCount() : 1;
}

int CTextView::GetLineLength(int line) const
{
    if (m_buffer == nullptr || line < 0 || line >= m_buffer->GetLineCount())
        return 0;
    return m_buffer->GetLineLength(line);
}

const char* CTextView::GetLineText(int line) const
{
    if (m_buffer == nullptr || line < 0 || line >= m_buffer->GetLineCount())
        return nullptr;
    return m_buffer->GetLineText(line);
}

uint32_t CTextView::GetLineFlags(int line) const
{
    if (m_buffer == nullptr || line < 0 || line >= m_buffer->GetLineCount())
        return 0;
    return m_buffer->GetLineFlags(line);
}

int CTextView::ComputeExpandedLength(int line) const
{
    // The width is the cell column after the last character. With tab stops at each multiple of 4,
    // "a<tab>b" has three characters but a width of 5: the tab reaches column 4 and "b" fills one
    // more cell.
    return tabstops::ColumnOfOffset(GetLineText(line), GetLineLength(line), m_tabSize);
}

int CTextView::GetExpandedLength(int line)
{
    const int count = GetLineCount();
    if (line < 0 || line >= count)
        return 0;
    // A table whose size differs from the line count describes another text, so it is thrown away
    // and started again with -1 in each slot, meaning "not measured".
    if (m_widths.size() != static_cast<size_t>(count))
        WidthsForget(), m_widths.assign(static_cast<size_t>(count), -1);
    // The slot is filled directly, without touching m_widthCounts. That is sound because a slot
    // can be negative only while m_widthsComplete is false, and the counts are not in use then.
    int& width = m_widths[static_cast<size_t>(line)];
    if (width < 0)
        width = ComputeExpandedLength(line);
    return width;
}

int CTextView::ExpandedColumn(int line, int index) const
{
    // The index is clamped to the line, so a position beyond the line's end gives the column of
    // the end.
    return tabstops::ColumnOfOffset(GetLineText(line), std::clamp(index, 0, GetLineLength(line)),
                                    m_tabSize);
}

int CTextView::IndexForCellColumn(int line, int cellColumn) const
{
    return tabstops::OffsetOfColumn(GetLineText(line), GetLineLength(line), cellColumn, m_tabSize);
}

// Widths ----------------------------------------------------------------------------------------

void CTextView::WidthsForget()
{
    // These four belong together: m_widthCounts and m_longestWidth describe m_widths only while
    // m_widthsComplete is true, so they are dropped as one.
    m_widths.clear();
    m_widthCounts.clear();
    m_widthsComplete = false;
    m_longestWidth = -1;
}

// Measures the lines not measured yet and builds a count of lines per width, from which WidthsSet
// can keep the longest width without visiting the whole text. Widths 3, 5, 3 give a longest of 5
// and six counters, with 2 at index 3 and 1 at index 5. It takes two passes because the counters
// are sized by the longest width, known only after the first.
void CTextView::WidthsEnsureAll()
{
    if (m_widthsComplete)
        return;
    const int count = GetLineCount();
    if (m_widths.size() != static_cast<size_t>(count))
        m_widths.assign(static_cast<size_t>(count), -1);
    m_widthCounts.clear();
    int longest = 0;
    for (int line = 0; line < count; ++line) {
        int& width = m_widths[static_cast<size_t>(line)];
        if (width < 0)
            width = ComputeExpandedLength(line);
        longest = std::max(longest, width);
    }
    m_widthCounts.assign(static_cast<size_t>(longest) + 1, 0);
    for (size_t line = 0; line < m_widths.size(); ++line)
        ++m_widthCounts[static_cast<size_t>(m_widths[line])];
    m_longestWidth = longest;
    m_widthsComplete = true;
}

// Replaces one width and moves its count. With widths 3, 5, 3, setting the middle one to 2 empties
// counter 5; the longest then steps down over the empty 4 to 3. While the table is complete the
// width must not be negative, as it is used as an index; callers pass -1 only for an incomplete
// table.
void CTextView::WidthsSet(int line, int width)
{
    int& slot = m_widths[static_cast<size_t>(line)];
    if (m_widthsComplete) {
        if (slot >= 0)
            --m_widthCounts[static_cast<size_t>(slot)];
        if (static_cast<size_t>(width) >= m_widthCounts.size())
            m_widthCounts.resize(static_cast<size_t>(width) + 1, 0);
        ++m_widthCounts[static_cast<size_t>(width)];
        if (width > m_longestWidth)
            m_longestWidth = width;
        // The counter of the old longest width may have just dropped to zero. Stepping down finds
        // the next width in use, and the test for 0 ends the walk at the table's start.
        while (m_longestWidth > 0 && m_widthCounts[static_cast<size_t>(m_longestWidth)] == 0)
            --m_longestWidth;
    }
    slot = width;
}

// Keeps the width table in step with an edit that the buffer has already made. An empty table
// needs nothing, as it is built on demand. In a complete table the touched lines are measured at
// once; in an incomplete one they are only marked -1.
void CTextView::WidthsOnUpdate(const EditContext* context, unsigned hint, int line)
{
    if (m_widths.empty())
        return;
    const int count = GetLineCount();
    line = std::max(line, 0);
    if (hint & UPD_ONE_LINE) {
        if (line < static_cast<int>(m_widths.size()))
            WidthsSet(line, m_widthsComplete ? ComputeExpandedLength(line) : -1);
        return;
    }
    const int moved = count - static_cast<int>(m_widths.size());
    if (context == nullptr) {
        WidthsForget();
        return;
    }
    const int start = context->GetStart().y;
    const int end = context->GetEnd().y;
    const bool insertion = dynamic_cast<const InsertContext*>(context) != nullptr;
    if (moved != (insertion ? end - start : start - end) || start >= count) {
        WidthsForget();
        return;
    }
    if (insertion) {
        m_widths.insert(static_cast<size_t>(start) + 1, static_cast<size_t>(moved), -1);
        if (m_widthsComplete) {
            // New lines count from nothing.
            for (int l = start + 1; l <= end; ++l) {
                // In a complete table each slot holds a counted width. The new lines enter as
                // width 0, so the WidthsSet calls below can move them to their true width like any
                // other line. Line start is measured again with them, because its text was split.
                m_widths[static_cast<size_t>(l)] = 0;
                ++m_widthCounts[0];
            }
        }
        for (int l = start; l <= end; ++l)
            WidthsSet(l, m_widthsComplete ? ComputeExpandedLength(l) : -1);
    } else {
        // The removed lines leave the counts before their slots are erased, while their widths can
        // still be read. m_longestWidth may be too large after this; the WidthsSet call for the
        // start line that follows brings it down.
        for (int l = start + 1; l <= end; ++l)
            if (m_widthsComplete)
                --m_widthCounts[static_cast<size_t>(m_widths[static_cast<size_t>(l)])];
        m_widths.erase(static_cast<size_t>(start) + 1, static_cast<size_t>(end - start));
        WidthsSet(start, m_widthsComplete ? ComputeExpandedLength(start) : -1);
    }
}

int CTextView::LongestLineWidth()
{
    // The first call after WidthsForget visits each line; later calls are cheap, because
    // WidthsOnUpdate adjusts the complete table edit by edit.
    WidthsEnsureAll();
    return m_longestWidth;
}

// Settings --------------------------------------------------------------------------------------

void CTextView::SetTabSize(int tabSize)
{
    tabSize = std::clamp(tabSize, kMinTabSize, kMaxTabSize);
    if (tabSize == m_tabSize)
        return;
    m_tabSize = tabSize;
    // Each stored width depends on where the tab stops are, so none survives a new tab size. The
    // horizontal bar is updated afterwards, which measures the lines again.
    WidthsForget();
    UpdateHorzScrollBar();
    viewport()->update();
    UpdateCaret();
}

void CTextView::SetEditorFont(const LOGFONTA& font)
{
    m_baseLogFont = font;
    m_baseFont = FontFromLogFont(font);
    // Only pixel measures and fonts are dropped. The line widths are kept, since they count cells
    // and do not change with the font. The scroll bars follow because another number of lines and
    // columns now fits the window.
    m_lineHeight = -1;
    m_charWidth = -1;
    m_visibleLines = -1;
    m_visibleColumns = -1;
    DropFontCaches();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    UpdateCaret();
    viewport()->update();
}

void CTextView::SetShowWhitespace(bool show)
{
    if (show == m_showWhitespace)
        return;
    m_showWhitespace = show;
    viewport()->update();
}

void CTextView::DropFontCaches()
{
    for (auto& font : m_fonts)
        font.reset();
    // The glyph kinds were found by measuring the old font, so they lapse together with the font
    // objects.
    m_glyphKindsValid = false;
}

QFont CTextView::GetStyleFont(bool italic, bool bold)
{
    // One slot per style, made when first asked for: 0 plain, 1 italic, 2 bold, 3 both. Slant and
    // weight are both set from the arguments, not taken over from the base font.
    std::optional<QFont>& slot = m_fonts[(italic ? 1 : 0) + (bold ? 2 : 0)];
    if (!slot) {
        QFont font = m_baseFont;
        font.setItalic(italic);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        slot = font;
    }
    return *slot;
}

// Measures --------------------------------------------------------------------------------------

void CTextView::Measure()
{
    // Measured on the window that draws: the screen's resolution decides the glyphs' size.
    const QFontMetricsF metrics(GetStyleFont(false, false), viewport());
    // The height is rounded up so that rows start on whole pixels without cutting glyphs: 15.2
    // becomes 16. The width stays fractional, as rounding it would add up along a line: at 7.8
    // pixels column 100 lies at 780, not 800. The lower bound of 1 protects the divisions by these
    // measures.
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    m_charWidth = std::max<qreal>(1.0, metrics.horizontalAdvance(QChar('X')));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
}

int CTextView::GetLineHeight()
{
    if (m_lineHeight < 0)
        Measure();
    return m_lineHeight;
}

qreal CTextView::GetCharWidth()
{
    if (m_charWidth < 0)
        Measure();
    return m_charWidth;
}

// Counts whole rows only: a viewport 100 pixels high with rows of 16 gives 6, though part of a
// seventh shows. The result can be 0 for a very small view, which is why callers raise it to at
// least 1 before computing with it.
int CTextView::VisibleLines()
{
    if (m_visibleLines < 0)
        m_visibleLines = viewport()->height() / GetLineHeight();
    return m_visibleLines;
}

int CTextView::VisibleColumns()
{
    if (m_visibleColumns < 0)
        m_visibleColumns =
            std::max(0, static_cast<int>((viewport()->width() - MarginWidth()) / GetCharWidth()));
    return m_visibleColumns;
}

// Gives the top left corner of the character's cell in the viewport. The scroll offset is rounded
// to whole pixels by the same expression as in DrawLine; with another rounding the caret would
// stand beside the text. Margin 20, cell width 7.5 and first column 3 give an origin of 20 - 23 =
// -3, and column 3 then lies at 19.5, rounded to 20.
QPoint CTextView::PositionToPoint(TextPos pos)
{
    const qreal origin = MarginWidth() - std::round(m_firstVisibleColumn * GetCharWidth());
    const int column = ExpandedColumn(pos.y, pos.x);
    return QPoint(static_cast<int>(std::lround(origin + column * GetCharWidth())),
                  (pos.y - m_topLine) * GetLineHeight());
}

// Points above or below the text are clamped to a valid line, and a point left of the line's first
// cell counts as cell 0. The result is the cell that contains the point; for the boundary nearest
// to it, the point goes through NearestBoundary first.
TextPos CTextView::PointToPosition(QPoint point)
{
    const int line = std::clamp(point.y() / GetLineHeight() + m_topLine, 0, GetLineCount() - 1);
    const qreal origin = MarginWidth() - std::round(m_firstVisibleColumn * GetCharWidth());
    const int cell =
        std::max(0, static_cast<int>(std::floor((point.x() - origin) / GetCharWidth())));
    return TextPos{IndexForCellColumn(line, cell), line};
}

QPoint CTextView::NearestBoundary(QPoint point)
{
    // Half a cell is added so that rounding down in PointToPosition picks the nearer side. With
    // cells 8 pixels wide and text from pixel 0, x = 21 becomes 25 and gives boundary 3, while x =
    // 18 becomes 22 and gives boundary 2.
    return QPoint(point.x() + static_cast<int>(GetCharWidth() / 2), point.y());
}

// Colours ---------------------------------------------------------------------------------------

COLORREF CTextView::GetElementColor(int index) const
{
    // The first three colours come from the palette and follow the desktop's theme; changeEvent
    // repaints when it changes. The others are fixed. An index without a case of its own comes out
    // red.
    switch (index) {
    case CI_BACKGROUND:
        return RefFromColor(palette().color(QPalette::Base));
    case CI_NORMAL_TEXT:
        return RefFromColor(palette().color(QPalette::Text));
    case CI_SELECTION_MARGIN:
        return RefFromColor(palette().color(QPalette::Button));
    case CI_BACKGROUND_SELECTED:
        return RGB(0, 0, 0);
    case CI_NORMAL_TEXT_SELECTED:
        return RGB(255, 255, 255);
    case CI_KEYWORD:
        return RGB(0, 0, 255);
    case CI_FUNCTION_NAME:
        return RGB(128, 0, 128);
    case CI_COMMENT:
        return RGB(128, 128, 128);
    case CI_NUMBER:
        return RGB(128, 0, 0);
    case CI_OPERATOR:
        return RGB(0, 0, 0);
    case CI_STRING:
        return RGB(255, 0, 0);
    case CI_PREPROCESSOR:
    case CI_USER2:
        return RGB(0, 128, 192);
    case CI_USER1:
        return RGB(0, 0, 128);
    default:
        return RGB(255, 0, 0);
    }
}

void CTextView::GetLineOverrideColors(int line, std::optional<COLORREF>& background,
                                      std::optional<COLORREF>& text, bool& drawWhitespace) const
{
    (void)line;
    // An empty value means "no override": DrawLine then takes the element colours. A derived view
    // fills these in to colour a whole line.
    background.reset();
    text.reset();
    drawWhitespace = false;
}

bool CTextView::IsBoldElement(int index) const
{
    (void)index;
    return false;
}

bool CTextView::IsItalicElement(int index) const
{
    (void)index;
    return false;
}

// Drawing ---------------------------------------------------------------------------------------

uint32_t CTextView::ParseLine(uint32_t cookie, int line, TextBlock* blocks, int& blockCount,
                              int capacity)
{
    // The cookie passed in is the state at the end of the line above, and the result is the state
    // at the end of this line. With null blocks only the state is computed, which is how lines
    // that are not drawn get parsed. With blocks, the sink fills the array up to the capacity and
    // counts in blockCount.
    if (m_parser == nullptr)
        return 0;
    ++m_parsedLines;
    if (blocks == nullptr)
        return m_parser->ParseLine(cookie, line, nullptr);
    TextBlockSink sink(blocks, blockCount, capacity);
    return m_parser->ParseLine(cookie, line, &sink);
}

// Gives the true state at the end of a line, parsing whatever the cache does not know yet, which
// for a line far down can be a lot of text. Line -1, above the first line, has state 0. Drawing
// goes through DrawCookie instead, which limits this work.
uint32_t CTextView::LineCookie(int line)
{
    if (line < 0 || m_parser == nullptr)
        return 0;
    int unused = 0;
    return m_cookies.LineCookie(line, GetLineCount(), [this, &unused](uint32_t cookie, int l) {
        return ParseLine(cookie, l, nullptr, unused, 0);
    });
}

// Gives the state to draw with, at a limited cost. A known state is used as it is. Otherwise lines
// are parsed as long as the budget of this paint lasts. When that does not reach the line, a guess
// is returned and the idle timer is started to find the true state.
uint32_t CTextView::DrawCookie(int line)
{
    if (line < 0 || m_parser == nullptr)
        return 0;
    if (line < m_cookies.GetKnownCount())
        return LineCookie(line);
    if (m_parseBudget > 0) {
        int unused = 0;
        uint32_t cookie = 0;
        int parsed = 0;
        const bool reached = m_cookies.LineCookieWithin(
            line, GetLineCount(),
            [this, &unused](uint32_t before, int l) {
                return ParseLine(before, l, nullptr, unused, 0);
            },
            m_parseBudget, cookie, parsed);
        // The lines parsed are charged even when the target was not reached, so all rows of one
        // paint share a single budget: after 300 of 1000 lines, 700 remain for the rows below.
        m_parseBudget -= parsed;
        if (reached)
            return cookie;
    }
    // Remembers the lowest line drawn from a guess; once ParseAhead has reached it, the rows above
    // it are known too. A timer of zero milliseconds fires when the event loop has nothing more
    // urgent to do.
    m_settleLine = std::max(m_settleLine, line);
    if (!m_parseTimer.isActive())
        m_parseTimer.start(0, this);
    return GuessCookie(line);
}

uint32_t CTextView::GuessCookie(int line)
{
    // An unchanged line below an edit most likely keeps the state it had.
    const uint32_t kept = m_cookies.PeekKept(line);
    if (kept != CLineCookieCache::kUnknown)
        return kept;
    int unused = 0;
    const int size = static_cast<int>(m_guesses.size());
    if (m_guessFirst >= 0 && line >= m_guessFirst && line < m_guessFirst + size)
        return m_guesses[static_cast<size_t>(line - m_guessFirst)];
    // Rows are drawn top down: the next line goes on from the one above it.
    constexpr int kMaxGuesses = 1 << 16;
    if (m_guessFirst >= 0 && line == m_guessFirst + size && size < kMaxGuesses) {
        m_guesses.push_back(ParseLine(m_guesses.back(), line, nullptr, unused, 0));
        return m_guesses.back();
    }
    // Else a few hundred lines above it are parsed from the best state known there: states of
    // C and assembler text settle within a few lines (a comment or a continued line ends).
    constexpr int kGuessLines = 500;
    const int known = m_cookies.GetKnownCount();
    const int start = std::max(known, line - kGuessLines);
    uint32_t cookie = 0;
    if (start > 0 && start == known) {
        cookie = LineCookie(start - 1);
    } else if (start > 0) {
        const uint32_t before = m_cookies.PeekKept(start - 1);
        cookie = before != CLineCookieCache::kUnknown ? before : 0;
    }
    // The new window replaces the old one and keeps each state on the way, not just the last, so
    // that the neighbouring rows of the same paint find theirs without another parse.
    m_guessFirst = start;
    m_guesses.clear();
    for (int l = start; l <= line; ++l) {
        cookie = ParseLine(cookie, l, nullptr, unused, 0);
        m_guesses.push_back(cookie);
    }
    return cookie;
}

// The idle half of DrawCookie: each timer event parses for a short slice until the state of
// m_settleLine is known. The timer keeps firing by itself and is stopped by ForgetGuesses, which
// is called on both ways out that need no further slice.
void CTextView::ParseAhead()
{
    if (m_settleLine < 0 || m_parser == nullptr) {
        ForgetGuesses();
        return;
    }
    const int count = GetLineCount();
    // Lines may have been removed since the row was drawn, and a target beyond the last line would
    // not exist.
    m_settleLine = std::min(m_settleLine, count - 1);
    // A slice of about two milliseconds, so that a key pressed meanwhile waits no longer.
    constexpr auto kSlice = std::chrono::microseconds(1500);
    // The clock is read only after each chunk of this many lines, so a slice can run over its time
    // by up to one chunk.
    constexpr int kChunkLines = 512;
    const auto start = std::chrono::steady_clock::now();
    int unused = 0;
    const auto parse = [this, &unused](uint32_t before, int l) {
        return ParseLine(before, l, nullptr, unused, 0);
    };
    for (;;) {
        uint32_t cookie = 0;
        int parsed = 0;
        if (m_cookies.LineCookieWithin(m_settleLine, count, parse, kChunkLines, cookie, parsed))
            break;
        if (std::chrono::steady_clock::now() - start >= kSlice)
            return; // the timer brings the next slice
    }
    // Every row drawn from a guess is known now: drawn again, it gets its true colours.
    ForgetGuesses();
    viewport()->update();
}

void CTextView::ForgetGuesses()
{
    // Stops the idle parse as well as dropping the guesses. OnBufferUpdate clears only the guesses
    // and leaves the timer and m_settleLine, so that a parse under way goes on after an edit.
    m_parseTimer.stop();
    m_settleLine = -1;
    m_guessFirst = -1;
    m_guesses.clear();
}

void CTextView::ExpandTabs(const char* text, int offset, int count, int startColumn,
                           QString& out) const
{
    out.clear();
    if (count <= 0)
        return;
    // The start column matters because a tab's width depends on where it begins: with stops at
    // each multiple of 4, a tab at column 1 takes 3 cells and one at column 4 takes 4. With white
    // space shown, the mark fills the first cell and blanks the rest.
    int column = startColumn;
    for (int i = offset; i < offset + count; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\t') {
            const int cells = tabstops::NextStop(column, m_tabSize) - column;
            out += m_showWhitespace ? QChar(0xBB) : QChar(' ');
            out += QString(cells - 1, QChar(' '));
            column += cells;
        } else {
            out += m_showWhitespace && ch == ' ' ? QChar(0xB7) : QChar(cp1252::ToUnicode(ch));
            ++column;
        }
    }
}

// Sorts the 256 byte values by how DrawLine may draw them: 0 joins a run of text, 1 is drawn alone
// in its cell, 2 is drawn as a box.
void CTextView::SetUpGlyphKinds()
{
    const QFontMetricsF metrics(GetStyleFont(false, false), viewport());
    const qreal cell = GetCharWidth();
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (cp1252::DrawsAsBox(byte)) {
            m_glyphKinds[static_cast<size_t>(b)] = 2;
            continue;
        }
        const QChar ch(cp1252::ToUnicode(byte));
        // A run is painted with one call, so each glyph in it must be exactly one cell wide. A
        // glyph from another font or of another width would shift all the characters after it off
        // their columns.
        const bool fits =
            metrics.inFont(ch) && std::abs(metrics.horizontalAdvance(ch) - cell) < 0.01;
        m_glyphKinds[static_cast<size_t>(b)] = fits ? 0 : 1;
    }
    m_glyphKindsValid = true;
}

void CTextView::DrawTextRun(QPainter& painter, const QString& text, qreal x, int y, int cells,
                            const QColor& fg, const QColor* bg, const QFont& font)
{
    // A null background means that the row's fill already shows the right colour. The rectangle is
    // sized by cells, not by the painted text, so that it meets the neighbouring cells.
    if (bg != nullptr)
        painter.fillRect(QRectF(x, y, cells * GetCharWidth(), GetLineHeight()), *bg);
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(fg);
    // drawText takes the baseline, while y is the top of the row, hence the ascent.
    painter.drawText(QPointF(x, y + m_ascent), text);
}

// Draws one row: fills the background, finds the selected part, lets the parser cut the line into
// colour blocks, then walks the characters and gathers equal ones into runs. A negative line
// stands for a row below the text and gets the background only.
void CTextView::DrawLine(QPainter& painter, const QRect& rect, int line)
{
    std::optional<COLORREF> overrideBg;
    std::optional<COLORREF> overrideText;
    bool whitespaceInLineColour = false;
    if (line >= 0)
        GetLineOverrideColors(line, overrideBg, overrideText, whitespaceInLineColour);
    const QColor background = ColorFromRef(overrideBg.value_or(GetElementColor(CI_BACKGROUND)));
    painter.fillRect(rect, background);
    if (line < 0)
        return;

    const qreal cw = GetCharWidth();
    const int lh = GetLineHeight();
    const qreal origin = rect.left() - std::round(m_firstVisibleColumn * cw);
    const int length = GetLineLength(line);
    const char* text = GetLineText(line);
    const bool shown = SelectionShown() && !(m_drawSelStart == m_drawSelEnd);
    const TextPos& s = m_drawSelStart;
    const TextPos& e = m_drawSelEnd;
    int selFrom = INT_MAX;
    int selTo = INT_MAX;
    if (shown && line >= s.y && line <= e.y) {
        selFrom = line == s.y ? s.x : 0;
        selTo = line == e.y ? e.x : INT_MAX;
    }
    // The line's end is selected when the selection goes on past it.
    const bool endSelected = shown && line >= s.y && line < e.y && (line > s.y || length >= s.x);
    const QColor selBg = ColorFromRef(GetElementColor(CI_BACKGROUND_SELECTED));
    const QColor selFg = ColorFromRef(GetElementColor(CI_NORMAL_TEXT_SELECTED));

    // An empty line has no character to highlight, so a selection running across it is shown as
    // one cell.
    if (length == 0) {
        if (endSelected)
            painter.fillRect(QRectF(origin, rect.top(), cw, lh), selBg);
        return;
    }

    // The parser gets room for three blocks per character and one more, up to kMaxBlocks. The
    // array only grows and is reused from line to line, so most rows need no allocation.
    const int capacity = std::min(length * 3 + 1, kMaxBlocks);
    if (m_blocks.size() < static_cast<size_t>(capacity))
        m_blocks.resize(static_cast<size_t>(capacity));
    // A block in the normal colour at position 0 is put in ahead of the parser's own. It covers
    // text before the first reported block, and the whole line when there is no parser.
    m_blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
    int blockCount = 1;
    const uint32_t cookie =
        ParseLine(DrawCookie(line - 1), line, m_blocks.data(), blockCount, capacity);
    m_cookies.Store(line, cookie);

    if (!m_glyphKindsValid)
        SetUpGlyphKinds();
    const int firstCell = m_firstVisibleColumn;
    // Two cells more than fit, because VisibleColumns leaves out a partly visible column and the
    // scroll offset is rounded. The clip set in paintEvent cuts off what goes too far.
    const int lastCell = m_firstVisibleColumn + VisibleColumns() + 2;
    const int top = rect.top();
    QString run;
    int runStart = 0;
    int runCells = 0;
    bool runSelected = false;
    int column = 0;
    int index = 0;
    bool done = false;
    for (int b = 0; b < blockCount && !done; ++b) {
        // A block ends where the next one begins, and the last one at the end of the line. The
        // limit keeps a block position beyond the text from reading past it.
        const int blockEnd = b + 1 < blockCount ? std::min(m_blocks[b + 1].pos, length) : length;
        const int colour = m_blocks[b].colorIndex;
        const QColor fg = ColorFromRef(overrideText.value_or(GetElementColor(colour)));
        const QFont font = GetStyleFont(IsItalicElement(colour), IsBoldElement(colour));
        // Paints the gathered run with the colour and font of the current block. It therefore has
        // to run before the block changes, before runSelected changes and before any character
        // that is drawn alone.
        const auto flush = [&]() {
            if (runCells > 0)
                DrawTextRun(painter, run, origin + runStart * cw, top, runCells,
                            runSelected ? selFg : fg, runSelected ? &selBg : nullptr, font);
            run.clear();
            runCells = 0;
        };
        // The index does not go back, so a block that starts before the end of the last one cannot
        // draw characters twice. The column carries on across blocks as well, which keeps tabs
        // right.
        for (index = std::max(index, m_blocks[b].pos); index < blockEnd; ++index) {
            const auto ch = static_cast<unsigned char>(text[index]);
            const int cells = tabstops::Advance(column, text[index], m_tabSize) - column;
            // Skips only what ends left of the window. A tab that begins before the first visible
            // column and reaches into it is still drawn, and clipped at the margin.
            if (column + cells <= firstCell) {
                column += cells;
                continue;
            }
            if (column >= lastCell) {
                done = true;
                break;
            }
            const bool selected = index >= selFrom && index < selTo;
            // Tabs, and spaces when white space is shown, count as kind 1 whatever the font says,
            // because their mark is drawn in place of the character. Hidden tabs take this way
            // too, so that their selected background covers all their cells.
            const int kind = ch == '\t' || (ch == ' ' && m_showWhitespace) ? 1 : m_glyphKinds[ch];
            if (kind != 0 || selected != runSelected) {
                flush();
                runSelected = selected;
            }
            if (kind == 0) {
                if (runCells == 0)
                    runStart = column;
                run += QChar(cp1252::ToUnicode(ch));
                runCells += cells;
            } else {
                const qreal x = origin + column * cw;
                const QRectF cell(x, top, cells * cw, lh);
                if (selected)
                    painter.fillRect(cell, selBg);
                const QColor pen = selected ? selFg : fg;
                if (kind == 2) {
                    painter.setPen(pen);
                    painter.drawRect(QRectF(x + 1, top + 2, std::max<qreal>(1, cw - 3), lh - 5));
                } else if (ch != '\t' || m_showWhitespace) {
                    const QChar glyph = ch == '\t'  ? QChar(0xBB)
                                        : ch == ' ' ? QChar(0xB7)
                                                    : QChar(cp1252::ToUnicode(ch));
                    painter.save();
                    // The glyph may be wider than its cell, for instance when it comes from
                    // another font. The clip keeps it from painting over its neighbours.
                    painter.setClipRect(cell, Qt::IntersectClip);
                    painter.setFont(font);
                    painter.setPen(pen);
                    painter.drawText(QPointF(x, top + m_ascent), QString(glyph));
                    painter.restore();
                }
            }
            column += cells;
        }
        flush();
    }
    // The selected line end is shown as one cell after the text, but only when the walk got to the
    // end of the line; a line cut off at the right edge has its end out of sight.
    if (endSelected && !done) {
        if (index >= length)
            painter.fillRect(QRectF(origin + column * cw, top, cw, lh), selBg);
    }
}

// A line has room for one picture, so the order of the tests is the order of precedence: the
// marked line, numbered bookmarks 1 to 9, number 0, then the plain bookmark. Bookmark 3 gives
// image 5, number 0 gives 12, and -1 means no picture. MarginIcon draws its numbers by the same
// scheme.
int CTextView::MarginImage(uint32_t flags) const
{
    if (flags & LF_MARKED)
        return 2;
    for (int n = 1; n <= 9; ++n)
        if (flags & LF_BOOKMARK_N(n))
            return 2 + n;
    if (flags & LF_BOOKMARK_N(0))
        return 12;
    if (flags & LF_BOOKMARK)
        return 13;
    return -1;
}

const QPixmap& CTextView::MarginIcon(int image)
{
    if (m_marginIcons.empty()) {
        // Our own artwork, drawn once: an arrow for the marked line, a numbered tag per numbered
        // bookmark and a plain tag for a bookmark.
        m_marginIcons.resize(15);
        for (int i = 0; i < 15; ++i) {
            QPixmap pixmap(16, 14);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            if (i == 2) {
                const QPointF arrow[] = {{1, 4},    {8, 4},  {8, 0.5}, {15, 7},
                                         {8, 13.5}, {8, 10}, {1, 10}};
                p.setPen(QColor(128, 96, 0));
                p.setBrush(QColor(255, 210, 0));
                p.drawPolygon(arrow, 7);
            } else if (i >= 3 && i <= 13) {
                p.setPen(QColor(0, 64, 128));
                p.setBrush(i == 13 ? QColor(0, 190, 220) : QColor(70, 130, 230));
                p.drawRoundedRect(QRectF(1.5, 0.5, 13, 13), 3, 3);
                if (i <= 12) {
                    QFont font;
                    font.setPixelSize(10);
                    font.setBold(true);
                    p.setFont(font);
                    p.setPen(Qt::white);
                    p.drawText(QRectF(1.5, 0.5, 13, 13), Qt::AlignCenter,
                               QString::number(i == 12 ? 0 : i - 2));
                }
            }
            p.end();
            m_marginIcons[static_cast<size_t>(i)] = pixmap;
        }
    }
    // The reference points into m_marginIcons, which ResetState clears, so it should be used at
    // once and not kept. Images without artwork are transparent.
    return m_marginIcons[static_cast<size_t>(std::clamp(image, 0, 14))];
}

void CTextView::DrawMargin(QPainter& painter, const QRect& rect, int line)
{
    if (!m_selectionMargin) {
        painter.fillRect(rect, ColorFromRef(GetElementColor(CI_BACKGROUND)));
        return;
    }
    painter.fillRect(rect, ColorFromRef(GetElementColor(CI_SELECTION_MARGIN)));
    if (line < 0)
        return;
    const int image = MarginImage(GetLineFlags(line));
    // Centres the icon, which is 14 pixels high: in a row of 20 pixels it starts 3 pixels down.
    if (image >= 0)
        painter.drawPixmap(rect.left() + 2, rect.top() + (GetLineHeight() - 14) / 2,
                           MarginIcon(image));
}

void CTextView::paintEvent(QPaintEvent* event)
{
    // Seen now: later changes of size keep the top line as usual.
    m_middleLine = -1;
    QPainter painter(viewport());
    // DrawLine reads the ends of the selection from m_drawSelStart and m_drawSelEnd, so the
    // selection is normalized before the first row is drawn.
    NormalizeSelection();
    // Each paint starts with a full budget, which its rows then share in DrawCookie.
    m_parseBudget = m_syncParseLimit;
    const int lh = GetLineHeight();
    const QRect area = event->rect();
    const int width = viewport()->width();
    const int count = GetLineCount();
    // Only rows touched by the update are drawn: with rows of 16 pixels, an area from 30 to 69
    // covers rows 1 to 4. Rows after the last line get line -1 and are just filled.
    const int firstRow = std::max(0, area.top() / lh);
    const int lastRow = area.bottom() / lh;
    if (count > 0 && m_topLine < count)
        MarkStartupMoment("text painted");
    for (int row = firstRow; row <= lastRow; ++row) {
        const int line = m_topLine + row;
        const int y = row * lh;
        const int real = line < count ? line : -1;
        if (area.left() < MarginWidth())
            DrawMargin(painter, QRect(0, y, MarginWidth(), lh), real);
        const QRect textRect(MarginWidth(), y, width - MarginWidth(), lh);
        if (!textRect.intersects(area))
            continue;
        painter.save();
        // Text scrolled sideways begins left of the text area; without this clip it would run over
        // the margin.
        painter.setClipRect(textRect & area);
        DrawLine(painter, textRect, real);
        painter.restore();
    }
    // The caret goes on top of the finished rows. Its blinking is just a repaint of this small
    // rectangle with or without the fill.
    if (!m_caretRect.isEmpty() && m_blinkOn && m_caretRect.intersects(area))
        painter.fillRect(m_caretRect, m_dropCaret ? QColor(128, 128, 128)
                                                  : ColorFromRef(GetElementColor(CI_NORMAL_TEXT)));
}

// Scrolling -------------------------------------------------------------------------------------

void CTextView::ScrollToLine(int line, bool updateScrollBar)
{
    if (line == m_topLine)
        return;
    // Moving the top line from 10 to 13 with rows of 16 pixels gives -48: the picture moves up and
    // only the uncovered strip is painted. A move of a whole window or more has nothing to reuse,
    // and neither has a batch update, when the picture may be out of date. The line is not clamped
    // here; that is up to the callers.
    const int dy = (m_topLine - line) * GetLineHeight();
    m_topLine = line;
    if (!m_batchUpdate && std::abs(dy) < viewport()->height()) {
        viewport()->scroll(0, dy);
        // The painted caret has moved along with the picture, so the place where it landed is
        // painted again to wipe it off.
        viewport()->update(m_caretRect.translated(0, dy));
    } else {
        viewport()->update();
    }
    if (updateScrollBar)
        UpdateVertScrollBar(true);
    UpdateCaret();
}

void CTextView::ScrollToColumn(int column, bool updateScrollBar)
{
    if (column == m_firstVisibleColumn)
        return;
    const qreal cw = GetCharWidth();
    // The difference of the two rounded offsets, not the rounded difference, because DrawLine
    // rounds each offset on its own. With cells of 7.5 pixels, going from column 1 to 2 moves the
    // text by 8 - 15 = -7; rounding the difference would give -8 and leave a seam.
    const int dx =
        static_cast<int>(std::round(m_firstVisibleColumn * cw) - std::round(column * cw));
    m_firstVisibleColumn = column;
    const QRect text(MarginWidth(), 0, viewport()->width() - MarginWidth(), viewport()->height());
    if (!m_batchUpdate && std::abs(dx) < text.width()) {
        viewport()->scroll(dx, 0, text);
        viewport()->update(m_caretRect.translated(dx, 0));
    } else {
        viewport()->update(text);
    }
    if (updateScrollBar)
        UpdateHorzScrollBar(true);
    UpdateCaret();
}

void CTextView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // Qt also calls this when the view itself sets a bar's value or range. Those changes reflect a
    // position already taken, so they must not scroll again.
    if (m_settingScrollBars)
        return;
    // The user moved a scroll bar.
    const int line = std::clamp(verticalScrollBar()->value(), 0, GetLineCount() - 1);
    if (line != m_topLine) {
        // The bar already stands where the user put it, so it is not updated. The sibling panes
        // are brought along afterwards.
        ScrollToLine(line, false);
        SyncSiblingPanes(true);
    }
    const int column = std::max(0, horizontalScrollBar()->value());
    if (column != m_firstVisibleColumn) {
        ScrollToColumn(column, false);
        SyncSiblingPanes(false);
    }
}

void CTextView::EnsureVisible(TextPos pos)
{
    const int visible = std::max(1, VisibleLines());
    int top = m_topLine;
    if (pos.y >= top + visible)
        top = pos.y - visible + 1;
    else if (pos.y < top)
        top = pos.y;
    top = std::clamp(top, 0, GetLineCount() - 1);
    if (top != m_topLine) {
        ScrollToLine(top);
        UpdateCaret();
        SyncSiblingPanes(true);
    }
    const int columns = VisibleColumns();
    // The same by cells: with 80 visible columns and column 0 first, cell 95 makes column 15 the
    // first. A caret exactly at the right edge does not scroll.
    const int cell = ExpandedColumn(pos.y, pos.x);
    int first = m_firstVisibleColumn;
    if (cell > first + columns)
        first = cell - columns;
    else if (cell < first)
        first = cell;
    // The caret may stand after the longest line's end: clamp to its cell, not before it.
    first = std::clamp(first, 0, std::max(0, std::max(LongestLineWidth(), cell) - 1));
    if (first != m_firstVisibleColumn) {
        ScrollToColumn(first);
        UpdateCaret();
        SyncSiblingPanes(false);
    }
}

// Leaves the view alone when the line can already be seen, so that moving between nearby places
// does not make the text jump.
void CTextView::ScrollLineToMiddle(int line)
{
    if (line < 0 || line >= GetLineCount())
        return;
    const int visible = std::max(1, VisibleLines());
    const bool inSight = line >= m_topLine && line < m_topLine + visible;
    // A line seen only in a view without its size yet is not really in sight.
    if (inSight && isVisible())
        return;
    CentreLine(line);
    // The view may not have its final size yet. resizeEvent centres this line again as long as the
    // caret is on it, and the first paint clears the value.
    m_middleLine = line;
}

void CTextView::CentreLine(int line)
{
    const int visible = std::max(1, VisibleLines());
    const int count = GetLineCount();
    // No further down than the scroll bar goes.
    const int lowest = count <= visible ? 0 : count - visible + 1;
    const int top = std::clamp(line - visible / 2, 0, lowest);
    if (top == m_topLine)
        return;
    ScrollToLine(top);
    UpdateCaret();
    SyncSiblingPanes(true);
}

void CTextView::UpdateVertScrollBar(bool positionOnly)
{
    QScrollBar* bar = verticalScrollBar();
    const int count = GetLineCount();
    const int visible = std::max(1, VisibleLines());
    const bool fits = count <= visible;
    // When the whole text fits, nothing may remain scrolled out above, since the disabled bar
    // would offer no way back to it.
    if (!positionOnly && fits && m_topLine > 0) {
        m_topLine = 0;
        viewport()->update();
        UpdateCaret();
    }
    // The flag is up for the range too, not just the value: a smaller range can change the value,
    // and scrollContentsBy would take that for a move by the user.
    m_settingScrollBars = true;
    if (!positionOnly) {
        bar->setRange(0, fits ? 0 : count - visible + 1);
        bar->setPageStep(std::max(1, visible - 1));
        bar->setSingleStep(1);
        bar->setEnabled(!fits);
    }
    bar->setValue(m_topLine);
    m_settingScrollBars = false;
}

void CTextView::UpdateHorzScrollBar(bool positionOnly)
{
    QScrollBar* bar = horizontalScrollBar();
    const int longest = LongestLineWidth();
    const int visible = std::max(1, VisibleColumns());
    const bool fits = longest <= visible;
    if (!positionOnly && fits && m_firstVisibleColumn > 0) {
        m_firstVisibleColumn = 0;
        viewport()->update();
        UpdateCaret();
    }
    m_settingScrollBars = true;
    if (!positionOnly) {
        // The range goes one beyond the last full window: a longest line of 120 cells and 80
        // visible columns give 0 to 41, which leaves a free cell after the line's end.
        bar->setRange(0, fits ? std::max(0, m_firstVisibleColumn) : longest - visible + 1);
        bar->setPageStep(std::max(1, visible - 1));
        bar->setSingleStep(1);
        bar->setEnabled(!fits);
    }
    bar->setValue(m_firstVisibleColumn);
    m_settingScrollBars = false;
}

// A negative last line means down to the bottom of the window. Lines scrolled out at the top are
// cut off, and a range outside the window costs nothing.
void CTextView::InvalidateLineRange(int first, int last)
{
    const int lh = GetLineHeight();
    const int top = std::max(0, (first - m_topLine) * lh);
    const int bottom = last < 0 ? viewport()->height() : (last - m_topLine + 1) * lh;
    if (bottom <= top || top >= viewport()->height())
        return;
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void CTextView::SetSiblingPanes(std::vector<CTextView*> sameRow, std::vector<CTextView*> sameColumn)
{
    // The panes are kept as plain pointers and not owned. They are used at each scroll, so the
    // lists have to be set again before a pane in them is destroyed.
    m_sameRow = std::move(sameRow);
    m_sameColumn = std::move(sameColumn);
}

void CTextView::SyncSiblingPanes(bool vertical)
{
    // Panes in the same row share the top line, panes in the same column the first visible column.
    for (CTextView* pane : vertical ? m_sameRow : m_sameColumn)
        if (pane != nullptr && pane != this)
            pane->FollowSiblingPane(this, vertical);
}

void CTextView::FollowSiblingPane(CTextView* source, bool vertical)
{
    // Does not call SyncSiblingPanes itself; otherwise two panes would keep answering each other.
    // The top line is clamped to this pane's own text, which may be shorter than the source's.
    if (vertical) {
        if (source->m_topLine != m_topLine) {
            ScrollToLine(std::clamp(source->m_topLine, 0, GetLineCount() - 1), false);
            UpdateVertScrollBar(true);
        }
    } else if (source->m_firstVisibleColumn != m_firstVisibleColumn) {
        ScrollToColumn(source->m_firstVisibleColumn, false);
        UpdateHorzScrollBar(true);
    }
    UpdateCaret();
}

// Caret -----------------------------------------------------------------------------------------

QRect CTextView::CaretRect()
{
    // An empty rectangle means that no caret is drawn: without focus, while hidden, without a
    // buffer, or when the position is scrolled out to the left, above or below.
    if (!m_focused || m_caretHidden || m_buffer == nullptr)
        return QRect();
    if (ExpandedColumn(m_cursor.y, m_cursor.x) < m_firstVisibleColumn)
        return QRect();
    const QPoint point = PositionToPoint(m_cursor);
    if (point.y() < 0 || point.y() >= viewport()->height())
        return QRect();
    return QRect(point, QSize(2, GetLineHeight()));
}

void CTextView::UpdateCaret()
{
    // While text is dragged over the view, the rectangle is the drop position set elsewhere and
    // must not be replaced by the cursor's.
    const QRect caret = m_dropCaret ? m_caretRect : CaretRect();
    if (caret == m_caretRect && !caret.isEmpty() && m_blinkOn)
        return;
    // The old place is repainted before the rectangle is replaced, otherwise the caret would stay
    // painted there. The blink restarts in its visible phase, so a moving caret can be followed.
    viewport()->update(m_caretRect);
    m_caretRect = caret;
    m_blinkOn = true;
    viewport()->update(m_caretRect);
    // The flash time covers a whole cycle, so each phase lasts half of it: 1000 milliseconds give
    // 500. A time of zero means a caret that does not blink.
    if (!m_caretRect.isEmpty() && QApplication::cursorFlashTime() > 0)
        m_blinkTimer.start(QApplication::cursorFlashTime() / 2, this);
    else
        m_blinkTimer.stop();
}

void CTextView::SetBatchUpdate(bool on)
{
    // A plain flag, not a counter: the first call with false ends the batch, however often it was
    // switched on. While it is on, scrolling repaints the window instead of moving the picture; at
    // the end the window, bars and caret are brought up to date once.
    m_batchUpdate = on;
    if (!on) {
        viewport()->update();
        UpdateVertScrollBar();
        UpdateHorzScrollBar();
        UpdateCaret();
    }
}

// Buffer changes --------------------------------------------------------------------------------

void CTextView::OnBufferUpdate(CTextBufferListener* source, const EditContext* context,
                               unsigned hint, int line)
{
    (void)source;
    // The whole text was replaced, so no position, width or parse state can be carried over, and
    // the view starts again at the top.
    if (hint & UPD_RESET) {
        ResetState();
        UpdateVertScrollBar();
        UpdateHorzScrollBar();
        viewport()->update();
        return;
    }
    if ((hint & UPD_FLAGS) && !(hint & (UPD_LINE_TEXT | UPD_LINES))) {
        // Only a flag: the margin of that row shows it.
        InvalidateLineRange(line, line);
        return;
    }
    // Guessed states were parsed from the old text; the idle parse goes on from what holds.
    m_guessFirst = -1;
    m_guesses.clear();
    const int count = GetLineCount();
    if (hint & UPD_ONE_LINE) {
        // Only this row changes, unless the line's parse state changed: its state is computed
        // now (the line above it is known when it was known before) and compared.
        const uint32_t before = m_cookies.Peek(line);
        m_cookies.OnBufferUpdate(hint, line, count, context);
        const bool same = m_parser == nullptr ||
                          (before != CLineCookieCache::kUnknown && LineCookie(line) == before);
        InvalidateLineRange(line, same ? line : -1);
    } else if (!MoveRowsWithLines(context, hint, line, count)) {
        m_cookies.OnBufferUpdate(hint, line, count, context);
        InvalidateLineRange(std::max(line, 0), -1);
    }
    // The rows were dealt with above using the old m_topLine and caret rectangle; from here on
    // positions change. The widths have to be current before the horizontal bar is updated at the
    // end.
    WidthsOnUpdate(context, hint, line);
    if (context != nullptr) {
        context->AdjustPosition(m_cursor);
        context->AdjustPosition(m_selStart);
        context->AdjustPosition(m_selEnd);
        context->AdjustPosition(m_anchor);
        if (m_draggingText) {
            context->AdjustPosition(m_draggedBegin);
            context->AdjustPosition(m_draggedEnd);
        }
        // The top line is adjusted like any position in the text, so an edit above the window,
        // made in another view for instance, does not shift the text that is being looked at.
        TextPos top{0, m_topLine};
        context->AdjustPosition(top);
        if (top.y != m_topLine) {
            m_topLine = std::clamp(top.y, 0, count - 1);
            viewport()->update();
        }
        UpdateCaret();
    }
    if (hint & UPD_LINES)
        UpdateVertScrollBar();
    if ((hint & UPD_LINE_TEXT) && !m_horzScrollBarLocked)
        UpdateHorzScrollBar();
}

bool CTextView::MoveRowsWithLines(const EditContext* context, unsigned hint, int line, int count)
{
    // Lines inserted or removed inside the window: the rows below them move with a scroll of the
    // picture, and only the changed rows are painted, unless the parse state at the end of the
    // change differs from the one that the moved rows were painted with.
    if (context == nullptr || m_batchUpdate || !(hint & UPD_LINES))
        return false;
    const int start = context->GetStart().y;
    const int end = context->GetEnd().y;
    const bool insertion = dynamic_cast<const InsertContext*>(context) != nullptr;
    const int moved = insertion ? end - start : start - end;
    const int rows = viewport()->height() / GetLineHeight() + 1;
    if (moved == 0 || start != line || start < m_topLine || start >= m_topLine + rows)
        return false;
    // The state at the end of the last old line of the change, which is the one the rows below
    // were painted from. An insertion has only its start line in the old text; a deletion reaches
    // to its end line. It is read before the cache is updated.
    const uint32_t before = m_cookies.Peek(insertion ? start : end);
    if (m_parser != nullptr && before == CLineCookieCache::kUnknown)
        return false;
    m_cookies.OnBufferUpdate(hint, line, count, context);
    const int last = insertion ? end : start;
    // The rows below would now be coloured differently, so moving their picture is no use and
    // everything from the change down is painted.
    if (m_parser != nullptr && LineCookie(last) != before) {
        InvalidateLineRange(start, -1);
        return true;
    }
    const int lh = GetLineHeight();
    // The rows below the change's first line: the picture moves inside them (a scroll keeps to
    // its rectangle, so the rectangle holds where the rows come from and where they go).
    const int from = start + 1 - m_topLine;
    if (from * lh < viewport()->height()) {
        const int dy = moved * lh;
        const QRect below(0, from * lh, viewport()->width(), viewport()->height() - from * lh);
        viewport()->scroll(0, dy, below);
        if (m_caretRect.intersects(below))
            viewport()->update(m_caretRect.translated(0, dy));
    }
    // After the move only the changed lines need painting; the strip that the scroll uncovered is
    // repainted by Qt on its own.
    InvalidateLineRange(start, last);
    return true;
}

// Window events ---------------------------------------------------------------------------------

void CTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both counts depend on the viewport's size and must be dropped before the steps below use
    // them. The bars are updated last, when the position is settled.
    m_visibleLines = -1;
    m_visibleColumns = -1;
    // A line that was brought into the middle before the view was seen stays there.
    if (m_middleLine >= 0 && m_middleLine == m_cursor.y && m_middleLine < GetLineCount())
        CentreLine(m_middleLine);
    if (m_cursor.x == 0 || m_cursor.x < GetLineLength(m_cursor.y))
        EnsureVisible(m_cursor);
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
}

void CTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_focused = true;
    if (HasSelection())
        viewport()->update();
    UpdateCaret();
}

void CTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Set before UpdateCaret, which finds no caret rectangle without the focus and so removes the
    // caret and stops its timer.
    m_focused = false;
    if (m_dragSelection)
        StopMouseSelection();
    if (HasSelection())
        viewport()->update();
    UpdateCaret();
}

bool CTextView::focusNextPrevChild(bool next)
{
    (void)next;
    return false; // Tab and Shift+Tab are editor commands
}

void CTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}

void CTextView::timerEvent(QTimerEvent* event)
{
    // The caret's blink, the mouse selection and the idle parse each have their own timer; any
    // other is left to the base class.
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_blinkOn = !m_blinkOn;
        viewport()->update(m_caretRect);
        return;
    }
    if (event->timerId() == m_selectionTimer.timerId()) {
        OnSelectionTimer();
        return;
    }
    if (event->timerId() == m_parseTimer.timerId()) {
        ParseAhead();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

// Keys ------------------------------------------------------------------------------------------

namespace
{

// One key with the exact set of modifiers that triggers a command.
struct Accelerator {
    int key;
    Qt::KeyboardModifiers modifiers;
    UINT command;
    bool viewOwned; // the view's own table: global shortcuts may not take these keys
};

const std::vector<Accelerator>& Accelerators()
{
    // Built at the first call and unchanged from then on, so the pointers that FindAccelerator
    // returns into it stay valid.
    static const std::vector<Accelerator> table = [] {
        const auto none = Qt::NoModifier;
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        const auto alt = Qt::AltModifier;
        std::vector<Accelerator> t = {
            {Qt::Key_Left, none, ID_EDIT_CHAR_LEFT, true},
            {Qt::Key_Left, shift, ID_EDIT_EXT_CHAR_LEFT, true},
            {Qt::Key_Right, none, ID_EDIT_CHAR_RIGHT, true},
            {Qt::Key_Right, shift, ID_EDIT_EXT_CHAR_RIGHT, true},
            {Qt::Key_Left, ctrl, ID_EDIT_WORD_LEFT, true},
            {Qt::Key_Left, ctrl | shift, ID_EDIT_EXT_WORD_LEFT, true},
            {Qt::Key_Right, ctrl, ID_EDIT_WORD_RIGHT, true},
            {Qt::Key_Right, ctrl | shift, ID_EDIT_EXT_WORD_RIGHT, true},
            {Qt::Key_Up, none, ID_EDIT_LINE_UP, true},
            {Qt::Key_Up, shift, ID_EDIT_EXT_LINE_UP, true},
            {Qt::Key_Down, none, ID_EDIT_LINE_DOWN, true},
            {Qt::Key_Down, shift, ID_EDIT_EXT_LINE_DOWN, true},
            {Qt::Key_Up, ctrl, ID_EDIT_SCROLL_UP, true},
            {Qt::Key_Down, ctrl, ID_EDIT_SCROLL_DOWN, true},
            {Qt::Key_PageUp, none, ID_EDIT_PAGE_UP, true},
            {Qt::Key_PageUp, shift, ID_EDIT_EXT_PAGE_UP, true},
            {Qt::Key_PageDown, none, ID_EDIT_PAGE_DOWN, true},
            {Qt::Key_PageDown, shift, ID_EDIT_EXT_PAGE_DOWN, true},
            {Qt::Key_End, none, ID_EDIT_LINE_END, true},
            {Qt::Key_End, shift, ID_EDIT_EXT_LINE_END, true},
            {Qt::Key_Home, none, ID_EDIT_HOME, true},
            {Qt::Key_Home, shift, ID_EDIT_EXT_HOME, true},
            {Qt::Key_Home, ctrl, ID_EDIT_TEXT_BEGIN, true},
            {Qt::Key_Home, ctrl | shift, ID_EDIT_EXT_TEXT_BEGIN, true},
            {Qt::Key_End, ctrl, ID_EDIT_TEXT_END, true},
            {Qt::Key_End, ctrl | shift, ID_EDIT_EXT_TEXT_END, true},
            {Qt::Key_Delete, none, ID_EDIT_DELETE, true},
            {Qt::Key_Backspace, none, ID_EDIT_DELETE_BACK, true},
            {Qt::Key_Backspace, shift, ID_EDIT_DELETE_BACK, true},
            {Qt::Key_Backspace, ctrl, ID_EDIT_DELETE_WORD_BACK, true},
            {Qt::Key_Delete, ctrl, ID_EDIT_DELETE_WORD, true},
            {Qt::Key_Tab, none, ID_EDIT_TAB, true},
            {Qt::Key_Backtab, shift, ID_EDIT_UNTAB, true},
            {Qt::Key_Tab, shift, ID_EDIT_UNTAB, true},
            {Qt::Key_Insert, none, ID_EDIT_SWITCH_OVRMODE, true},
            {Qt::Key_Insert, ctrl, ID_EDIT_COPY, true},
            {Qt::Key_Delete, shift, ID_EDIT_CUT, true},
            {Qt::Key_Insert, shift, ID_EDIT_PASTE, true},
            {Qt::Key_Backspace, alt, ID_EDIT_UNDO, true},
            // The main window's keys, for a view that stands without one.
            {Qt::Key_C, ctrl, ID_EDIT_COPY, false},
            {Qt::Key_A, ctrl, ID_EDIT_SELECT_ALL, false},
            {Qt::Key_X, ctrl, ID_EDIT_CUT, false},
            {Qt::Key_V, ctrl, ID_EDIT_PASTE, false},
            {Qt::Key_Z, ctrl, ID_EDIT_UNDO, false},
            {Qt::Key_Y, ctrl, ID_EDIT_REDO, false},
            {Qt::Key_F, ctrl, ID_EDIT_FIND, false},
            {Qt::Key_H, ctrl, ID_EDIT_REPLACE, false},
            {Qt::Key_B, ctrl, ID_EDIT_GOTO_LAST_CHANGE, false},
            {Qt::Key_P, ctrl, ID_FILE_PRINT, false},
            {Qt::Key_F3, none, ID_EDIT_REPEAT, false},
            {Qt::Key_F3, shift, ID_EDIT_FIND_PREVIOUS, false},
            {Qt::Key_I, ctrl, ID_EDIT_FIND_INCREMENTAL_FORWARD, false},
            {Qt::Key_I, ctrl | shift, ID_EDIT_FIND_INCREMENTAL_BACKWARD, false},
            {Qt::Key_F2, ctrl, ID_EDIT_TOGGLE_BOOKMARK, false},
            {Qt::Key_F2, none, ID_EDIT_GOTO_NEXT_BOOKMARK, false},
            {Qt::Key_F2, shift, ID_EDIT_GOTO_PREV_BOOKMARK, false},
            {Qt::Key_F2, ctrl | shift, ID_EDIT_CLEAR_ALL_BOOKMARKS, false},
        };
        // Ctrl with a digit toggles that numbered bookmark and Alt with a digit goes to it: Ctrl+3
        // sends ID_EDIT_TOGGLE_BOOKMARK0 + 3. This needs the ten ids of each group to be
        // consecutive, as the command map's ranges do.
        for (int n = 0; n <= 9; ++n) {
            t.push_back({Qt::Key_0 + n, ctrl, ID_EDIT_TOGGLE_BOOKMARK0 + n, false});
            t.push_back({Qt::Key_0 + n, alt, ID_EDIT_GO_BOOKMARK0 + n, false});
        }
        return t;
    }();
    return table;
}

const Accelerator* FindAccelerator(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits are dropped, such as the one Qt sets for keys of the numeric pad, so
    // that its arrows work as well. The three that remain must match exactly: Ctrl+Alt+C is not
    // Ctrl+C.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    for (const Accelerator& a : Accelerators())
        if (a.key == key && a.modifiers == modifiers)
            return &a;
    return nullptr;
}

} // namespace

UINT CTextView::AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers)
{
    const Accelerator* a = FindAccelerator(key, modifiers);
    return a != nullptr ? a->command : 0;
}

bool CTextView::event(QEvent* event)
{
    // Qt asks here before it fires a shortcut; accepting makes the key arrive as an ordinary key
    // press. Keys not owned by the view, such as Ctrl+C, are left to the window's shortcuts, and
    // reach keyPressEvent only if none takes them.
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the view, and so does plain typing.
        auto* key = static_cast<QKeyEvent*>(event);
        const Accelerator* a = FindAccelerator(key->key(), key->modifiers());
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((a != nullptr && a->viewOwned) || typing ||
            (IsIncrementalSearchActive() && key->key() == Qt::Key_Escape)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CTextView::keyPressEvent(QKeyEvent* event)
{
    // Commands come first, because keys such as Tab and Backspace also carry text and would
    // otherwise be typed as characters.
    const UINT command = AcceleratorCommand(event->key(), event->modifiers());
    if (command != 0) {
        DoCommand(command);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The text is stored as bytes of code page 1252. A character without a place there gives a
    // beep and is left out, while the rest of the text is still typed.
    for (const QChar ch : text) {
        const int byte = cp1252::FromUnicode(ch.unicode());
        if (byte >= 0)
            OnChar(static_cast<unsigned char>(byte));
        else
            MessageBeep(MB_SIMPLEBEEP);
    }
    event->accept();
}

bool CTextView::DoCommand(UINT id)
{
    return ExecuteCommand(*this, id);
}

void CTextView::ShowStatusText(const std::string& text)
{
    // The nearest main window above the view shows the text. Without one, nothing is shown.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            frame->statusBar()->showMessage(QString::fromStdString(text));
            return;
        }
    }
}

// Commands --------------------------------------------------------------------------------------

bool CTextView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // Runs before the dispatch, so that an incremental search has ended when the command starts to
    // work.
    BeforeCommand(id, code, ui);
    using E = CCmdEntry<CTextView>;
    static const CCmdMap<CTextView> map = {
        E::Command(ID_EDIT_COPY, &CTextView::OnEditCopy, &CTextView::OnUpdateEditCopy),
        E::Command(ID_EDIT_SELECT_ALL, &CTextView::OnEditSelectAll),
        E::Range(ID_EDIT_CHAR_LEFT, ID_EDIT_EXT_TEXT_END, &CTextView::OnMoveCommand),
        E::Update(ID_EDIT_INDICATOR_POSITION, &CTextView::OnUpdateIndicatorPosition),
        E::Update(ID_EDIT_INDICATOR_CRLF, &CTextView::OnUpdateIndicatorCrlf),
        E::Command(ID_EDIT_FIND, &CTextView::OnEditFind),
        E::Command(ID_EDIT_REPEAT, &CTextView::OnEditRepeat, &CTextView::OnUpdateEditRepeat),
        E::Command(ID_EDIT_FIND_PREVIOUS, &CTextView::OnEditFindPrevious,
                   &CTextView::OnUpdateEditRepeat),
        E::Command(ID_EDIT_FIND_INCREMENTAL_FORWARD, &CTextView::OnEditFindIncrementalForward),
        E::Command(ID_EDIT_FIND_INCREMENTAL_BACKWARD, &CTextView::OnEditFindIncrementalBackward),
        E::Command(ID_EDIT_DELETE_BACK, &CTextView::OnEditDeleteBack),
        E::Range(ID_EDIT_TOGGLE_BOOKMARK0, ID_EDIT_TOGGLE_BOOKMARK0 + 9,
                 &CTextView::OnToggleBookmark),
        E::Range(ID_EDIT_GO_BOOKMARK0, ID_EDIT_GO_BOOKMARK0 + 9, &CTextView::OnGoBookmark),
        E::Command(ID_EDIT_CLEAR_BOOKMARKS, &CTextView::OnClearBookmarks),
        E::Command(ID_EDIT_TOGGLE_BOOKMARK, &CTextView::OnToggleBookmarkPlain),
        E::Command(ID_EDIT_GOTO_NEXT_BOOKMARK, &CTextView::OnNextBookmark,
                   &CTextView::OnUpdateBookmarkNav),
        E::Command(ID_EDIT_GOTO_PREV_BOOKMARK, &CTextView::OnPrevBookmark,
                   &CTextView::OnUpdateBookmarkNav),
        E::Command(ID_EDIT_CLEAR_ALL_BOOKMARKS, &CTextView::OnClearAllBookmarks,
                   &CTextView::OnUpdateBookmarkNav),
        E::Command(ID_FILE_PAGE_SETUP, &CTextView::OnFilePageSetup),
        // Print Setup of the File menu is the page setup of the text in view.
        E::Command(ID_FILE_PRINT_SETUP, &CTextView::OnFilePageSetup),
        E::Command(ID_FILE_PRINT, &CTextView::OnFilePrint),
        E::Command(ID_FILE_PRINT_DIRECT, &CTextView::OnFilePrint),
        E::Command(ID_FILE_PRINT_PREVIEW, &CTextView::OnFilePrintPreview),
    };
    // This view's own entries are tried first; the base class sees only what they did not handle.
    return DispatchCmdMsg(this, map, id, code, ui) || CView::OnCmdMsg(id, code, ui);
}

void CTextView::BeforeCommand(UINT id, int code, CCmdUI* ui)
{
    // Only a command being carried out ends the search, not a query for the state of a menu item,
    // which comes with a ui. Backspace and the two incremental search commands are left out
    // because they work on the search itself.
    if (code == CN_COMMAND && ui == nullptr && IsIncrementalSearchActive() &&
        id >= ID_EDITOR_FIRST && id <= ID_EDITOR_LAST && id != ID_EDIT_DELETE_BACK &&
        id != ID_EDIT_FIND_INCREMENTAL_FORWARD && id != ID_EDIT_FIND_INCREMENTAL_BACKWARD)
        EndIncrementalSearch(false);
}

void CTextView::OnUpdateIndicatorPosition(CCmdUI* ui)
{
    ui->Enable(true);
    // Positions are stored from 0 and shown from 1. The column counts characters, not cells, so a
    // tab adds one.
    ui->SetText("Ln " + std::to_string(m_cursor.y + 1) + ", Col " + std::to_string(m_cursor.x + 1));
    UpdateIncrementalStatus();
}

void CTextView::OnUpdateIndicatorCrlf(CCmdUI* ui)
{
    if (m_buffer == nullptr) {
        ui->Enable(false);
        ui->SetText("");
        return;
    }
    ui->Enable(true);
    static const char* const names[] = {"DOS", "UNIX", "MAC"};
    // The clamp keeps the index inside the three names, whatever value the buffer returns.
    const int style = std::clamp(m_buffer->GetLineEndStyle(), 0, 2);
    ui->SetText(names[style]);
}
