// The console's drawing: cells, palette, view, deferred scrolling, scroll bars, fit and caret.
#include "terminalscreen.h"

#include "terminalbuffer.h"
#include "terminalwnd.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The console's colours, full intensity components.
constexpr std::array<QRgb, CTerminalScreen::PALETTE_SIZE> PALETTE = {
    0xFF000000, // black
    0xFFFF0000, // red
    0xFF00FF00, // green
    0xFFFFFF00, // yellow
    0xFF0000FF, // blue
    0xFFFF00FF, // magenta
    0xFF00FFFF, // cyan
    0xFFFFFFFF, // white
};

// Compares a narrow with a wide character, twice; the small tolerance absorbs rounding in
// fractional advances.
bool IsFixedPitch(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return std::abs(metrics.horizontalAdvance('i') - metrics.horizontalAdvance('M')) < 0.01 &&
           std::abs(metrics.horizontalAdvance('.') - metrics.horizontalAdvance('W')) < 0.01;
}

} // namespace

CTerminalScreen::CTerminalScreen()
{
    Init();
}

CTerminalScreen::~CTerminalScreen()
{
    ReleaseDC();
}

void CTerminalScreen::Init()
{
    m_fontHeight = FONT_HEIGHT;
    m_scrollThreshold = SCROLL_THRESHOLD;
    m_fitWindow = true;
    m_caretEnabled = true;
    m_caretHidden = 0;
    m_palette = PALETTE;
}

void CTerminalScreen::InitDisp(CTerminalBuffer* buffer, CTerminalWnd* window)
{
    m_buffer = buffer;
    m_window = window;
    // The display offers every colour of the palette as it stands (true colour).
    m_palette = PALETTE;
    m_background = m_palette[BACKGROUND_ENTRY];
    if (m_window) {
        const int flash = QApplication::cursorFlashTime();
        // The flash time covers one full on-and-off cycle, so the timer, which toggles once per
        // tick, gets half: 1000 ms gives 500.
        m_caretBlink.setInterval(flash > 0 ? flash / 2 : 500);
        // The window is the connection's context object, so the connection ends when the window is
        // destroyed.
        QObject::connect(&m_caretBlink, &QTimer::timeout, m_window, [this] {
            m_caretBlinkOn = !m_caretBlinkOn;
            UpdateCaretArea();
        });
    }
}

// Drops the font and everything rendered with it; ChangeFont has to run again before text can be
// drawn.
void CTerminalScreen::ReleaseDisp()
{
    ReleaseDC();
    m_caretBlink.stop();
    m_font = QFont();
    m_rawFont = QRawFont();
    m_strips.clear();
}

void CTerminalScreen::ChangeFont()
{
    ReleaseDC();
    // The cached strips hold glyphs of the old font at the old cell size, so they cannot outlive
    // it.
    m_strips.clear();
    // "Courier New" resolves through fontconfig to the system's monospace face; one that is not
    // fixed-pitch after all gives way to the system's fixed font, so every character has its cell.
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    if (!IsFixedPitch(font)) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamily(fixed.family());
    }
    // The height names the character cell, ascent and descent together: take the largest pixel
    // size whose lines fit into it.
    int pixelSize = m_fontHeight;
    for (; pixelSize > 6; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).height() <= m_fontHeight)
            break;
    }
    // Set again because the loop can end at 6 without having tried that size.
    font.setPixelSize(pixelSize);
    m_font = font;
    m_rawFont = QRawFont::fromFont(m_font);
    const QFontMetricsF metrics(m_font);
    // At least 1, because pixel positions are divided by the cell width.
    m_cellWidth = std::max(1, int(std::lround(metrics.horizontalAdvance('M'))));
    // At the smallest size the font may still be taller than the height asked for; the cell then
    // grows so that lines do not overlap.
    m_cellHeight = std::max(m_fontHeight, QFontMetrics(m_font).height());
    m_ascent = int(std::lround(metrics.ascent()));

    // One glyph per byte, each advanced by exactly one cell when drawn.
    QString all(256, QChar(' '));
    // Each byte is taken as the Unicode character of the same number; 0 to 31 and 127 to 159
    // become spaces, so the table has a glyph for every byte and drawing needs no checks.
    for (int c = 0; c < 256; ++c)
        all[c] = QChar(ushort(c >= 32 && c != 127 && (c < 128 || c >= 160) ? c : ' '));
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(all);
    for (int c = 0; c < 256 && c < glyphs.size(); ++c)
        m_glyphs[size_t(c)] = glyphs[c];
}

