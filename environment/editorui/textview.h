// The read-only text view of the editor: paints the lines of a text buffer with their syntax
// colours, keeps the caret and the selection, moves, scrolls, copies, finds, keeps bookmarks and
// prints. The edit view derives from it. Its parts: textview.cpp (binding, measures, drawing,
// scrolling, keys, commands and buffer changes), textview_caret.cpp (caret, selection, movement),
// textview_clipboard.cpp, textview_mouse.cpp (mouse selection, drag source), textview_find.cpp
// (search), textview_incsearch.cpp, textview_bookmarks.cpp and textview_print.cpp.
#pragma once

#include "colorref.h"
#include "gapvector.h"
#include "linecookiecache.h"
#include "logfont.h"
#include "textblock.h"
#include "textbufferlistener.h"
#include "textpos.h"
#include "view.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSyntaxParser;
class CTextBuffer;
class QMimeData;
class QPainter;
class QPrinter;

// Search flags.
constexpr unsigned SEARCH_MATCH_CASE = 0x1;
constexpr unsigned SEARCH_WHOLE_WORD = 0x2;
constexpr unsigned SEARCH_BACKWARD = 0x10;

class CTextView : public QAbstractScrollArea, public CView, public CTextBufferListener
{
    Q_OBJECT

  public:
    static constexpr int kMarginWidth = 20;
    // The tab sizes a view takes; the Text Format page accepts the same range.
    static constexpr int kMinTabSize = 1;
    static constexpr int kMaxTabSize = 20;
    // The colour blocks of one line are kept on the heap, at most this many: a longer line goes
    // on in the colour of its last block.
    static constexpr int kMaxBlocks = 3 * 65536;

    explicit CTextView(QWidget* parent = nullptr);
    ~CTextView() override;

    // The view of a document: binds its buffer when its frame first shows it.
    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;

    // Buffer binding: the given buffer, or without one the buffer that FindBuffer names.
    void BindBuffer(CTextBuffer* buffer = nullptr);
    void UnbindBuffer();
    void OnBufferDestroyed(CTextBuffer* buffer) override;
    CTextBuffer* GetBuffer() const { return m_buffer; }
    CTextBuffer* FindBuffer() override { return m_buffer; }
    CSyntaxParser* SetParser(CSyntaxParser* parser);
    CSyntaxParser* GetParser() const { return m_parser; }

    // Line access (one empty line without a buffer).
    virtual int GetLineCount() const;
    virtual int GetLineLength(int line) const;
    virtual const char* GetLineText(int line) const;
    virtual uint32_t GetLineFlags(int line) const;
    virtual int GetExpandedLength(int line);
    int ExpandedColumn(int line, int index) const;

    // Settings.
    int GetTabSize() const { return m_tabSize; }
    // Clamped to 1..64: a tab size of 0 from the settings would divide by zero.
    void SetTabSize(int tabSize);
    void SetEditorFont(const LOGFONTA& font);
    const LOGFONTA& GetEditorFont() const { return m_baseLogFont; }
    void SetShowWhitespace(bool show);
    bool GetShowWhitespace() const { return m_showWhitespace; }
    bool GetSelectionMargin() const { return m_selectionMargin; }

    // Measures.
    int GetLineHeight();
    qreal GetCharWidth();
    int MarginWidth() const { return m_selectionMargin ? kMarginWidth : 1; }
    int VisibleLines();
    int VisibleColumns();
    int LongestLineWidth();
    QPoint PositionToPoint(TextPos pos);
    TextPos PointToPosition(QPoint point);
    QPoint NearestBoundary(QPoint point);
    int GetTopLine() const { return m_topLine; }
    int GetFirstVisibleColumn() const { return m_firstVisibleColumn; }

