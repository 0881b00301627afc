// Draws the console's cells: the fixed-pitch font and its cell, the palette, the view onto the
// buffer, the deferred scrolling of the picture, the two scroll bars, the window's fit to whole
// cells and the caret.
#pragma once

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRegion>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

class CTerminalBuffer;
class CTerminalWnd;
class QPainter;

class CTerminalScreen
{
  public:
    // Scroll-bar requests, numbered as the window system numbers them.
    enum ScrollRequest {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
        SB_ENDSCROLL = 8,
        SB_LINELEFT = SB_LINEUP,
        SB_LINERIGHT = SB_LINEDOWN,
        SB_PAGELEFT = SB_PAGEUP,
        SB_PAGERIGHT = SB_PAGEDOWN,
        SB_LEFT = SB_TOP,
        SB_RIGHT = SB_BOTTOM,
    };
    static constexpr int FONT_HEIGHT = 16;
    static constexpr int SCROLL_THRESHOLD = 12;
    static constexpr int PALETTE_SIZE = 8;
    static constexpr int BACKGROUND_ENTRY = 7;
    // Resizes asked of a parent that keeps the window at another size before the fit gives up.
    static constexpr int MAX_FIT_ATTEMPTS = 4;
    // Colour pairs whose glyphs are kept drawn (the palette makes 64 at most).
    static constexpr size_t MAX_GLYPH_STRIPS = 64;

    // The cells a paint has to redraw (lines counted from the page start).
    struct CellRect {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    };

    CTerminalScreen();
    ~CTerminalScreen();
    CTerminalScreen(const CTerminalScreen&) = delete;
    CTerminalScreen& operator=(const CTerminalScreen&) = delete;

    void Init();
    // Binds the buffer and the window (either may be none) and builds the palette.
    void InitDisp(CTerminalBuffer* buffer, CTerminalWnd* window);
    void ReleaseDisp();
    // Picks the fixed-pitch font and measures the cell.
    void ChangeFont();
    // No pending scroll, wanted origin 0, 0, the caret enabled and shown.
    void ResetDisp();

    // The drawing context: the window's picture, with the font and black on white.
    void InitDC();
    void ReleaseDC();
    void SetupDC(uint8_t attribute, uint8_t colour, bool selected);
    // Draws count characters in their cells from pixel (*x, y), background filled; *x becomes
    // the right edge.
    void DrawString(const uint8_t* text, int count, int y, int* x);
    // Whether the line is in view and, if so, the cell's pixel position.
    bool CellToPixel(int column, int line, int* x, int* y) const;

    // Painting from the buffer: the cells that cover rect, with the paint context set up.
    CellRect BeginPaintCells(bool erase, const QRect& rect);
    void EndPaintCells();

    void ScrollToCursor(int x, int y);
    void CountScroll(int lines);
    void UpdateScroll();

    void ChangeWinSize(int columns, int lines);
    // The window's client area changed while a fit was pending.
    void SetWinPos(int clientWidth, int clientHeight);
    void UpdateScrollBars();
    void ClearScreen();
    void HScroll(int request, int position);
    void VScroll(int request, int position);

    void SetFocusFlag(bool on);
    void CaretOn();
    void ShowCaretAtCursor();
    void HideCaret();
    bool IsCaretVisible() const { return m_hasFocus && m_caretHidden == 0; }
    void EnableCaret(bool on) { m_caretEnabled = on; }
    void DestroyCaret();
    // The caret's cell in pixels (empty without a caret).
    QRect CaretRect() const;

    int VisibleColumns() const { return m_visibleColumns; }
    int VisibleLines() const { return m_visibleLines; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    bool InScrollBarUpdate() const { return m_inScrollBarUpdate; }
    bool FitPending() const { return m_fitPending; }
    int WantedX() const { return m_wantedX; }
    int WantedY() const { return m_wantedY; }
    int ScrolledLines() const { return m_scrolledLines; }
    // How often the picture was moved or wholly redrawn for a scroll.
    int PictureMoves() const { return m_pictureMoves; }
    QRgb PaletteEntry(int index) const { return m_palette[size_t(index & 7)]; }
    QFont Font() const { return m_font; }

    // The window's picture follows its client area.
    void ResizePicture(const QSize& size);
    // Redraws what was invalidated, then copies the region of the picture and the caret.
    void Paint(QPainter& painter, const QRegion& region);
    // The picture as the window shows it (without the caret).
    QImage Picture() const;

  private:
    void Invalidate(const QRect& rect);
    void MovePicture(int dx, int dy);
    void RedrawCells(int x0, int y0, int x1, int y1);
    void UpdateCaretArea();
    void SetVerticalBar(int maximum, int position);
    const QImage& GlyphStrip(QRgb foreground, QRgb background);
    void FillPicture(const QRect& rect, QRgb colour);
    QRgb* PictureRow(int row);

    CTerminalBuffer* m_buffer = nullptr;
    CTerminalWnd* m_window = nullptr;

    // Settings.
    int m_fontHeight = FONT_HEIGHT;
    int m_scrollThreshold = SCROLL_THRESHOLD;
    bool m_fitWindow = true;

    bool m_hasFocus = false;
    bool m_caretEnabled = true;
    int m_caretHidden = 0;
    bool m_caretExists = false;
    bool m_caretBlinkOn = true;
    QRect m_caretRect;
    QTimer m_caretBlink;
    bool m_inScrollBarUpdate = false;
    bool m_fitPending = false;
    int m_fitAttempts = 0;

    QFont m_font;
    QRawFont m_rawFont;
    int m_ascent = 0;
    int m_cellWidth = 8;
    int m_cellHeight = FONT_HEIGHT;
    int m_visibleColumns = 0;
    int m_visibleLines = 0;
    int m_wantedX = 0;
    int m_wantedY = 0;
    int m_scrolledLines = 0;
    int m_pictureMoves = 0;

    std::array<QRgb, PALETTE_SIZE> m_palette{};
    // Glyph of every byte, and the one advance that every character gets.
    std::array<quint32, 256> m_glyphs{};

    // The client area's pixels; its rows form a ring that starts at m_pictureTop, so that a
    // vertical scroll moves no pixel.
    QImage m_picture;
    int m_pictureTop = 0;
    QRegion m_stale; // parts of the picture still to be drawn from the buffer
    QRect m_drawn;   // parts drawn since the window was last told
    bool m_dcInUse = false;
    bool m_setupValid = false;
    uint8_t m_lastAttribute = 0, m_lastColour = 0;
    bool m_lastSelected = false;
    QRgb m_foreground = 0xFF000000;
    QRgb m_background = 0xFFFFFFFF;

    // The glyphs of all bytes in one colour pair, one cell each.
    struct GlyphStripEntry {
        QRgb foreground, background;
        QImage image;
    };
    std::vector<GlyphStripEntry> m_strips;
};