void CTerminalScreen::ResetDisp()
{
    m_scrolledLines = 0;
    m_wantedX = 0;
    m_wantedY = 0;
    m_caretEnabled = true;
    if (IsCaretVisible())
        ShowCaretAtCursor();
}

// Starts a drawing pass with the default colours. Clearing m_setupValid makes the next SetupDC
// choose its colours anew even if its arguments equal the last ones.
void CTerminalScreen::InitDC()
{
    m_dcInUse = true;
    m_foreground = m_palette[0];
    m_background = m_palette[BACKGROUND_ENTRY];
    m_setupValid = false;
}

// Ends a drawing pass. The strings drawn since the last one were gathered in m_drawn, a single
// bounding rectangle, so the window gets one update request however many runs were drawn.
void CTerminalScreen::ReleaseDC()
{
    m_dcInUse = false;
    if (m_window && !m_drawn.isEmpty())
        m_window->viewport()->update(m_drawn);
    m_drawn = QRect();
}

void CTerminalScreen::SetupDC(uint8_t attribute, uint8_t colour, bool selected)
{
    if (!m_dcInUse)
        InitDC();
    // Neighbouring runs often share their look, so unchanged arguments cost nothing.
    if (m_setupValid && attribute == m_lastAttribute && colour == m_lastColour &&
        selected == m_lastSelected)
        return;
    m_setupValid = true;
    m_lastAttribute = attribute;
    m_lastColour = colour;
    m_lastSelected = selected;
    // Attribute bits 0 to 2 choose the font; the console has font 0 only.
    QRgb foreground = (colour & 0x08) ? m_palette[colour & 7] : m_palette[0];
    // Bits 0x08 and 0x80 say that a foreground or background is given; without them black and
    // white apply. For 0xF8 both are set: the foreground is entry 0, black, and the background
    // (0xF8 >> 4) & 7 = 7, white.
    QRgb background = (colour & 0x80) ? m_palette[(colour >> 4) & 7] : m_palette[7];
    // Selection and the attribute bit 0x10 each reverse the colours, so a cell that has both looks
    // normal again.
    if (selected != bool(attribute & 0x10))
        std::swap(foreground, background);
    m_foreground = foreground;
    m_background = background;
}

// Returns the strip for a colour pair, rendering it on first use. Use the reference at once: a
// later call may empty or extend the cache it points into.
const QImage& CTerminalScreen::GlyphStrip(QRgb foreground, QRgb background)
{
    for (const GlyphStripEntry& strip : m_strips)
        if (strip.foreground == foreground && strip.background == background)
            return strip.image;
    // A full cache is emptied as a whole; strips still in use are simply rendered again.
    if (m_strips.size() >= MAX_GLYPH_STRIPS)
        m_strips.clear();
    // Every byte's glyph drawn once into its own cell, clipped to it; strings are then copied
    // from here cell by cell, so every character lands on its cell whatever the font does.
    QImage image(256 * m_cellWidth, m_cellHeight, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QColor::fromRgb(foreground));
    for (int c = 0; c < 256; ++c) {
        const QRect cell(c * m_cellWidth, 0, m_cellWidth, m_cellHeight);
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes({m_glyphs[size_t(c)]});
        // A glyph's position is its baseline, hence the ascent below the cell's top.
        run.setPositions({QPointF(cell.x(), m_ascent)});
        // Without the clip, a glyph wider than its cell would leave pixels in its neighbour's.
        painter.setClipRect(cell);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.end();
    m_strips.push_back({foreground, background, std::move(image)});
    return m_strips.back().image;
}

// Maps a row on screen to its row in memory. The picture is a ring of rows whose top is row
// m_pictureTop, so scrolling need not copy pixels. Both row and m_pictureTop must lie in 0 to
// height - 1, which is why one subtraction is enough: with height 360 and top 15, row 350 gives
// 365 - 360 = 5.
QRgb* CTerminalScreen::PictureRow(int row)
{
    // The picture is ours alone: its pixels are written in place (no copy, no detach).
    int physical = row + m_pictureTop;
    if (physical >= m_picture.height())
        physical -= m_picture.height();
    return reinterpret_cast<QRgb*>(const_cast<uchar*>(m_picture.constBits()) +
                                   qsizetype(physical) * m_picture.bytesPerLine());
}

void CTerminalScreen::FillPicture(const QRect& rect, QRgb colour)
{
    // Clipped first, since PictureRow does no range check of its own.
    const QRect area = rect & m_picture.rect();
    if (area.isEmpty())
        return;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        QRgb* line = PictureRow(row);
        std::fill(line + area.left(), line + area.left() + area.width(), colour);
    }
}