    // Scrolling.
    void ScrollToLine(int line, bool updateScrollBar = true);
    void ScrollToColumn(int column, bool updateScrollBar = true);
    void EnsureVisible(TextPos pos);
    // A line out of sight comes into the middle of the view; one in sight stays where it is.
    // Until the view is first painted, every change of its size brings the line back into the
    // middle (a view opened at a line gets its size only after the line was chosen).
    void ScrollLineToMiddle(int line);
    void UpdateVertScrollBar(bool positionOnly = false);
    void UpdateHorzScrollBar(bool positionOnly = false);
    void InvalidateLineRange(int first, int last);
    void UpdateCaret();
    // While set, scrolls only mark the window for one repaint (Replace All moves many times).
    void SetBatchUpdate(bool on);
    // How many lines one paint may parse to learn the states of the lines it draws; rows further
    // from the known states are drawn from a guessed state, and the parse goes on in slices when
    // the program is idle until the rows are repainted with their true colours.
    static constexpr int kSyncParseLines = 5000;
    void SetSyncParseLimit(int lines) { m_syncParseLimit = std::max(lines, 0); }
    // Whether rows were drawn from a guessed state that the idle parse has not yet confirmed.
    bool HasPendingParse() const { return m_settleLine >= 0; }
    // How many lines the parser has been asked about so far (with or without colours): what
    // the view's states cost.
    long long GetParsedLineCount() const { return m_parsedLines; }
    virtual void SyncSiblingPanes(bool vertical);
    virtual void FollowSiblingPane(CTextView* source, bool vertical);
    // The panes that share the top line (same row) and the first column (same column) with this
    // one; set by the frame that splits a document window.
    void SetSiblingPanes(std::vector<CTextView*> sameRow, std::vector<CTextView*> sameColumn);

    // Colours.
    virtual COLORREF GetElementColor(int index) const;
    virtual void GetLineOverrideColors(int line, std::optional<COLORREF>& background,
                                       std::optional<COLORREF>& text, bool& drawWhitespace) const;
    virtual bool IsBoldElement(int index) const;
    virtual bool IsItalicElement(int index) const;

    // Caret and selection.
    TextPos GetCursorPos() const { return m_cursor; }
    // Both clamp the position to the text.
    void SetCursorPos(TextPos pos);
    void SetAnchor(TextPos pos) { m_anchor = pos; }
    TextPos GetAnchor() const { return m_anchor; }
    void HideCursor();
    void ShowCursor();
    void SetSelection(TextPos start, TextPos end);
    void GetSelection(TextPos& start, TextPos& end);
    void NormalizeSelection();
    bool HasSelection() const { return !(m_selStart == m_selEnd); }
    bool IsInSelection(TextPos pos) const;
    void GoToLine(int line);
    void GetWordOrSelection(std::string& out);
    virtual void GetRangeText(TextPos start, TextPos end, std::string& out) const;
    TextPos WordStart(TextPos pos) const;
    TextPos WordEnd(TextPos pos) const;
    void SetShowInactiveSelection(bool show);
    bool IsFocused() const { return m_focused; }

    // Movement (each with or without extending the selection).
    void CaretLeft(bool extend);
    void CaretRight(bool extend);
    void CaretWordLeft(bool extend);
    void CaretWordRight(bool extend);
    void CaretUp(bool extend);
    void CaretDown(bool extend);
    void CaretPageUp(bool extend);
    void CaretPageDown(bool extend);
    void CaretLineHome(bool extend);
    void CaretLineEnd(bool extend);
    void CaretTextStart(bool extend);
    void CaretTextEnd(bool extend);
    void ScrollLineUp();
    void ScrollLineDown();
    void ScrollColumnLeft();
    void ScrollColumnRight();
    void SelectAll();
    void Copy();

    // Clipboard: text/plain, "\n" between lines going out; any line break coming in.
    virtual bool ClipboardHasText() const;
    virtual bool WriteClipboard(const std::string& text);
    virtual bool ReadClipboard(std::string& out) const;
    // Document bytes with "\r\n" between lines as Qt text with "\n", and back (CR LF, LF and CR
    // all become "\r\n", the line break that the buffer's insertion understands).
    static QString ToTransferText(const std::string& bytes);
    static std::string FromTransferText(const QString& text);

    // Find.
    bool LocateText(const std::string& text, TextPos start, unsigned flags, bool wrap,
                    TextPos& found);
    bool LocateTextInRange(const std::string& text, TextPos start, TextPos begin, TextPos end,
                           unsigned flags, bool wrap, TextPos& found);
    void SelectFound(TextPos pos, int length);
    bool HasLastSearch() const { return m_lastSearchPresent; }
    const std::string& GetLastSearchText() const { return m_lastSearchText; }
    unsigned GetLastSearchFlags() const { return m_lastSearchFlags; }
    void SetLastSearch(const std::string& text, unsigned flags);
    bool IsIncrementalSearchActive() const { return m_incrementalForward || m_incrementalBackward; }
    const std::string& GetIncrementalSearchText() const { return m_incrementalString; }
    virtual void ShowStatusText(const std::string& text);

    // While this view drags its selection: whether pos lies in the dragged text.
    bool IsDraggingText() const { return m_draggingText; }
    bool DraggedRangeContains(TextPos pos) const;

