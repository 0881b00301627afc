// The console's text, its history ring and the console log.
#include "terminalbuffer.h"

#include "terminalscreen.h"

#include "nativefs.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <unistd.h>

// Holds the console's text in three parallel planes (characters, attributes, colours) that form
// one ring of lines. The page is the newest m_pageLines lines of the ring, starting at
// m_pageStart; older lines are history and have negative line numbers. PutChar stores a cell and
// lengthens a pending run, which FlushRun draws on the attached screen before the cursor jumps or
// the text scrolls. InitBuffer must allocate the planes first; until then writes are ignored and
// reads give blanks. Log bytes gather separately until FlushLog writes them.
CTerminalBuffer::CTerminalBuffer()
{
    Init();
}

CTerminalBuffer::~CTerminalBuffer()
{
    Release();
}

void CTerminalBuffer::Init()
{
    m_historyEnabled = true;
    m_historySize = HISTORY_LINES;
    m_maxLines = MAX_LINES;
    m_pageColumnsSetting = PAGE_COLUMNS;
    m_pageLinesSetting = PAGE_LINES;
    OpenLogFile(std::nullopt);
}

bool CTerminalBuffer::InitBuffer(CTerminalScreen* screen)
{
    m_screen = screen;
    m_columns = m_pageColumnsSetting;
    m_pageLines = m_pageLinesSetting;
    m_scrollTop = 0;
    m_scrollBottom = m_pageLines - 1;
    // The ring always has room for the page; without history it is exactly the page.
    const int wanted = m_historyEnabled ? std::max(m_historySize, m_pageLines) : m_pageLines;
    if (!ChangeBuffer(m_columns, wanted))
        return false;
    // ChangeBuffer may have limited the size, so the setting takes over what the ring really
    // holds.
    m_historySize = m_bufferLines;
    return true;
}