// Copies count characters from the strip of the current colours, with y as the top of the cells.
// *x moves past the whole string even where it is clipped, so the caller can continue with the
// next run.
void CTerminalScreen::DrawString(const uint8_t* text, int count, int y, int* x)
{
    if (count <= 0)
        return;
    const QRect cells(*x, y, count * m_cellWidth, m_cellHeight);
    *x = cells.x() + cells.width();
    if (!m_dcInUse)
        InitDC();
    // The clipped area lies inside the string's cells, so the divisions below never see a negative
    // number. With 8-pixel cells and *x = -16, left is 0 and the first character drawn is number
    // 2.
    const QRect area = cells & m_picture.rect();
    if (area.isEmpty())
        return;
    const QImage& strip = GlyphStrip(m_foreground, m_background);
    // Only the characters whose cells reach into the picture.
    const int first = (area.left() - cells.x()) / m_cellWidth;
    const int last = (area.right() - cells.x()) / m_cellWidth;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        QRgb* target = PictureRow(row);
        const auto* source = reinterpret_cast<const QRgb*>(strip.constScanLine(row - y));
        for (int i = first; i <= last; ++i) {
            const int cellX = cells.x() + i * m_cellWidth;
            // A cell cut by the picture's edge is copied in part: a cell at 640 to 647 in a
            // picture 644 wide gives 4 pixels. Subtracting cellX keeps the strip's source column
            // in step when the left side is cut.
            const int from = std::max(cellX, area.left());
            const int to = std::min(cellX + m_cellWidth, area.right() + 1);
            std::memcpy(target + from, source + text[i] * m_cellWidth + (from - cellX),
                        size_t(to - from) * sizeof(QRgb));
        }
    }
    m_drawn |= area;
}

// Only the line is checked against the view. The column is not, so *x may be negative or beyond
// the picture; DrawString clips that. On false, *x and *y are left as they were.
bool CTerminalScreen::CellToPixel(int column, int line, int* x, int* y) const
{
    if (!m_buffer)
        return false;
    const int viewY = m_buffer->ViewOriginY();
    if (line < viewY || line >= viewY + m_visibleLines)
        return false;
    *x = (column - m_buffer->ViewOriginX()) * m_cellWidth;
    *y = (line - viewY) * m_cellHeight;
    return true;
}

CTerminalScreen::CellRect CTerminalScreen::BeginPaintCells(bool erase, const QRect& rect)
{
    InitDC();
    CellRect cells;
    if (m_picture.isNull() || !m_buffer || rect.isEmpty())
        return cells;
    if (erase)
        FillPicture(rect, m_palette[BACKGROUND_ENTRY]);
    // Division rounds down at both edges, so cells touched only in part are included: with 8-pixel
    // cells and the view at 0, pixels 10 to 20 give columns 1 to 2.
    cells.x0 = rect.left() / m_cellWidth + m_buffer->ViewOriginX();
    cells.x1 = rect.right() / m_cellWidth + m_buffer->ViewOriginX();
    cells.y0 = rect.top() / m_cellHeight + m_buffer->ViewOriginY();
    cells.y1 = rect.bottom() / m_cellHeight + m_buffer->ViewOriginY();
    return cells;
}