    // Printing.
    void PrintDocument(QPrinter* printer);
    // The pages of the last print job.
    int GetPrintPageCount() const { return m_lastPrintPageCount; }
    virtual void PageHeaderText(int page, std::string& out);
    virtual void PageFooterText(int page, std::string& out);

    // Command routing: the view's handler table; an editor command ends an incremental search.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // Carries a command out through the view's own route, as a key or a menu would.
    bool DoCommand(UINT id);

    void OnBufferUpdate(CTextBufferListener* source, const EditContext* context, unsigned hint,
                        int line) override;

    virtual void ResetState();

    // Maps a key with its modifiers to the view's command, or 0.
    static UINT AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers);

  protected:
    // Drawing.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    virtual void DrawMargin(QPainter& painter, const QRect& rect, int line);
    virtual void DrawLine(QPainter& painter, const QRect& rect, int line);
    virtual uint32_t ParseLine(uint32_t cookie, int line, TextBlock* blocks, int& blockCount,
                               int capacity);
    uint32_t LineCookie(int line);
    // The state before a row that is being drawn: the true one when the paint's parse budget
    // reaches it, else a guess, and the idle parse is started.
    uint32_t DrawCookie(int line);
    void ExpandTabs(const char* text, int offset, int count, int startColumn, QString& out) const;
    QFont GetStyleFont(bool italic, bool bold);

    // Input.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A typed character (a document byte): the incremental search takes it while one runs.
    virtual void OnChar(unsigned char ch);
    virtual void OnMiddleClick(QPoint point);

    // Drag source.
    virtual QMimeData* MakeDragData();
    virtual Qt::DropActions DragEffects() const;
    virtual void OnDragFinished(Qt::DropAction effect);
    TextPos m_draggedBegin;
    TextPos m_draggedEnd;

    // Command handlers.
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnEditSelectAll();
    void OnMoveCommand(UINT id);
    void OnUpdateIndicatorPosition(CCmdUI* ui);
    void OnUpdateIndicatorCrlf(CCmdUI* ui);
    void OnEditFind();
    void OnEditRepeat();
    void OnUpdateEditRepeat(CCmdUI* ui);
    void OnEditFindPrevious();
    void OnEditFindIncrementalForward();
    void OnEditFindIncrementalBackward();
    void OnEditDeleteBack();
    void OnToggleBookmark(UINT id);
    void OnGoBookmark(UINT id);
    void OnClearBookmarks();
    void OnToggleBookmarkPlain();
    void OnNextBookmark();
    void OnPrevBookmark();
    void OnGoBookmarkLine(int line);
    void OnClearAllBookmarks();
    void OnUpdateBookmarkNav(CCmdUI* ui);
    void OnFilePageSetup();
    void OnFilePrint();
    void OnFilePrintPreview();

    // Incremental search.
    void StartIncrementalSearch(bool backward);
    void IncrementalSearch();
    void EndIncrementalSearch(bool restore);
    void FindNext(bool invertDirection);

    // Whether the selection is drawn: focused, or asked to show it without the focus.
    bool SelectionShown() const { return m_focused || m_showInactiveSelection; }
    void MoveCaret(TextPos cursor, bool extend, bool keepIdealColumn = false);
    int IndexForCellColumn(int line, int cellColumn) const;
    TextPos ClampToText(TextPos pos) const;
    void SetCursorOnly(TextPos pos);
    void StopMouseSelection();
    void OnSelectionTimer();
    void BeforeCommand(UINT id, int code, CCmdUI* ui);
    void UpdateIncrementalStatus();

    // Where the caret is drawn (empty: not shown); the edit view's drop caret takes it over.
    QRect m_caretRect;
    bool m_dropCaret = false;
    bool m_blinkOn = true;

    CTextBuffer* m_buffer = nullptr;
    CSyntaxParser* m_parser = nullptr;
    TextPos m_cursor;
    TextPos m_selStart;
    TextPos m_selEnd;
    TextPos m_drawSelStart;
    TextPos m_drawSelEnd;
    TextPos m_anchor;
    int m_idealColumn = -1;
    int m_topLine = 0;
    int m_firstVisibleColumn = 0;
    int m_tabSize = 4;
    bool m_showWhitespace = false;
    bool m_selectionMargin = true;
    bool m_focused = false;
    bool m_showInactiveSelection = false;
    bool m_caretHidden = false;
    bool m_horzScrollBarLocked = false;

    // Mouse selection and drag source.
    bool m_dragSelection = false;
    bool m_wordSelection = false;
    bool m_lineSelection = false;
    bool m_preparingToDrag = false;
    bool m_draggingText = false;
    QBasicTimer m_selectionTimer;
    QPoint m_lastMousePoint;

    // Search.
    bool m_lastSearchPresent = false;
    std::string m_lastSearchText;
    unsigned m_lastSearchFlags = 0;
    bool m_bookmarksPresent = false;
    bool m_incrementalForward = false;
    bool m_incrementalBackward = false;
    bool m_incrementalFound = false;
    std::string m_incrementalString;
    std::string m_incrementalPrevious;
    TextPos m_savedSelStart;
    TextPos m_savedSelEnd;
    TextPos m_savedCursor;
    TextPos m_incrementalStart;

  private:
    void CentreLine(int line);
    void Measure();
    void DropFontCaches();
    void DrawTextRun(QPainter& painter, const QString& text, qreal x, int y, int cells,
                     const QColor& fg, const QColor* bg, const QFont& font);
    void SetUpGlyphKinds();
    const QPixmap& MarginIcon(int image);
    int MarginImage(uint32_t flags) const;
    // Widths: one entry per line, -1 unknown; with the histogram of all widths once known, so
    // that the longest width follows every change without a scan of the whole text.
    void WidthsEnsureAll();
    void WidthsForget();
    void WidthsSet(int line, int width);
    void WidthsOnUpdate(const EditContext* context, unsigned hint, int line);
    int ComputeExpandedLength(int line) const;
    bool MoveRowsWithLines(const EditContext* context, unsigned hint, int line, int count);
    // A state for a line whose true state is not known yet: its state before the last edit, or
    // a parse of a few hundred lines above it.
    uint32_t GuessCookie(int line);
    // One slice of the idle parse; when it reaches the last guessed line, repaints the rows.
    void ParseAhead();
    void ForgetGuesses();
    void PrintLayout(QPainter& painter, QPrinter* printer);
    QRect CaretRect();
    bool SearchLine(int line, int from, int to, const std::string& pattern, unsigned flags,
                    bool last, int& column);
    // A string resource with its one "%s" filled in by document bytes, shown as the editor shows
    // them.
    static std::string FormatRes(unsigned id, const std::string& bytes);
    // A number from the program's settings; the default without a program.
    static int ProfileInt(const char* section, const char* entry, int defaultValue);

    int m_lineHeight = -1;
    qreal m_charWidth = -1;
    int m_ascent = 0;
    int m_visibleLines = -1;
    // The line that ScrollLineToMiddle brought into the middle, while the view has not been
    // painted since; -1 for none.
    int m_middleLine = -1;
    int m_visibleColumns = -1;
    LOGFONTA m_baseLogFont{};
    QFont m_baseFont;
    std::array<std::optional<QFont>, 4> m_fonts;
    // How each byte is drawn in the normal font: 0 with the others in a run, 1 alone in its cell
    // (the font draws it at another width), 2 as a box.
    std::array<unsigned char, 256> m_glyphKinds{};
    bool m_glyphKindsValid = false;
    std::vector<QPixmap> m_marginIcons;

    CLineCookieCache m_cookies;
    std::vector<TextBlock> m_blocks;
    // Parsing ahead: the last line whose guessed state was drawn (-1: none), the lines that the
    // current paint may still parse, and the guessed states of lines m_guessFirst onwards.
    long long m_parsedLines = 0;
    int m_syncParseLimit = kSyncParseLines;
    int m_parseBudget = kSyncParseLines;
    int m_settleLine = -1;
    int m_guessFirst = -1;
    std::vector<uint32_t> m_guesses;
    QBasicTimer m_parseTimer;
    CGapVector<int> m_widths;
    std::vector<int> m_widthCounts; // lines per width, once every width is known
    int m_longestWidth = -1;
    bool m_widthsComplete = false;

    QBasicTimer m_blinkTimer;
    bool m_settingScrollBars = false;
    bool m_batchUpdate = false;

    std::vector<CTextView*> m_sameRow;
    std::vector<CTextView*> m_sameColumn;

    // Printing.
    QFont m_printFont;
    std::vector<int> m_pages;
    int m_printPageCount = 0;
    int m_lastPrintPageCount = 0;
    int m_printLineHeight = 0;
    QRect m_printArea;
    bool m_printHeader = false;
    bool m_printFooter = true;
    std::vector<char> m_searchBuffer;
};
