// A line list of the output bar.
#include "outputview.h"

#include "fontfromlogfont.h"
#include "options.h"
#include "outputdoc.h"
#include "uithread.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <algorithm>

namespace
{

// A batch of lines waits at most this long before it is shown: the list takes its lines once per
// batch, not once per line, so a build that writes thousands of lines a second stays smooth.
constexpr int FLUSH_DELAY_MS = 15;
// A batch that took long to show (a slow machine, a huge batch) makes the next one wait longer, at
// most this long, so that the window keeps most of its time for the user while lines pour in.
constexpr int LONGEST_FLUSH_DELAY_MS = 200;

// Room beside the text: the cell's margins, and the image with its gap.
constexpr int TEXT_MARGIN = 8;
constexpr int IMAGE_ROOM = 16 + 6;

// The characters of a UTF-8 line: its bytes less the continuation bytes. A line of accented
// letters has more bytes than characters, so bytes would rank it above a longer line of plain
// letters.
size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The width of the line when it shows more characters than longest (which it then becomes); a
// line has no more characters than bytes, so most lines are passed over without counting.
int WiderLine(const QFontMetrics& metrics, const std::string& text, size_t& longest)
{
    if (text.size() <= longest)
        return 0;
    const size_t characters =
        std::min(CharacterCount(text), COutputListModel::MOST_SHOWN_CHARACTERS);
    if (characters <= longest)
        return 0;
    longest = characters;
    return metrics.horizontalAdvance(COutputListModel::ShownText(text));
}

} // namespace

COutputView::COutputView(QWidget* parent)
    : QAbstractItemView(parent), m_model(new COutputListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(16, 16));
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FLUSH_DELAY_MS);
    connect(&m_flushTimer, &QTimer::timeout, this, &COutputView::FlushPending);
    ApplyFont();
}

COutputView::~COutputView() = default;

int COutputView::AddLine(const std::string& line, int image)
{
    return AddLine(ExpandTabs(line), image);
}

int COutputView::AddLine(std::string&& line, int image)
{
    std::string text = line.find('\t') == std::string::npos ? std::move(line) : ExpandTabs(line);
    if (QThread::currentThread() == thread()) {
        TakeQueuedCalls();
        AddPending(std::move(text), image);
        std::lock_guard lock(m_queueLock);
        return m_lineCount++;
    }
    std::unique_lock lock(m_queueLock);
    const int index = m_lineCount++;
    QueueCall(lock, {Call::ADD_LINE, std::move(text), index, image});
    return index;
}

void COutputView::SetItemImage(int item, int image)
{
    if (QThread::currentThread() == thread()) {
        TakeQueuedCalls();
        SetImageHere(item, image);
        return;
    }
    std::unique_lock lock(m_queueLock);
    QueueCall(lock, {Call::SET_IMAGE, {}, item, image});
}

void COutputView::Clear()
{
    if (QThread::currentThread() == thread()) {
        TakeQueuedCalls();
        ClearHere();
        std::lock_guard lock(m_queueLock);
        m_lineCount = 0;
        return;
    }
    std::unique_lock lock(m_queueLock);
    m_lineCount = 0;
    QueueCall(lock, {Call::CLEAR, {}, -1, -1});
}

long COutputView::SendOutputMessage(unsigned message, const char* text)
{
    if (message == UM_OUTPUT_ADDLINE)
        AddLine(text ? text : "", -1);
    else if (message == UM_OUTPUT_CLEAR)
        Clear();
    return 0;
}

void COutputView::QueueCall(std::unique_lock<std::mutex>& lock, Call call)
{
    m_queued.push_back(std::move(call));
    // A worker that runs far ahead of the window waits for it: what is queued stays bounded.
    constexpr size_t MOST_QUEUED = 4096;
    const bool full = m_queued.size() >= MOST_QUEUED;
    const bool wakeUp = !m_wakeUpPosted;
    m_wakeUpPosted = true;
    lock.unlock();
    if (full)
        SendCall(this, [this] { TakeQueuedCalls(); });
    else if (wakeUp)
        PostCall(this, [this] { TakeQueuedCalls(); });
}

