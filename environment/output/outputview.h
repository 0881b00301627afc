// A line list of the output bar: one text line per row, no header, lines appended from any
// thread and shown in batches, the selection following the end while the last line is selected.
// Every row has the same height, so a row's place is arithmetic and a batch costs the view only
// its own lines, however long the list has grown.
#pragma once

#include "outputlinesink.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFont>
#include <QTimer>
#include <mutex>
#include <string>
#include <vector>

#include "outputlistmodel.h"

class COutputDoc;

// Window messages of the output views, sent (the sender waits) with SendOutputMessage.
constexpr unsigned UM_OUTPUT_ADDLINE = 0x405; // the text: AddLine(text, no image)
constexpr unsigned UM_OUTPUT_CLEAR = 0x406;   // deletes every line

class COutputView : public QAbstractItemView, public COutputLineSink
{
    Q_OBJECT
  public:
    explicit COutputView(QWidget* parent = nullptr);
    ~COutputView() override;

    // From any thread, in the order of the calls. The index is the line's place in the list,
    // valid at once even while the line waits to be shown. A worker hands its calls to the
    // user-interface thread in batches and waits for that thread (a blocking queued call) only
    // when many lines wait, so a fast build is never slowed to one thread switch per line.
    int AddLine(const std::string& line, int image = -1) override;
    // The same, taking the text over: a search of many hits copies none of its lines.
    int AddLine(std::string&& line, int image = -1);
    void SetItemImage(int item, int image) override;
    void Clear() override;

    // UM_OUTPUT_ADDLINE (text) or UM_OUTPUT_CLEAR, from any thread; 0 as the message's result.
    long SendOutputMessage(unsigned message, const char* text = nullptr);

    // The rest runs on the user-interface thread.
    // Makes the line the selected and current one and scrolls it into view, with scrollToTop to
    // the top of the list.
    void SelectLine(int index, bool scrollToTop);
    // Another view or the document tells the views about a line (hints: 1 a build message,
    // 3 and 4 a hit of find pane 0 and 1); a plain output view does nothing.
    virtual void Update(COutputView* sender, int hint, int index);

    void SetDocument(COutputDoc* document) { m_document = document; }
    COutputDoc* GetDocument() const { return m_document; }

    // Takes the output font of the options again.
    void ApplyFont();

    // The lines as the list holds them, those still waiting for their batch included.
    int GetLineCount() const;
    std::string GetLineText(int index);
    int GetLineImage(int index);
    // The first selected line, or -1.
    int GetSelectedLine() const;
    // Lines shown in the list now (the rest wait for the next batch).
    int GetShownLineCount() const;

    // Shows the lines that wait, at once.
    void FlushPending();

    // Keeps no more than the newest mostLines lines or mostBytes bytes of text, whichever is
    // reached first (0: no bound). The oldest lines are dropped as new ones are shown; a line
    // in place of the last dropped one says how many went. Indexes stay those that AddLine gave:
    // a dropped line's index reads as an empty line, and the document forgets the records of
    // dropped lines.
    void SetLineLimit(int mostLines, size_t mostBytes);
    int GetMostLines() const { return m_mostLines; }
    size_t GetMostBytes() const { return m_mostBytes; }
    // The index of the first line that is still kept (0 until a line is dropped).
    int GetFirstKeptLine() const;
    // How many lines were dropped since the last Clear.
    int GetDroppedLineCount() const { return m_dropped; }

    // Every tab becomes two blanks.
    static std::string ExpandTabs(const std::string& text);

    // The item view's geometry: rows of one height, one column as wide as the widest line.
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    // The height of every row, in pixels.
    int RowHeight() const { return m_rowHeight; }

  protected:
    COutputListModel* Model() const { return m_model; }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A call of a worker, waiting for the user-interface thread.
    struct Call {
        enum Kind { ADD_LINE, SET_IMAGE, CLEAR } kind;
        std::string text;
        int index = -1;
        int image = -1;
    };

    // Queues a worker's call; the first call of a batch wakes the user-interface thread, a full
    // batch waits for it.
    void QueueCall(std::unique_lock<std::mutex>& lock, Call call);
    // On the user-interface thread: carries out the calls that the workers queued.
    void TakeQueuedCalls();
    void AddPending(std::string text, int image);
    void SetImageHere(int item, int image);
    void ClearHere();
    void ScheduleFlush();
    int ColumnWidth() const;
    // Sets the width that the horizontal scroll bar spans.
    void SetContentWidth(int width);
    // Measures the row height again, for the font and the images.
    void UpdateRowHeight();
    // Rows that fit wholly into the viewport (at least one).
    int VisibleRows() const;
    // The width of a row: the column's, or the viewport's when that is wider.
    int RowWidth() const;
    // SelectLine for a row of the list.
    void SelectRow(int row, bool scrollToTop);
    // The row of the list for a line's index (negative for a dropped line).
    int RowOf(int index) const { return index - m_base; }
    // Drops the oldest lines beyond the bound.
    void DropOldestLines();

    COutputListModel* m_model;
    COutputDoc* m_document = nullptr;
    // Guards the queued calls and the line count that callers on any thread see.
    mutable std::mutex m_queueLock;
    std::vector<Call> m_queued;
    bool m_wakeUpPosted = false;
    int m_lineCount = 0;
    // Lines taken on the user-interface thread that wait for the next batch to be shown.
    std::vector<COutputListModel::Line> m_pending;
    QTimer m_flushTimer;
    QFont m_font;
    // The widest line's width in pixels, for the column, and the longest line's length in
    // characters.
    int m_widest = 0;
    size_t m_longest = 0;
    bool m_fixedPitch = false;
    int m_rowHeight = 16;
    int m_contentWidth = 0;
    // The bound (0: none), the index of row 0, the lines dropped and the text bytes in the list.
    int m_mostLines = 0;
    size_t m_mostBytes = 0;
    int m_base = 0;
    int m_dropped = 0;
    size_t m_listBytes = 0;
};