// Replaces the planes by ones of the new size and keeps the newest lines that fit. The new ring
// starts at slot 0 with its lines in order.
bool CTerminalBuffer::ChangeBuffer(int columns, int lines)
{
    // Sizes come from callers that may be wrong: a plane without a cell, or a ring shorter than
    // the page, would let the cursor's line or a cell index fall outside the planes.
    if (columns < 1 || lines < 1)
        return false;
    columns = std::min(columns, MAX_COLUMNS);
    m_maxLines = std::min(m_maxLines, MAX_LINES_CAP);
    lines = std::min(lines, m_maxLines);
    if (long(columns) * lines > MAX_CELLS)
        lines = int(MAX_CELLS / columns);
    // This comes after the limits on purpose: the page must fit, even if that exceeds them.
    lines = std::max(lines, m_pageLines);

    const size_t cells = size_t(columns) * size_t(lines);
    std::vector<uint8_t> chars, attributes, colours;
    // The new planes are complete before the old ones are touched, so when memory runs out the
    // text is still there.
    try {
        chars.assign(cells, BLANK);
        attributes.assign(cells, 0);
        colours.assign(cells, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    int inUse = m_pageLines;
    if (!m_chars.empty()) {
        const int copied = std::min(m_linesInUse, lines);
        const int width = std::min(m_columns, columns);
        const int first = m_linesInUse - copied;
        for (int i = 0; i < copied; ++i) {
            // LineOffset works with the old width and ring start, so those fields may change only
            // after this loop.
            const size_t from = LineOffset(first + i);
            const size_t to = size_t(i) * size_t(columns);
            std::copy_n(m_chars.begin() + long(from), width, chars.begin() + long(to));
            std::copy_n(m_attributes.begin() + long(from), width, attributes.begin() + long(to));
            std::copy_n(m_colours.begin() + long(from), width, colours.begin() + long(to));
        }
        inUse = std::max(copied, m_pageLines);
    }
    m_chars.swap(chars);
    m_attributes.swap(attributes);
    m_colours.swap(colours);
    m_columns = columns;
    m_bufferLines = lines;
    m_linesInUse = inUse;
    m_ringStart = 0;
    // A full ring wraps to 0, the slot of its oldest line, which is the next to be overwritten.
    m_ringEnd = m_linesInUse % m_bufferLines;
    m_pageStart = m_linesInUse - m_pageLines;
    ClampCursor();
    // A run reaching past the new right edge would be drawn beyond its line.
    if (m_runStart + m_runCount > m_columns)
        m_runCount = 0;
    PointCurrentLine();
    return true;
}

// Puts cursor, view, scroll region and tab stops back to their defaults but leaves the text alone.
// A pending run is dropped undrawn.
void CTerminalBuffer::Reset()
{
    m_cursorX = 0;
    m_cursorY = 0;
    m_viewX = 0;
    m_viewY = 0;
    PointCurrentLine();
    m_scrollTop = 0;
    m_scrollBottom = m_pageLines - 1;
    m_tabStops.clear();
    // Every eighth column short of the last one: 80 columns give 8, 16 and so on up to 72.
    for (int column = 8; column < m_columns - 1; column += 8)
        m_tabStops.push_back(column);
    m_runCount = 0;
}

// Blanks the history as well as the page. Unlike Reset, it leaves the tab stops as they are.
void CTerminalBuffer::Clear()
{
    m_pageStart = 0;
    m_ringStart = 0;
    m_linesInUse = m_pageLines;
    m_ringEnd = m_bufferLines > 0 ? m_linesInUse % m_bufferLines : 0;
    std::fill(m_chars.begin(), m_chars.end(), BLANK);
    std::fill(m_attributes.begin(), m_attributes.end(), 0);
    std::fill(m_colours.begin(), m_colours.end(), 0);
    m_cursorX = 0;
    m_cursorY = 0;
    m_viewX = 0;
    m_viewY = 0;
    PointCurrentLine();
    m_scrollTop = 0;
    m_scrollBottom = m_pageLines - 1;
    m_runCount = 0;
    if (m_screen)
        m_screen->ClearScreen();
}

// Turns a line index, 0 being the oldest, into a cell offset in the planes. In a ring of 500 lines
// starting at slot 120, index 450 is slot 70. The ring must not be empty, since its size is the
// divisor.
size_t CTerminalBuffer::LineOffset(int index) const
{
    const long line = (long(index) + m_ringStart) % m_bufferLines;
    return size_t(line < 0 ? line + m_bufferLines : line) * size_t(m_columns);
}

// Takes a line relative to the page. With m_pageStart 76, line -76 is the oldest one; anything
// outside the lines in use gives -1.
long CTerminalBuffer::CellOffset(int column, int line) const
{
    const int index = line + m_pageStart;
    if (m_chars.empty() || column < 0 || column >= m_columns || index < 0 || index >= m_linesInUse)
        return -1;
    return long(LineOffset(index)) + column;
}

// m_currentLine is a cached offset. It must be renewed whenever the cursor's line, the page start,
// the ring start or the width changes, or PutChar writes into the wrong line.
void CTerminalBuffer::PointCurrentLine()
{
    m_currentLine = m_chars.empty() ? 0 : LineOffset(m_pageStart + m_cursorY);
}

void CTerminalBuffer::ClampCursor()
{
    m_cursorX = std::clamp(m_cursorX, 0, std::max(0, m_columns - 1));
    m_cursorY = std::clamp(m_cursorY, 0, std::max(0, m_pageLines - 1));
}

// Writes at the cursor without moving it; MoveRight does that. With insert, the rest of the line
// shifts right and its last cell is lost.
void CTerminalBuffer::PutChar(uint8_t c, uint8_t attribute, uint8_t colour, bool insert)
{
    if (m_chars.empty())
        return;
    const size_t cell = m_currentLine + size_t(m_cursorX);
    if (insert && m_cursorX < m_columns - 1) {
        const size_t end = m_currentLine + size_t(m_columns) - 1;
        // Source and target overlap by all but one cell, so the copy must run from the right end.
        std::copy_backward(m_chars.begin() + long(cell), m_chars.begin() + long(end),
                           m_chars.begin() + long(end) + 1);
        std::copy_backward(m_attributes.begin() + long(cell), m_attributes.begin() + long(end),
                           m_attributes.begin() + long(end) + 1);
        std::copy_backward(m_colours.begin() + long(cell), m_colours.begin() + long(end),
                           m_colours.begin() + long(end) + 1);
    }
    m_chars[cell] = c;
    m_attributes[cell] = attribute;
    m_colours[cell] = colour;
    // A run begun at column 5 with the cursor now at 7 counts 3 cells.
    if (m_runCount == 0)
        m_runStart = m_cursorX;
    // A run only grows rightwards from its start; anything else was flushed by the move before.
    m_runCount = std::min(m_cursorX - m_runStart + 1, m_columns - m_runStart);
    // Inserting moved everything to the right of the cursor, so the run must reach the edge to
    // redraw it.
    if (insert)
        m_runCount = m_columns - m_runStart;
}

void CTerminalBuffer::FlushRun()
{
    if (m_runCount <= 0) {
        m_runCount = 0;
        return;
    }
    int x = 0, y = 0;
    // Where the screen gives no position, nothing is drawn, but the cells stay in the planes for a
    // later UpdateRect.
    if (m_screen && m_screen->CellToPixel(m_runStart, m_cursorY, &x, &y)) {
        const size_t cell = m_currentLine + size_t(m_runStart);
        // The whole run is drawn with its first cell's attribute and colour, so text in a
        // different one has to start a new run.
        m_screen->SetupDC(m_attributes[cell], m_colours[cell], false);
        m_screen->DrawString(&m_chars[cell], m_runCount, y, &x);
    }
    m_runCount = 0;
}

void CTerminalBuffer::MoveCursor(int column, int line)
{
    // FlushRun draws at m_cursorY and m_currentLine, so it must come before either changes.
    FlushRun();
    column = std::clamp(column, 0, std::max(0, m_columns - 1));
    line = std::clamp(line, 0, std::max(0, m_pageLines - 1));
    const bool newLine = line != m_cursorY;
    m_cursorX = column;
    m_cursorY = line;
    if (newLine)
        PointCurrentLine();
    if (m_screen)
        m_screen->ScrollToCursor(m_cursorX, m_cursorY);
}

// Doesn't flush, so characters written one after another are drawn as one run. At the last column
// the cursor stays put; it doesn't wrap.
void CTerminalBuffer::MoveRight()
{
    if (m_cursorX < m_columns - 1)
        ++m_cursorX;
    if (m_screen)
        m_screen->ScrollToCursor(m_cursorX, m_cursorY);
}

void CTerminalBuffer::ForwardTab()
{
    // Used when no stop lies beyond the cursor. The search takes the first match, so m_tabStops
    // must be in ascending order.
    int column = m_columns - 1;
    for (int stop : m_tabStops)
        if (stop > m_cursorX) {
            column = stop;
            break;
        }
    MoveCursor(column, m_cursorY);
}

void CTerminalBuffer::ScrollUp(int count)
{
    if (count <= 0 || m_chars.empty())
        return;
    FlushRun();
    // View lines count from the page's top, which moves down by count. Lowering m_viewY keeps the
    // view on the same text until the screen catches up.
    m_viewY -= count;
    ScrollBuffer(count);
    if (m_screen)
        m_screen->CountScroll(count);
}

// m_ringEnd is the slot for the next new line. If a full ring of 500 has it at 120, a scroll by 3
// blanks slots 120 to 122, and slot 123 becomes both end and start.
void CTerminalBuffer::ScrollBuffer(int count)
{
    // More lines than the ring holds would only blank it several times over.
    const int lines = std::min(count, m_bufferLines);
    for (int i = 0; i < lines; ++i) {
        const size_t offset = size_t(m_ringEnd) * size_t(m_columns);
        std::fill_n(m_chars.begin() + long(offset), m_columns, BLANK);
        std::fill_n(m_attributes.begin() + long(offset), m_columns, 0);
        std::fill_n(m_colours.begin() + long(offset), m_columns, 0);
        m_ringEnd = (m_ringEnd + 1) % m_bufferLines;
    }
    m_linesInUse = std::min(m_linesInUse + lines, m_bufferLines);
    if (m_linesInUse == m_bufferLines)
        m_ringStart = m_ringEnd;
    m_pageStart = m_linesInUse - m_pageLines;
    PointCurrentLine();
}

void CTerminalBuffer::UpdateScreen()
{
    FlushRun();
    if (m_screen)
        m_screen->UpdateScroll();
}

// Redraws a rectangle of cells, corners included, with lines counted from the page's top. It is
// cut first to the view, then to the cells that exist.
void CTerminalBuffer::UpdateRect(int x0, int y0, int x1, int y1)
{
    if (!m_screen || m_chars.empty())
        return;
    const int viewRight = m_viewX + m_screen->VisibleColumns() - 1;
    const int viewBottom = m_viewY + m_screen->VisibleLines() - 1;
    if (x0 > viewRight || y0 > viewBottom || x1 < m_viewX || y1 < m_viewY)
        return;
    x0 = std::max(x0, m_viewX);
    y0 = std::max(y0, m_viewY);
    x1 = std::min(x1, viewRight);
    y1 = std::min(y1, viewBottom);
    // The view may be wider or taller than what the buffer holds: draw only cells that exist.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_columns - 1);
    // -m_pageStart is the oldest history line.
    y0 = std::max(y0, -m_pageStart);
    y1 = std::min(y1, m_pageLines - 1);
    if (x0 > x1 || y0 > y1)
        return;

    const bool caretShown = m_screen->IsCaretVisible();
    if (caretShown)
        m_screen->HideCaret();
    m_screen->InitDC();
    bool first = true;
    uint8_t attribute = 0, colour = 0;
    for (int line = y0; line <= y1; ++line) {
        int x = 0, y = 0;
        if (!m_screen->CellToPixel(x0, line, &x, &y))
            continue;
        const size_t offset = LineOffset(line + m_pageStart);
        int column = x0;
        while (column <= x1) {
            const size_t cell = offset + size_t(column);
            int end = column + 1;
            while (end <= x1 && m_attributes[offset + size_t(end)] == m_attributes[cell] &&
                   m_colours[offset + size_t(end)] == m_colours[cell])
                ++end;
            // The setting carries over from one line to the next, so SetupDC is called only when
            // it changes.
            if (first || m_attributes[cell] != attribute || m_colours[cell] != colour) {
                attribute = m_attributes[cell];
                colour = m_colours[cell];
                m_screen->SetupDC(attribute, colour, false);
                first = false;
            }
            // x is not recomputed for the next piece, so DrawString is relied on to advance it.
            m_screen->DrawString(&m_chars[cell], end - column, y, &x);
            column = end;
        }
    }
    if (caretShown)
        m_screen->ShowCaretAtCursor();
}

void CTerminalBuffer::ChangeWinSize(int columns, int lines)
{
    columns = std::max(columns, 1);
    lines = std::max(lines, 1);
    columns = std::min(columns, m_columns);
    lines = std::min(lines, m_linesInUse);
    if (m_screen)
        m_screen->ChangeWinSize(columns, lines);
}

// Closes the current log, writing its pending bytes first, then starts the new file empty. Without
// a path it only closes. After a failed open m_log is negative, and WriteLog ignores its bytes.
bool CTerminalBuffer::OpenLogFile(const std::optional<std::string>& path)
{
    if (m_log >= 0) {
        FlushLog();
        ::close(m_log);
        m_log = -1;
    }
    m_pendingLog.clear();
    if (!path)
        return true;
    m_log = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_log < 0)
        return false;
    posix_fadvise(m_log, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

void CTerminalBuffer::WriteLog(uint8_t byte)
{
    if (m_log >= 0)
        m_pendingLog.push_back(static_cast<char>(byte));
}

void CTerminalBuffer::FlushLog()
{
    if (m_log >= 0 && !m_pendingLog.empty())
        (void)nativefs::WriteFull(m_log, m_pendingLog.data(), m_pendingLog.size());
    m_pendingLog.clear();
}

void CTerminalBuffer::FreeBuffer()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. An empty
    // m_chars is also how the other methods know there is no buffer.
    std::vector<uint8_t>().swap(m_chars);
    std::vector<uint8_t>().swap(m_attributes);
    std::vector<uint8_t>().swap(m_colours);
    m_bufferLines = 0;
    m_linesInUse = 0;
    m_pageStart = 0;
    m_ringStart = 0;
    m_ringEnd = 0;
    m_currentLine = 0;
    m_runCount = 0;
    m_lockCount = 0;
}

void CTerminalBuffer::Release()
{
    OpenLogFile(std::nullopt);
    FreeBuffer();
}

uint8_t CTerminalBuffer::CharAt(int column, int line) const
{
    const long cell = CellOffset(column, line);
    return cell < 0 ? BLANK : m_chars[size_t(cell)];
}

uint8_t CTerminalBuffer::AttributeAt(int column, int line) const
{
    const long cell = CellOffset(column, line);
    return cell < 0 ? 0 : m_attributes[size_t(cell)];
}

uint8_t CTerminalBuffer::ColourAt(int column, int line) const
{
    const long cell = CellOffset(column, line);
    return cell < 0 ? 0 : m_colours[size_t(cell)];
}

std::string CTerminalBuffer::LineText(int line) const
{
    std::string text;
    for (int column = 0; column < m_columns; ++column)
        text += char(CharAt(column, line));
    // For a blank line the search gives npos, and adding 1 wraps to 0, so everything is erased and
    // the text is empty.
    text.erase(text.find_last_not_of(char(BLANK)) + 1);
    return text;
}
