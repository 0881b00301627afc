// The console's text: an 80 x 24 page with its history in a ring of lines, an attribute and a
// colour byte per cell, the pending run of characters not yet drawn, and the console log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CTerminalScreen;

class CTerminalBuffer
{
  public:
    static constexpr int PAGE_COLUMNS = 80;
    static constexpr int PAGE_LINES = 24;
    static constexpr int HISTORY_LINES = 200;
    static constexpr int MAX_COLUMNS = 300;
    static constexpr int MAX_LINES = 10000;
    static constexpr int MAX_LINES_CAP = 100000;
    static constexpr long MAX_CELLS = 8000000;
    static constexpr uint8_t BLANK = 0x20;

    CTerminalBuffer();
    ~CTerminalBuffer();
    CTerminalBuffer(const CTerminalBuffer&) = delete;
    CTerminalBuffer& operator=(const CTerminalBuffer&) = delete;

    // The settings: history on, 200 lines kept, an 80 x 24 page; no log.
    void Init();
    // Binds the screen (may be none) and makes the planes; false when they cannot be had.
    bool InitBuffer(CTerminalScreen* screen);
    // New planes of that size, keeping the newest lines; false leaves the old planes as they were.
    bool ChangeBuffer(int columns, int lines);
    // Cursor and view home, whole-page scroll region, tab stops every 8 columns, no pending run.
    void Reset();
    // Empties the page and the history, then lets the screen repaint.
    void Clear();

    // Writing and drawing happen between these; the count nests.
    void Lock() { ++m_lockCount; }
    void Unlock()
    {
        if (m_lockCount > 0)
            --m_lockCount;
    }
    int LockCount() const { return m_lockCount; }

    // Stores the three bytes at the cursor without moving it; the cell joins the pending run.
    void PutChar(uint8_t c, uint8_t attribute, uint8_t colour, bool insert = false);
    // Draws the pending run in one piece when its line is visible.
    void FlushRun();
    void MoveCursor(int column, int line);
    // One column right without drawing, so consecutive characters build one run.
    void MoveRight();
    void ForwardTab();
    // Appends count blank lines below the page; the oldest lines go when the ring is full.
    void ScrollUp(int count);
    // Draws the pending run and lets the screen carry out its deferred scrolling.
    void UpdateScreen();
    // Redraws the cells of the rectangle (lines counted from the page start, negative in the
    // history), clipped to the view and to the lines kept.
    void UpdateRect(int x0, int y0, int x1, int y1);
    // Limits the visible size to the buffer and hands it to the screen.
    void ChangeWinSize(int columns, int lines);

    // Opens the log, replacing an existing file, or with nothing only closes the open one.
    bool OpenLogFile(const std::optional<std::string>& path);
    // Adds one byte to the log; it reaches the file with the next FlushLog.
    void WriteLog(uint8_t byte);
    // Writes what the log collected. The console flushes after every message from the unit, so
    // whoever watches the log, or a toolkit that is killed, has all that was shown; write errors
    // are ignored.
    void FlushLog();
    bool IsLogOpen() const { return m_log >= 0; }

    void FreeBuffer();
    // Closes the log and frees the planes.
    void Release();

    int Columns() const { return m_columns; }
    int PageLines() const { return m_pageLines; }
    int LinesInBuffer() const { return m_bufferLines; }
    int LinesInUse() const { return m_linesInUse; }
    int PageStart() const { return m_pageStart; }
    int CursorX() const { return m_cursorX; }
    int CursorY() const { return m_cursorY; }
    int ViewOriginX() const { return m_viewX; }
    int ViewOriginY() const { return m_viewY; }
    void SetViewOrigin(int x, int y)
    {
        m_viewX = x;
        m_viewY = y;
    }
    bool HistoryEnabled() const { return m_historyEnabled; }
    int HistorySize() const { return m_historySize; }
    int ScrollTop() const { return m_scrollTop; }
    int ScrollBottom() const { return m_scrollBottom; }
    const std::vector<int>& TabStops() const { return m_tabStops; }
    int RunStart() const { return m_runStart; }
    int RunCount() const { return m_runCount; }

    // A cell's bytes (line counted from the page start, negative in the history); a blank with
    // zero attribute and colour outside the lines kept.
    uint8_t CharAt(int column, int line) const;
    uint8_t AttributeAt(int column, int line) const;
    uint8_t ColourAt(int column, int line) const;
    // The characters of a line without its trailing blanks.
    std::string LineText(int line) const;

  private:
    // Byte offset of line i counted from the oldest kept line.
    size_t LineOffset(int index) const;
    // Offset of a cell, or -1 when it lies outside the lines kept or the columns.
    long CellOffset(int column, int line) const;
    void ScrollBuffer(int count);
    void PointCurrentLine();
    void ClampCursor();

    CTerminalScreen* m_screen = nullptr;

    // Settings.
    bool m_historyEnabled = true;
    int m_historySize = HISTORY_LINES;
    int m_maxLines = MAX_LINES;
    int m_pageColumnsSetting = PAGE_COLUMNS;
    int m_pageLinesSetting = PAGE_LINES;

    // Geometry and state.
    int m_columns = 0;
    int m_pageLines = 0;
    int m_bufferLines = 0;
    int m_linesInUse = 0;
    int m_pageStart = 0;
    int m_cursorX = 0;
    int m_cursorY = 0;
    int m_viewX = 0;
    int m_viewY = 0;
    int m_scrollTop = 0;
    int m_scrollBottom = 0;
    std::vector<int> m_tabStops;

    std::vector<uint8_t> m_chars;
    std::vector<uint8_t> m_attributes;
    std::vector<uint8_t> m_colours;
    int m_lockCount = 0;
    int m_ringStart = 0;
    int m_ringEnd = 0;
    size_t m_currentLine = 0; // offset of the cursor's line in the planes

    int m_runStart = 0;
    int m_runCount = 0;

    int m_log = -1;
    std::string m_pendingLog;
};
