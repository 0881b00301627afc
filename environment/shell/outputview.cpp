// A line list of the output bar.
#include "outputview.h"

#include "fontfromlogfont.h"
#include "options.h"
#include "outputdoc.h"
#include "uithread.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <algorithm>

namespace {

// A batch of lines waits at most this long before it is shown: the list is laid out once per
// batch, not once per line, so a build that writes thousands of lines a second stays smooth.
constexpr int FLUSH_DELAY_MS = 15;
// A long list is laid out whole for every batch: batches then come less often, at most this far
// apart, so that the window keeps most of its time for the user while lines pour in.
constexpr int LONGEST_FLUSH_DELAY_MS = 200;

// Room beside the text: the cell's margins, and the image with its gap.
constexpr int TEXT_MARGIN = 8;
constexpr int IMAGE_ROOM = 16 + 6;

} // namespace

COutputView::COutputView(QWidget* parent)
    : QTreeView(parent), m_model(new COutputListModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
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
    const int shown = m_model->rowCount();
    if (item >= shown && item - shown < static_cast<int>(m_pending.size()))
        m_pending[static_cast<size_t>(item - shown)].image = image;
    else
        m_model->SetImage(item, image);
}

void COutputView::ClearHere()
{
    m_flushTimer.stop();
    m_pending.clear();
    m_model->Clear();
    m_widest = 0;
    m_longest = 0;
    header()->resizeSection(0, 0);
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
    const bool follow = before == 0 || GetSelectedLine() == before - 1;

    // Measuring every line would cost more than showing it: only a line longer than every line
    // before it is measured. In the fixed-pitch output font that finds the widest line exactly;
    // a proportional font gets a margin of two characters.
    const QFontMetrics metrics(m_font);
    int widest = m_widest;
    for (const COutputListModel::Line& line : m_pending) {
        const size_t length = line.text.size();
        if (length <= m_longest)
            continue;
        m_longest = std::max(m_longest, length);
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                      line.text.data(), static_cast<qsizetype>(length))));
    }
    m_model->Append(m_pending);
    if (widest != m_widest || before == 0) {
        m_widest = widest;
        header()->resizeSection(0, ColumnWidth());
    }
    if (follow)
        SelectRow(m_model->rowCount() - 1, false);
    // The rows are laid out now, so the batch's whole cost is known: the next batch waits three
    // times that long.
    executeDelayedItemsLayout();
    const qint64 cost = spent.elapsed();
    m_flushTimer.setInterval(static_cast<int>(
        std::clamp<qint64>(3 * cost, FLUSH_DELAY_MS, LONGEST_FLUSH_DELAY_MS)));
}

void COutputView::SelectLine(int index, bool scrollToTop)
{
    FlushPending();
    SelectRow(index, scrollToTop);
}

void COutputView::SelectRow(int index, bool scrollToTop)
{
    if (index < 0 || index >= m_model->rowCount())
        return;
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    scrollTo(item, scrollToTop ? QAbstractItemView::PositionAtTop
                               : QAbstractItemView::EnsureVisible);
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
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const std::string& text = m_model->At(row).text;
        if (text.size() <= m_longest)
            continue;
        m_longest = text.size();
        m_widest = std::max(m_widest, metrics.horizontalAdvance(QString::fromUtf8(
                                          text.data(), static_cast<qsizetype>(text.size()))));
    }
    header()->resizeSection(0, ColumnWidth());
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
    if (index < 0 || index >= GetLineCount())
        return {};
    return index < shown ? m_model->At(index).text : m_pending[static_cast<size_t>(index - shown)].text;
}

int COutputView::GetLineImage(int index)
{
    TakeQueuedCalls();
    const int shown = m_model->rowCount();
    if (index < 0 || index >= GetLineCount())
        return -1;
    return index < shown ? m_model->At(index).image
                         : m_pending[static_cast<size_t>(index - shown)].image;
}

int COutputView::GetSelectedLine() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& row : rows)
        if (first < 0 || row.row() < first)
            first = row.row();
    return first;
}

int COutputView::GetShownLineCount() const
{
    return m_model->rowCount();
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
    QTreeView::showEvent(event);
    if (m_document)
        m_document->SetActivePane(this);
}