void COutputView::TakeQueuedCalls()
{
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_queueLock);
        calls.swap(m_queued);
        m_wakeUpPosted = false;
    }
    for (Call& call : calls) {
        switch (call.kind) {
        case Call::ADD_LINE:
            AddPending(std::move(call.text), call.image);
            break;
        case Call::SET_IMAGE:
            SetImageHere(call.index, call.image);
            break;
        case Call::CLEAR:
            ClearHere();
            break;
        }
    }
}

void COutputView::AddPending(std::string text, int image)
{
    m_pending.push_back({std::move(text), image});
    ScheduleFlush();
}

void COutputView::SetImageHere(int item, int image)
{
    const int row = RowOf(item);
    const int shown = m_model->rowCount();
    if (row < (m_dropped > 0 ? 1 : 0))
        return; // dropped
    if (row >= shown && row - shown < static_cast<int>(m_pending.size()))
        m_pending[static_cast<size_t>(row - shown)].image = image;
    else
        m_model->SetImage(row, image);
}

void COutputView::ClearHere()
{
    m_flushTimer.stop();
    m_pending.clear();
    m_model->Clear();
    m_base = 0;
    m_dropped = 0;
    m_listBytes = 0;
    m_widest = 0;
    m_longest = 0;
    SetContentWidth(0);
}