// Unlike ReleaseDC, this asks for no window update, since it ends a pass made while the window is
// being painted.
void CTerminalScreen::EndPaintCells()
{
    m_dcInUse = false;
    m_setupValid = false;
}

// Moves only the wanted origin, and by the least that shows the cell: with 80 visible columns from
// 0, column 85 gives 85 - 80 + 1 = 6, so columns 6 to 85 are wanted. Nothing moves on screen until
// UpdateScroll.
void CTerminalScreen::ScrollToCursor(int x, int y)
{
    if (x < m_wantedX)
        m_wantedX = x;
    else if (x >= m_wantedX + m_visibleColumns)
        m_wantedX = x - m_visibleColumns + 1;
    if (y < m_wantedY)
        m_wantedY = y;
    else if (y >= m_wantedY + m_visibleLines)
        m_wantedY = y - m_visibleLines + 1;
}

// Gathers scrolled lines so that a burst of output moves the picture once per threshold and not
// once per line; UpdateScroll carries out what is left.
void CTerminalScreen::CountScroll(int lines)
{
    m_scrolledLines += lines;
    if (m_scrolledLines >= m_scrollThreshold)
        UpdateScroll();
}

// Brings the view to the wanted origin, limited to the lines and columns there are. This is where
// scrolling by output, scroll bars and cursor comes together, so the callers need not check their
// ranges.
void CTerminalScreen::UpdateScroll()
{
    m_scrolledLines = 0;
    if (!m_buffer)
        return;
    const int pageStart = m_buffer->PageStart();
    // Lines count from the page start, so the oldest kept line is -pageStart. With pageStart 176,
    // 200 lines in use and 24 visible, the origin runs from -176 to 0. If fewer lines are in use
    // than visible, the lower limit wins and the view starts at the oldest line.
    m_wantedX = std::max(std::min(m_wantedX, m_buffer->Columns() - m_visibleColumns), 0);
    m_wantedY = std::max(std::min(m_wantedY, m_buffer->LinesInUse() - m_visibleLines - pageStart),
                         -pageStart);
    const int viewX = m_buffer->ViewOriginX();
    const int viewY = m_buffer->ViewOriginY();
    if (m_wantedX == viewX && m_wantedY == viewY)
        return;

    // Must precede MovePicture, which redraws the uncovered cells through the buffer using the new
    // origin.
    m_buffer->SetViewOrigin(m_wantedX, m_wantedY);
    if (m_wantedX == viewX)
        MovePicture(0, (viewY - m_wantedY) * m_cellHeight);
    else if (m_wantedY == viewY)
        MovePicture((viewX - m_wantedX) * m_cellWidth, 0);
    else {
        // A move in both directions is not shifted; the whole picture is redrawn at the next
        // paint.
        ++m_pictureMoves;
        Invalidate(m_picture.rect());
    }

    if (m_window) {
        if (m_wantedX != viewX)
            m_window->horizontalScrollBar()->setValue(m_wantedX);
        if (m_wantedY != viewY)
            SetVerticalBar(m_buffer->LinesInUse() - m_visibleLines, pageStart + m_wantedY);
    }
    if (IsCaretVisible())
        ShowCaretAtCursor();
}

void CTerminalScreen::SetVerticalBar(int maximum, int position)
{
    QScrollBar* bar = m_window->verticalScrollBar();
    // The flag marks changes to the bars that come from here and not from the user. The old value
    // is saved and put back, so a caller that already holds the flag, as ClearScreen does, keeps
    // it.
    const bool inUpdate = m_inScrollBarUpdate;
    m_inScrollBarUpdate = true;
    bar->setRange(0, std::max(0, maximum));
    bar->setPageStep(std::max(1, m_visibleLines));
    bar->setValue(position);
    // The bar stays, greyed, when there is nothing to scroll.
    bar->setEnabled(maximum > 0);
    m_inScrollBarUpdate = inUpdate;
}

// Shifts the picture by dx, dy pixels, positive meaning right and down, then fills the uncovered
// strip from the buffer. UpdateScroll passes whole cells and moves along one axis at a time. The
// view origin must already be the new one.
void CTerminalScreen::MovePicture(int dx, int dy)
{
    ++m_pictureMoves;
    if (m_picture.isNull())
        return;
    const int width = m_picture.width();
    const int height = m_picture.height();
    // Nothing of the old picture would remain in sight, so shifting it gains nothing.
    if (std::abs(dx) >= width || std::abs(dy) >= height) {
        Invalidate(m_picture.rect());
        return;
    }
    // A vertical move only turns the ring of rows; a horizontal one moves the pixels.
    m_pictureTop -= dy;
    // A move is shorter than the height, so one correction brings the top back into range.
    if (m_pictureTop < 0)
        m_pictureTop += height;
    else if (m_pictureTop >= height)
        m_pictureTop -= height;
    if (dx != 0) {
        // Source and target overlap within the row, so this needs memmove; memcpy would not do.
        for (int row = 0; row < height; ++row) {
            QRgb* line = PictureRow(row);
            if (dx > 0)
                std::memmove(line + dx, line, size_t(width - dx) * sizeof(QRgb));
            else
                std::memmove(line, line - dx, size_t(width + dx) * sizeof(QRgb));
        }
    }
    // Areas still waiting to be redrawn travel with their pixels; otherwise the next paint would
    // refresh the wrong place and leave old content where it moved to.
    m_stale.translate(dx, dy);
    m_stale &= QRegion(m_picture.rect());

    // What the move uncovered is drawn from the buffer; what no cell of the buffer covers there,
    // and what lies beyond the last whole cell, is cleared.
    const int viewX = m_buffer->ViewOriginX();
    const int viewY = m_buffer->ViewOriginY();
    QRegion uncovered;
    if (dy > 0)
        uncovered |= QRect(0, 0, width, dy);
    else if (dy < 0)
        uncovered |= QRect(0, height + dy, width, -dy);
    if (dx > 0)
        uncovered |= QRect(0, 0, dx, height);
    else if (dx < 0)
        uncovered |= QRect(width + dx, 0, -dx, height);
    const int cellsRight = m_visibleColumns * m_cellWidth;
    const int cellsBottom = m_visibleLines * m_cellHeight;
    const int firstColumn = std::max(viewX, 0);
    const int endColumn = std::min(viewX + m_visibleColumns, m_buffer->Columns());
    const int firstLine = std::max(viewY, -m_buffer->PageStart());
    const int endLine = std::min(viewY + m_visibleLines, m_buffer->PageLines());
    const QRect bufferCells((firstColumn - viewX) * m_cellWidth, (firstLine - viewY) * m_cellHeight,
                            (endColumn - firstColumn) * m_cellWidth,
                            (endLine - firstLine) * m_cellHeight);
    // Subtracting the cells that the buffer will draw keeps them from being blanked first.
    QRegion clear = uncovered - QRegion(bufferCells);
    if (cellsRight < width)
        clear |= QRect(cellsRight, 0, width - cellsRight, height);
    if (cellsBottom < height)
        clear |= QRect(0, cellsBottom, width, height - cellsBottom);
    for (const QRect& rect : clear)
        FillPicture(rect, m_palette[BACKGROUND_ENTRY]);
    const int lastColumn = viewX + m_visibleColumns - 1;
    const int lastLine = viewY + m_visibleLines - 1;
    // Rounded up, so a partly uncovered cell would be drawn too.
    if (dy > 0)
        RedrawCells(viewX, viewY, lastColumn, viewY + (dy + m_cellHeight - 1) / m_cellHeight - 1);
    else if (dy < 0)
        RedrawCells(viewX, lastLine + dy / m_cellHeight + 1, lastColumn, lastLine);
    if (dx > 0)
        RedrawCells(viewX, viewY, viewX + (dx + m_cellWidth - 1) / m_cellWidth - 1, lastLine);
    else if (dx < 0)
        RedrawCells(lastColumn + dx / m_cellWidth + 1, viewY, lastColumn, lastLine);
    // Every pixel may have changed place, so the whole picture goes to the window with the next
    // ReleaseDC.
    m_drawn = m_picture.rect();
}