void COutputView::ScheduleFlush()
{
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void COutputView::FlushPending()
{
    TakeQueuedCalls();
    m_flushTimer.stop();
    if (m_pending.empty())
        return;
    QElapsedTimer spent;
    spent.start();
    const int before = m_model->rowCount();
    // The first line of an empty list is selected; a list whose last line is selected follows
    // its end. Any other selection stays where the user put it.
    const bool follow = before == 0 || GetSelectedLine() == m_base + before - 1;

    // Measuring every line would cost more than showing it: only a line of more characters than
    // every line before it is measured. In the fixed-pitch output font that finds the widest line
    // exactly; a proportional font gets a margin of two characters.
    const QFontMetrics metrics(m_font);
    int widest = m_widest;
    for (const COutputListModel::Line& line : m_pending) {
        widest = std::max(widest, WiderLine(metrics, line.text, m_longest));
        m_listBytes += line.text.size();
    }
    m_model->Append(m_pending);
    DropOldestLines();
    if (widest != m_widest || before == 0) {
        m_widest = widest;
        SetContentWidth(ColumnWidth());
    }
    if (follow)
        SelectRow(m_model->rowCount() - 1, false);
    // The batch's whole cost is known now: the next batch waits three times that long.
    const qint64 cost = spent.elapsed();
    m_flushTimer.setInterval(
        static_cast<int>(std::clamp<qint64>(3 * cost, FLUSH_DELAY_MS, LONGEST_FLUSH_DELAY_MS)));
}

void COutputView::SetLineLimit(int mostLines, size_t mostBytes)
{
    m_mostLines = std::max(0, mostLines);
    m_mostBytes = mostBytes;
    DropOldestLines();
}

int COutputView::GetFirstKeptLine() const
{
    return m_dropped > 0 ? m_base + 1 : m_base;
}

void COutputView::DropOldestLines()
{
    if (m_mostLines <= 0 && m_mostBytes == 0)
        return;
    const int rows = m_model->rowCount();
    const int first = m_dropped > 0 ? 1 : 0; // the row of the oldest line kept
    int drop = 0;
    size_t bytes = m_listBytes;
    while (first + drop < rows && ((m_mostLines > 0 && rows - first - drop > m_mostLines) ||
                                   (m_mostBytes > 0 && bytes > m_mostBytes))) {
        bytes -= m_model->At(first + drop).text.size();
        ++drop;
    }
    if (drop == 0)
        return;
    // The rows before the last dropped line go; that line's row says what happened, and takes
    // the last dropped line's index.
    m_listBytes = bytes;
    m_dropped += drop;
    const int removed = first + drop - 1;
    m_model->RemoveFront(removed);
    m_base += removed;
    m_model->Replace(0, {"... " + std::to_string(m_dropped) +
                             " earlier lines were dropped: this view keeps the newest " +
                             std::to_string(m_mostLines) + " lines or " +
                             std::to_string(m_mostBytes >> 20) + " MB of text",
                         -1});
    if (m_document)
        m_document->OnLinesDropped(this, GetFirstKeptLine());
}

void COutputView::SelectLine(int index, bool scrollToTop)
{
    FlushPending();
    SelectRow(RowOf(index), scrollToTop);
}

void COutputView::SelectRow(int row, bool scrollToTop)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex item = m_model->index(row);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    scrollTo(item,
             scrollToTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

void COutputView::Update(COutputView* sender, int hint, int index)
{
    (void)sender;
    (void)hint;
    (void)index;
}

void COutputView::ApplyFont()
{
    m_font = FontFromLogFont(theOptions.m_OutputFont);
    setFont(m_font);
    m_fixedPitch = QFontInfo(m_font).fixedPitch();
    // Widths change with the font: measure again, the longest lines only (as FlushPending does).
    const QFontMetrics metrics(m_font);
    m_widest = 0;
    m_longest = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_widest = std::max(m_widest, WiderLine(metrics, m_model->At(row).text, m_longest));
    SetContentWidth(ColumnWidth());
}

int COutputView::ColumnWidth() const
{
    const int margin = m_fixedPitch ? 0 : 2 * QFontMetrics(m_font).averageCharWidth();
    return m_widest + margin + TEXT_MARGIN + (m_model->HasImages() ? IMAGE_ROOM : 0);
}

int COutputView::GetLineCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_lineCount;
}

std::string COutputView::GetLineText(int index)
{
    TakeQueuedCalls();
    const int shown = m_model->rowCount();
    const int row = RowOf(index);
    if (row < 0 || index >= GetLineCount())
        return {};
    return row < shown ? m_model->At(row).text : m_pending[static_cast<size_t>(row - shown)].text;
}

int COutputView::GetLineImage(int index)
{
    TakeQueuedCalls();
    const int shown = m_model->rowCount();
    const int row = RowOf(index);
    if (row < 0 || index >= GetLineCount())
        return -1;
    return row < shown ? m_model->At(row).image : m_pending[static_cast<size_t>(row - shown)].image;
}

int COutputView::GetSelectedLine() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& row : rows)
        if (first < 0 || row.row() < first)
            first = row.row();
    return first < 0 ? -1 : first + m_base;
}

int COutputView::GetShownLineCount() const
{
    return m_base + m_model->rowCount();
}

std::string COutputView::ExpandTabs(const std::string& text)
{
    if (text.find('\t') == std::string::npos)
        return text;
    std::string expanded;
    expanded.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\t')
            expanded += "  ";
        else
            expanded += c;
    }
    return expanded;
}

void COutputView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The list's own double-click handling (editing, expanding) has no part here.
    if (event->button() != Qt::LeftButton)
        return;
    const int line = GetSelectedLine();
    if (line >= 0 && m_document)
        m_document->GotoListItem(line);
}

void COutputView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    if (m_document)
        m_document->SetActivePane(this);
}

void COutputView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        UpdateRowHeight();
        updateGeometries();
        viewport()->update();
    }
}

void COutputView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A list that follows its end keeps its last line in view when the bar changes its size.
    const int rows = m_model->rowCount();
    if (rows > 0 && GetSelectedLine() == rows - 1)
        scrollTo(m_model->index(rows - 1), EnsureVisible);
}