// Takes cells in buffer coordinates, with lines relative to the page start, and may be given ones
// that do not exist, as UpdateRect clips them.
void CTerminalScreen::RedrawCells(int x0, int y0, int x1, int y1)
{
    m_buffer->Lock();
    m_buffer->UpdateRect(x0, y0, x1, y1);
    m_buffer->Unlock();
}

// Draws nothing itself: it records the area in m_stale, and Paint redraws it from the buffer.
// Without a window the area just waits there.
void CTerminalScreen::Invalidate(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    m_stale |= rect;
    if (m_window)
        m_window->viewport()->update(rect);
}

void CTerminalScreen::ChangeWinSize(int columns, int lines)
{
    m_visibleColumns = std::max(columns, 0);
    m_visibleLines = std::max(lines, 0);
    const QSize pixels(m_visibleColumns * m_cellWidth, m_visibleLines * m_cellHeight);
    // Runs before the window is resized, because it limits the view origin to the new visible
    // size.
    UpdateScrollBars();
    if (!m_window)
        return;
    const QSize client = m_window->viewport()->size();
    if (client == pixels || !m_fitWindow) {
        Invalidate(QRect(QPoint(0, 0), client));
        return;
    }
    // The window is asked for the size, and the outcome comes back through SetWinPos, which
    // repeats the request until the client area fits or the attempts run out. The count starts
    // anew for each size.
    m_fitPending = true;
    m_fitAttempts = 0;
    m_window->FitClientTo(pixels);
}

void CTerminalScreen::SetWinPos(int clientWidth, int clientHeight)
{
    const QSize pixels(m_visibleColumns * m_cellWidth, m_visibleLines * m_cellHeight);
    const QSize client(clientWidth, clientHeight);
    // A parent that keeps the window at another size would have us ask for ever.
    if (client != pixels && m_window && ++m_fitAttempts <= MAX_FIT_ATTEMPTS) {
        m_window->FitClientTo(pixels);
        return;
    }
    // Reached when the size fits or is accepted as it is; only now is the client area redrawn,
    // sparing the sizes in between.
    m_fitPending = false;
    Invalidate(QRect(QPoint(0, 0), client));
    if (IsCaretVisible())
        ShowCaretAtCursor();
}

// Fits the bars to the buffer, then takes the view from them. The vertical bar counts from the
// oldest kept line and the view from the page start, so with pageStart 176 a view at -10 is
// position 166.
void CTerminalScreen::UpdateScrollBars()
{
    if (!m_buffer)
        return;
    const int pageStart = m_buffer->PageStart();
    const int columnRange = std::max(0, m_buffer->Columns() - m_visibleColumns);
    const int lineRange = std::max(0, m_buffer->LinesInUse() - m_visibleLines);
    int column = m_buffer->ViewOriginX();
    int position = pageStart + m_buffer->ViewOriginY();
    if (m_window) {
        const bool inUpdate = m_inScrollBarUpdate;
        m_inScrollBarUpdate = true;
        QScrollBar* horizontal = m_window->horizontalScrollBar();
        horizontal->setRange(0, columnRange);
        horizontal->setPageStep(1);
        horizontal->setEnabled(columnRange > 0);
        QScrollBar* vertical = m_window->verticalScrollBar();
        vertical->setRange(0, lineRange);
        vertical->setPageStep(std::max(1, m_visibleLines));
        vertical->setEnabled(lineRange > 0);
        // Setting a range makes Qt pull the bar's value into it, so the values are read back; the
        // clamps below do the same when there is no window.
        column = horizontal->value();
        position = vertical->value();
        m_inScrollBarUpdate = inUpdate;
    }
    column = std::clamp(column, 0, columnRange);
    position = std::clamp(position, 0, lineRange);
    m_buffer->SetViewOrigin(column, position - pageStart);
    // The wanted origin follows the view, or the next UpdateScroll would jump back to an outdated
    // place.
    m_wantedX = column;
    m_wantedY = position - pageStart;
}

void CTerminalScreen::ClearScreen()
{
    if (!m_picture.isNull())
        Invalidate(m_picture.rect());
    m_scrolledLines = 0;
    m_wantedX = 0;
    m_wantedY = 0;
    if (!m_buffer)
        return;
    // A view taller than the page shrinks to the page. Otherwise the size stays and the bars alone
    // return to the start.
    if (m_buffer->PageLines() < m_visibleLines) {
        ChangeWinSize(m_buffer->Columns(), m_buffer->PageLines());
    } else if (m_window) {
        const bool inUpdate = m_inScrollBarUpdate;
        m_inScrollBarUpdate = true;
        SetVerticalBar(m_buffer->PageLines() - m_visibleLines, 0);
        m_window->horizontalScrollBar()->setValue(0);
        m_inScrollBarUpdate = inUpdate;
    }
    if (IsCaretVisible())
        ShowCaretAtCursor();
}

void CTerminalScreen::HScroll(int request, int position)
{
    // Drops SB_ENDSCROLL and anything else outside the eight requests handled below; the left and
    // right names share their numbers with the up and down ones.
    if (!m_buffer || request < SB_LINEUP || request > SB_BOTTOM)
        return;
    const int origin = m_buffer->ViewOriginX();
    switch (request) {
    case SB_LINELEFT:
        m_wantedX = origin - 1;
        break;
    case SB_LINERIGHT:
        m_wantedX = origin + 1;
        break;
    case SB_PAGELEFT:
        // A page keeps one column in sight for orientation: with 80 visible, going right from 0
        // leads to 79, and column 79 shows in both views.
        m_wantedX = origin - m_visibleColumns + 1;
        break;
    case SB_PAGERIGHT:
        m_wantedX = origin + m_visibleColumns - 1;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        m_wantedX = position;
        break;
    case SB_LEFT:
        m_wantedX = 0;
        break;
    case SB_RIGHT:
        m_wantedX = m_buffer->Columns() - m_visibleColumns;
        break;
    }
    UpdateScroll();
    // Hands what UpdateScroll drew to the window.
    ReleaseDC();
}

void CTerminalScreen::VScroll(int request, int position)
{
    if (!m_buffer || request < SB_LINEUP || request > SB_BOTTOM)
        return;
    const int origin = m_buffer->ViewOriginY();
    const int pageStart = m_buffer->PageStart();
    switch (request) {
    case SB_LINEUP:
        m_wantedY = origin - 1;
        break;
    case SB_LINEDOWN:
        m_wantedY = origin + 1;
        break;
    case SB_PAGEUP:
        m_wantedY = origin - m_visibleLines + 1;
        break;
    case SB_PAGEDOWN:
        m_wantedY = origin + m_visibleLines - 1;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The bar's position counts from the oldest kept line: position 166 with pageStart 176
        // gives line -10.
        m_wantedY = position - pageStart;
        break;
    case SB_TOP:
        m_wantedY = -pageStart;
        break;
    case SB_BOTTOM:
        m_wantedY = m_buffer->LinesInUse() - m_visibleLines - pageStart;
        break;
    }
    UpdateScroll();
    ReleaseDC();
}

void CTerminalScreen::SetFocusFlag(bool on)
{
    m_hasFocus = on;
}

void CTerminalScreen::CaretOn()
{
    m_hasFocus = true;
    m_caretExists = true;
    // Starts at 1 because ShowCaretAtCursor takes one off again, which leaves the caret visible.
    m_caretHidden = 1;
    ShowCaretAtCursor();
}

void CTerminalScreen::ShowCaretAtCursor()
{
    if (!m_hasFocus || !m_caretEnabled || !m_buffer)
        return;
    // Asks for the old place to be repainted before m_caretRect changes; the call at the end does
    // it for the new one.
    UpdateCaretArea();
    m_caretExists = true;
    m_caretRect = QRect((m_buffer->CursorX() - m_buffer->ViewOriginX()) * m_cellWidth,
                        (m_buffer->CursorY() - m_buffer->ViewOriginY()) * m_cellHeight, m_cellWidth,
                        m_cellHeight);
    if (m_caretHidden > 0)
        --m_caretHidden;
    // A caret that moved shows at once and blinks from there.
    m_caretBlinkOn = true;
    if (m_window)
        m_caretBlink.start();
    UpdateCaretArea();
}