void COutputView::UpdateRowHeight()
{
    // Every row is as high as the first: the rows differ only in their text and image. An empty
    // first line still gets the height of a line of text.
    int height = QFontMetrics(font()).height() + 2;
    if (m_model->rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = m_model->index(0);
        height = std::max(height, itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    m_rowHeight = std::max(1, height);
}

int COutputView::VisibleRows() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

int COutputView::RowWidth() const
{
    return std::max(m_contentWidth, viewport()->width());
}

void COutputView::SetContentWidth(int width)
{
    if (width == m_contentWidth)
        return;
    m_contentWidth = width;
    updateGeometries();
    viewport()->update();
}

QRect COutputView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model || index.row() >= m_model->rowCount())
        return {};
    return {-horizontalOffset(), index.row() * m_rowHeight - verticalOffset(), RowWidth(),
            m_rowHeight};
}

QModelIndex COutputView::indexAt(const QPoint& point) const
{
    const int y = point.y() + verticalOffset();
    const int x = point.x() + horizontalOffset();
    if (y < 0 || x < 0 || x >= RowWidth())
        return {};
    const int row = y / m_rowHeight;
    return row < m_model->rowCount() ? m_model->index(row) : QModelIndex();
}

void COutputView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_model || index.row() >= m_model->rowCount())
        return;
    const int row = index.row();
    const int visible = VisibleRows();
    const int top = verticalScrollBar()->value();
    int newTop = top;
    switch (hint) {
    case PositionAtTop:
        newTop = row;
        break;
    case PositionAtBottom:
        newTop = row - visible + 1;
        break;
    case PositionAtCenter:
        newTop = row - visible / 2;
        break;
    case EnsureVisible:
        if (row < top)
            newTop = row;
        else if (row >= top + visible)
            newTop = row - visible + 1;
        break;
    }
    verticalScrollBar()->setValue(newTop);
}

QModelIndex COutputView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    (void)modifiers;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= VisibleRows();
        break;
    case MovePageDown:
        row += VisibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    }
    return m_model->index(std::clamp(row, 0, rows - 1));
}

int COutputView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int COutputView::verticalOffset() const
{
    return verticalScrollBar()->value() * m_rowHeight;
}

bool COutputView::isIndexHidden(const QModelIndex& index) const
{
    (void)index;
    return false;
}

void COutputView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    const int rows = m_model->rowCount();
    const int top = std::max(0, (area.top() + verticalOffset()) / m_rowHeight);
    const int bottom = std::min(rows - 1, (area.bottom() + verticalOffset()) / m_rowHeight);
    const int left = area.left() + horizontalOffset();
    const int right = area.right() + horizontalOffset();
    QItemSelection selection;
    if (area.bottom() + verticalOffset() >= 0 && top <= bottom && right >= 0 && left < RowWidth())
        selection.select(m_model->index(top), m_model->index(bottom));
    selectionModel()->select(selection, command);
}

QRegion COutputView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != m_model)
            continue;
        const QRect first = visualRect(m_model->index(range.top()));
        const QRect last = visualRect(m_model->index(range.bottom()));
        region += first.united(last).intersected(shown);
    }
    return region;
}

void COutputView::updateGeometries()
{
    const int visible = VisibleRows();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, m_model->rowCount() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, m_contentWidth - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, 2 * QFontMetrics(font()).averageCharWidth()));
    QAbstractItemView::updateGeometries();
}

void COutputView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (start == 0)
        UpdateRowHeight();
    // Only the scroll range changes: no row but the new ones needs a place, and those only
    // need painting when they reach into the viewport.
    updateGeometries();
    const int top = verticalScrollBar()->value();
    if (start <= top + VisibleRows() && end >= top)
        viewport()->update();
}

void COutputView::reset()
{
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

void COutputView::scrollContentsBy(int dx, int dy)
{
    // The vertical scroll bar counts rows.
    QAbstractItemView::scrollContentsBy(dx, dy * m_rowHeight);
}

void COutputView::paintEvent(QPaintEvent* event)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int top = verticalScrollBar()->value();
    const int first = std::clamp(top + area.top() / m_rowHeight, 0, rows - 1);
    const int last = std::clamp(top + area.bottom() / m_rowHeight, 0, rows - 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