void CTerminalScreen::HideCaret()
{
    // Hides once at most, so a single ShowCaretAtCursor undoes any number of calls.
    if (m_hasFocus && m_caretHidden == 0) {
        m_caretHidden = 1;
        UpdateCaretArea();
    }
}

void CTerminalScreen::DestroyCaret()
{
    // Comes first, because UpdateCaretArea does nothing once the caret no longer exists.
    UpdateCaretArea();
    m_caretExists = false;
    m_caretHidden = 0;
    m_caretBlink.stop();
}

QRect CTerminalScreen::CaretRect() const
{
    return m_caretExists ? m_caretRect : QRect();
}

void CTerminalScreen::UpdateCaretArea()
{
    if (m_window && m_caretExists && !m_caretRect.isEmpty())
        m_window->viewport()->update(m_caretRect);
}

// Starts a new picture without carrying the old one over: all of it is marked stale and the next
// Paint fills it from the buffer. An empty size leaves a null picture, to which the drawing
// methods do nothing.
void CTerminalScreen::ResizePicture(const QSize& size)
{
    ReleaseDC();
    if (size.isEmpty()) {
        m_picture = QImage();
        m_stale = QRegion();
        return;
    }
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(m_palette[BACKGROUND_ENTRY]);
    // The old top could lie beyond the new height.
    m_pictureTop = 0;
    m_stale = QRegion(m_picture.rect());
}

// The picture with its rows in screen order: when the ring is turned, row 0 of the result is row
// m_pictureTop in memory.
QImage CTerminalScreen::Picture() const
{
    if (m_pictureTop == 0 || m_picture.isNull())
        return m_picture;
    QImage picture(m_picture.size(), m_picture.format());
    const int height = m_picture.height();
    for (int row = 0; row < height; ++row)
        std::memcpy(picture.scanLine(row), m_picture.constScanLine((row + m_pictureTop) % height),
                    size_t(m_picture.bytesPerLine()));
    return picture;
}

// First brings the stale parts of the picture up to date from the buffer, then copies the
// requested region to the window and puts the caret on top.
void CTerminalScreen::Paint(QPainter& painter, const QRegion& region)
{
    ReleaseDC();
    if (m_buffer && !m_stale.isEmpty()) {
        // Taken over and cleared before drawing, so an area marked stale meanwhile is kept for the
        // next paint.
        const QRegion stale = m_stale;
        m_stale = QRegion();
        for (const QRect& rect : stale) {
            const CellRect cells = BeginPaintCells(true, rect);
            m_buffer->Lock();
            m_buffer->UpdateRect(cells.x0, cells.y0, cells.x1, cells.y1);
            m_buffer->Unlock();
            EndPaintCells();
        }
        // Everything just drawn is painted below; no further update is needed for it.
        m_drawn = QRect();
    }
    const int height = m_picture.height();
    for (const QRect& rect : region& QRegion(m_picture.rect())) {
        // The rows of the picture's ring, in at most two pieces.
        int top = rect.top() + m_pictureTop;
        if (top >= height)
            top -= height;
        // Example: with height 360, top 350 and 30 rows to paint, the first piece takes 10 rows
        // from 350 on and the second the other 20 from row 0.
        const int first = std::min(rect.height(), height - top);
        painter.drawImage(rect.topLeft(), m_picture, QRect(rect.left(), top, rect.width(), first));
        if (first < rect.height())
            painter.drawImage(QPoint(rect.left(), rect.top() + first), m_picture,
                              QRect(rect.left(), 0, rect.width(), rect.height() - first));
    }
    if (m_caretExists && m_hasFocus && m_caretHidden == 0 && m_caretBlinkOn &&
        region.intersects(m_caretRect)) {
        painter.save();
        // XOR with white inverts the pixels under the caret, so the character stays readable. This
        // happens on the window only, never in the picture, so repainting the area is enough to
        // remove the caret.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(m_caretRect, Qt::white);
        painter.restore();
    }
}
