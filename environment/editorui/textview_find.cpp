// The text view's search, incremental search, bookmarks and printing.
#include "codepage1252.h"
#include "editorcommands.h"
#include "finddialog.h"
#include "loadresstring.h"
#include "promptservice.h"
#include "textbuffer.h"
#include "textview.h"
#include "winapp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

bool Before(TextPos a, TextPos b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// A string resource with its one "%s" filled in by document bytes, shown as the editor shows them.
std::string FormatRes(unsigned id, const std::string& bytes)
{
    std::string format = LoadResString(id);
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, cp1252::ToQString(bytes).toStdString());
    return format;
}

// Set while some view shows an incremental-search text in the status bar.
bool g_incrementalStatusShown = false;

const char* const kFindSection = "TextEditor\\Find";
const char* const kPageSetupSection = "TextEditor\\PageSetup";
constexpr int kDefaultMargin = 1000; // hundredths of a millimetre

int ProfileInt(const char* section, const char* entry, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->GetProfileInt(section, entry, defaultValue) : defaultValue;
}

} // namespace

// Search ----------------------------------------------------------------------------------------

bool CTextView::SearchLine(int line, int from, int to, const std::string& pattern, unsigned flags,
                           bool last, int& column)
{
    const char* text = GetLineText(line);
    const int length = GetLineLength(line);
    const int size = static_cast<int>(pattern.size());
    if (to - from < size || size == 0)
        return false;
    const auto isWord = [text](int i) {
        return cp1252::IsWordChar(static_cast<unsigned char>(text[i]));
    };
    // Word boundaries are judged on the whole line, not on the piece searched.
    const auto whole = [&](int start) {
        return !(flags & SEARCH_WHOLE_WORD) || ((start == 0 || !isWord(start - 1)) &&
                                                (start + size >= length || !isWord(start + size)));
    };
    int result = -1;
    if (flags & SEARCH_MATCH_CASE) {
        const std::string_view haystack(text + from, static_cast<size_t>(to - from));
        size_t at = 0;
        while ((at = haystack.find(pattern, at)) != std::string_view::npos) {
            const int start = from + static_cast<int>(at);
            if (whole(start)) {
                result = start;
                if (!last)
                    break;
            }
            ++at;
        }
    } else {
        // The pattern is upper-cased already; the line is compared through the same folding,
        // byte by byte, without copying it.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        const auto* want = reinterpret_cast<const unsigned char*>(pattern.data());
        const unsigned char* upper = cp1252::UpperTable();
        const unsigned char first = want[0];
        for (int start = from; start <= to - size; ++start) {
            if (upper[bytes[start]] != first)
                continue;
            int i = 1;
            while (i < size && upper[bytes[start + i]] == want[i])
                ++i;
            if (i == size && whole(start)) {
                result = start;
                if (!last)
                    break;
            }
        }
    }
    if (result < 0)
        return false;
    column = result;
    return true;
}

bool CTextView::LocateText(const std::string& text, TextPos start, unsigned flags, bool wrap,
                           TextPos& found)
{
    const int last = GetLineCount() - 1;
    return LocateTextInRange(text, start, TextPos{0, 0}, TextPos{GetLineLength(last), last}, flags,
                             wrap, found);
}

bool CTextView::LocateTextInRange(const std::string& text, TextPos start, TextPos begin,
                                  TextPos end, unsigned flags, bool wrap, TextPos& found)
{
    if (begin == end)
        return false;
    if (Before(start, begin))
        start = begin;
    std::string pattern = text;
    if (!(flags & SEARCH_MATCH_CASE))
        for (char& c : pattern)
            c = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(c)));
    const int lineCount = GetLineCount();
    int column = 0;
    // The second, wrapped pass stops at the line where the first began: the lines after it
    // were searched already.
    const TextPos origin = start;
    if (!(flags & SEARCH_BACKWARD)) {
        for (int pass = 0; pass < 2; ++pass) {
            const int lastLine = pass == 0 ? end.y : std::min(end.y, origin.y);
            for (int line = start.y; line <= lastLine && line < lineCount; ++line) {
                const int from = line == start.y ? start.x : 0;
                const int length = GetLineLength(line);
                if (from >= length && !(pattern.empty() && from == length))
                    continue;
                if (pattern.empty()) {
                    found = TextPos{from, line};
                    return true;
                }
                if (!SearchLine(line, from, length, pattern, flags, false, column))
                    continue;
                if (line == end.y && column >= end.x)
                    break;
                found = TextPos{column, line};
                return true;
            }
            if (!wrap)
                return false;
            start = begin;
        }
        return false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int firstLine = pass == 0 ? 0 : std::min(origin.y, lineCount - 1);
        for (int line = std::min(start.y, lineCount - 1); line >= firstLine; --line) {
            const int to =
                line == start.y ? std::min(start.x, GetLineLength(line)) : GetLineLength(line);
            if (pattern.empty()) {
                found = TextPos{to, line};
                return true;
            }
            if (to > 0 && SearchLine(line, 0, to, pattern, flags, true, column)) {
                found = TextPos{column, line};
                return true;
            }
        }
        if (!wrap)
            return false;
        start = TextPos{GetLineLength(lineCount - 1), lineCount - 1};
    }
    return false;
}

void CTextView::SelectFound(TextPos pos, int length)
{
    const TextPos end{pos.x + length, pos.y};
    SetSelection(pos, end);
    m_cursor = end;
    m_anchor = end;
    m_idealColumn = ExpandedColumn(end.y, end.x);
    UpdateCaret();
    EnsureVisible(end);
}

void CTextView::SetLastSearch(const std::string& text, unsigned flags)
{
    m_lastSearchPresent = true;
    m_lastSearchText = text;
    m_lastSearchFlags = flags;
}

void CTextView::OnEditFind()
{
    CFindDialog dialog(this);
    if (m_lastSearchPresent) {
        dialog.m_sText = m_lastSearchText;
        dialog.m_bMatchCase = (m_lastSearchFlags & SEARCH_MATCH_CASE) != 0;
        dialog.m_bWholeWord = (m_lastSearchFlags & SEARCH_WHOLE_WORD) != 0;
        dialog.m_nDirection = (m_lastSearchFlags & SEARCH_BACKWARD) ? 0 : 1;
    } else {
        CWinApp* app = AfxGetApp();
        dialog.m_bMatchCase = ProfileInt(kFindSection, "MatchCase", 0) != 0;
        dialog.m_bWholeWord = ProfileInt(kFindSection, "WholeWord", 0) != 0;
        dialog.m_sText = app != nullptr ? app->GetProfileString(kFindSection, "FindWhat", "") : "";
        dialog.m_nDirection = 1;
    }
    NormalizeSelection();
    if (HasSelection() && m_drawSelStart.y == m_drawSelEnd.y)
        GetRangeText(m_drawSelStart, m_drawSelEnd, dialog.m_sText);
    dialog.m_ptCurrentPos = m_cursor;
    SetShowInactiveSelection(true);
    dialog.exec();
    SetShowInactiveSelection(false);

    unsigned flags = 0;
    if (dialog.m_bMatchCase)
        flags |= SEARCH_MATCH_CASE;
    if (dialog.m_bWholeWord)
        flags |= SEARCH_WHOLE_WORD;
    if (dialog.m_nDirection == 0)
        flags |= SEARCH_BACKWARD;
    SetLastSearch(dialog.m_sText, flags);
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kFindSection, "MatchCase", dialog.m_bMatchCase ? 1 : 0);
        app->WriteProfileInt(kFindSection, "WholeWord", dialog.m_bWholeWord ? 1 : 0);
        app->WriteProfileString(kFindSection, "FindWhat", dialog.m_sText);
    }
}

void CTextView::FindNext(bool invertDirection)
{
    if (!m_lastSearchPresent)
        return;
    const unsigned flags = m_lastSearchFlags ^ (invertDirection ? SEARCH_BACKWARD : 0);
    TextPos start = m_cursor;
    NormalizeSelection();
    if ((flags & SEARCH_BACKWARD) && HasSelection())
        start = m_drawSelStart;
    TextPos found;
    if (LocateText(m_lastSearchText, start, flags, true, found))
        SelectFound(found, static_cast<int>(m_lastSearchText.size()));
    else
        AfxMessageBox(this, FormatRes(8606, m_lastSearchText), "", MB_OK);
}

void CTextView::OnEditRepeat()
{
    FindNext(false);
}

void CTextView::OnEditFindPrevious()
{
    FindNext(true);
}

void CTextView::OnUpdateEditRepeat(CCmdUI* ui)
{
    ui->Enable(m_lastSearchPresent);
}

// Incremental search ----------------------------------------------------------------------------

void CTextView::StartIncrementalSearch(bool backward)
{
    if (!IsIncrementalSearchActive()) {
        if (!m_incrementalString.empty())
            m_incrementalPrevious = m_incrementalString;
        m_incrementalString.clear();
        NormalizeSelection();
        m_savedCursor = m_cursor;
        m_savedSelStart = m_drawSelStart;
        m_savedSelEnd = m_drawSelEnd;
        m_incrementalStart = m_cursor;
        m_incrementalForward = !backward;
        m_incrementalBackward = backward;
        m_incrementalFound = true;
        IncrementalSearch();
        return;
    }
    if (backward == m_incrementalBackward) {
        if (!m_incrementalString.empty()) {
            NormalizeSelection();
            m_incrementalStart = backward ? m_drawSelStart : m_drawSelEnd;
        } else {
            m_incrementalString = m_incrementalPrevious;
            m_incrementalPrevious.clear();
        }
        IncrementalSearch();
        return;
    }
    m_incrementalForward = !backward;
    m_incrementalBackward = backward;
    m_incrementalFound = true;
    IncrementalSearch();
}

void CTextView::IncrementalSearch()
{
    if (m_incrementalString.empty()) {
        SetSelection(m_incrementalStart, m_incrementalStart);
        m_cursor = m_anchor = m_incrementalStart;
        UpdateCaret();
        return;
    }
    TextPos found;
    m_incrementalFound = LocateText(m_incrementalString, m_incrementalStart,
                                    m_incrementalBackward ? SEARCH_BACKWARD : 0, true, found);
    if (!m_incrementalFound) {
        MessageBeep(MB_SIMPLEBEEP);
        return;
    }
    SelectFound(found, static_cast<int>(m_incrementalString.size()));
}

void CTextView::EndIncrementalSearch(bool restore)
{
    m_incrementalForward = m_incrementalBackward = false;
    if (restore) {
        SetSelection(m_savedSelStart, m_savedSelEnd);
        m_cursor = m_anchor = m_savedCursor;
        m_idealColumn = ExpandedColumn(m_cursor.y, m_cursor.x);
        UpdateCaret();
        EnsureVisible(m_cursor);
    }
}

void CTextView::OnEditFindIncrementalForward()
{
    StartIncrementalSearch(false);
}

void CTextView::OnEditFindIncrementalBackward()
{
    StartIncrementalSearch(true);
}

void CTextView::OnChar(unsigned char ch)
{
    if (!IsIncrementalSearchActive())
        return;
    if (ch == 27) {
        EndIncrementalSearch(true);
        return;
    }
    const bool printable = (ch >= 0x20 && ch != 0x7F) || ch == '\t';
    if (ch == 13 || !printable) {
        EndIncrementalSearch(false);
        return;
    }
    if (!m_incrementalFound) {
        MessageBeep(MB_SIMPLEBEEP);
        return;
    }
    m_incrementalString += static_cast<char>(ch);
    IncrementalSearch();
}

void CTextView::OnEditDeleteBack()
{
    if (!IsIncrementalSearchActive() || m_incrementalString.empty())
        return;
    m_incrementalString.pop_back();
    IncrementalSearch();
}

void CTextView::UpdateIncrementalStatus()
{
    if (IsIncrementalSearchActive()) {
        const unsigned id = !m_incrementalFound ? 8642 : m_incrementalForward ? 8640 : 8641;
        ShowStatusText(FormatRes(id, m_incrementalString));
        g_incrementalStatusShown = true;
    } else if (g_incrementalStatusShown) {
        ShowStatusText(LoadResString(57345));
        g_incrementalStatusShown = false;
    }
}

// Bookmarks -------------------------------------------------------------------------------------

void CTextView::OnToggleBookmark(UINT id)
{
    if (m_buffer == nullptr)
        return;
    const uint32_t flag = LF_BOOKMARK_N(static_cast<int>(id - ID_EDIT_TOGGLE_BOOKMARK0));
    const bool has = (m_buffer->GetLineFlags(m_cursor.y) & flag) != 0;
    m_buffer->ChangeLineFlag(m_cursor.y, flag, !has, true);
}

void CTextView::OnGoBookmark(UINT id)
{
    if (m_buffer == nullptr)
        return;
    const int line =
        m_buffer->FindLineWithFlag(LF_BOOKMARK_N(static_cast<int>(id - ID_EDIT_GO_BOOKMARK0)));
    if (line < 0)
        return;
    const TextPos pos{0, line};
    SetCursorPos(pos);
    SetSelection(pos, pos);
    EnsureVisible(pos);
}

void CTextView::OnClearBookmarks()
{
    if (m_buffer == nullptr)
        return;
    for (int n = 0; n <= 9; ++n)
        m_buffer->ChangeLineFlag(-1, LF_BOOKMARK_N(n), false, false);
}

void CTextView::OnToggleBookmarkPlain()
{
    if (m_buffer == nullptr)
        return;
    const bool has = (m_buffer->GetLineFlags(m_cursor.y) & LF_BOOKMARK) != 0;
    m_buffer->ChangeLineFlag(m_cursor.y, LF_BOOKMARK, !has, false);
    m_bookmarksPresent = m_buffer->FindLineWithFlag(LF_BOOKMARK) >= 0;
}

void CTextView::OnNextBookmark()
{
    if (m_buffer == nullptr)
        return;
    const int line = m_buffer->NextBookmark(m_cursor.y);
    if (line >= 0)
        OnGoBookmarkLine(line);
}

void CTextView::OnPrevBookmark()
{
    if (m_buffer == nullptr)
        return;
    const int line = m_buffer->PreviousBookmark(m_cursor.y);
    if (line >= 0)
        OnGoBookmarkLine(line);
}

void CTextView::OnGoBookmarkLine(int line)
{
    const TextPos pos{0, line};
    SetCursorPos(pos);
    SetSelection(pos, pos);
    EnsureVisible(pos);
}

void CTextView::OnClearAllBookmarks()
{
    if (m_buffer == nullptr)
        return;
    for (int line = 0; line < m_buffer->GetLineCount(); ++line)
        if (m_buffer->GetLineFlags(line) & LF_BOOKMARK)
            m_buffer->ChangeLineFlag(line, LF_BOOKMARK, false, false);
    m_bookmarksPresent = false;
}

void CTextView::OnUpdateBookmarkNav(CCmdUI* ui)
{
    ui->Enable(m_bookmarksPresent);
}

// Page setup and printing -----------------------------------------------------------------------

void CTextView::OnFilePageSetup()
{
    // Margins only: the paper and its orientation are the printer dialog's business.
    QDialog dialog(this);
    dialog.setWindowTitle("Page Setup");
    auto* form = new QFormLayout(&dialog);
    const char* const names[] = {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
    const char* const labels[] = {"&Left (mm):", "&Right (mm):", "&Top (mm):", "&Bottom (mm):"};
    QDoubleSpinBox* boxes[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QDoubleSpinBox(&dialog);
        boxes[i]->setObjectName(names[i]);
        boxes[i]->setRange(0, 100);
        boxes[i]->setDecimals(2);
        boxes[i]->setValue(ProfileInt(kPageSetupSection, names[i], kDefaultMargin) / 100.0);
        form->addRow(labels[i], boxes[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CWinApp* app = AfxGetApp())
        for (int i = 0; i < 4; ++i)
            app->WriteProfileInt(kPageSetupSection, names[i],
                                 static_cast<int>(std::lround(boxes[i]->value() * 100)));
}

void CTextView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintDocument(&printer);
}

void CTextView::OnFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PrintDocument(p); });
    preview.exec();
}

void CTextView::PageHeaderText(int page, std::string& out)
{
    (void)page;
    out.clear();
}

void CTextView::PageFooterText(int page, std::string& out)
{
    out = "Page " + std::to_string(page) + "/" + std::to_string(m_printPageCount);
}

namespace
{

QString PrintableLine(const QString& expanded)
{
    QString text = expanded;
    for (QChar& ch : text) {
        const int byte = cp1252::FromUnicode(ch.unicode());
        if (byte >= 0 && cp1252::DrawsAsBox(static_cast<unsigned char>(byte)))
            ch = QChar(0x25AF);
    }
    return text;
}

} // namespace

void CTextView::PrintLayout(QPainter& painter, QPrinter* printer)
{
    const QFontMetrics metrics(painter.font(), printer);
    m_printLineHeight = std::max(1, metrics.height());
    const QRect page(0, 0, printer->width(), printer->height());
    const double dpiX = printer->logicalDpiX();
    const double dpiY = printer->logicalDpiY();
    const auto layout = [&](int left, int right, int top, int bottom) {
        QRect area = page.adjusted(
            static_cast<int>(left * dpiX / 2540), static_cast<int>(top * dpiY / 2540),
            -static_cast<int>(right * dpiX / 2540), -static_cast<int>(bottom * dpiY / 2540));
        const int band = m_printLineHeight * 3 / 2;
        if (m_printHeader)
            area.setTop(area.top() + band);
        if (m_printFooter)
            area.setBottom(area.bottom() - band);
        return area;
    };
    const auto enough = [&](const QRect& area) {
        return area.height() >= 5 * m_printLineHeight &&
               area.width() >= 20 * metrics.horizontalAdvance(QChar('X'));
    };
    m_printArea = layout(ProfileInt(kPageSetupSection, "LeftMargin", kDefaultMargin),
                         ProfileInt(kPageSetupSection, "RightMargin", kDefaultMargin),
                         ProfileInt(kPageSetupSection, "TopMargin", kDefaultMargin),
                         ProfileInt(kPageSetupSection, "BottomMargin", kDefaultMargin));
    // Margins that leave no room for a few lines and columns fall back to the defaults.
    if (!enough(m_printArea))
        m_printArea = layout(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
    if (!enough(m_printArea))
        m_printArea = layout(0, 0, 0, 0);

    m_pages.clear();
    m_pages.push_back(0);
    int y = 0;
    QString expanded;
    const int count = GetLineCount();
    for (int line = 0; line < count; ++line) {
        int height = m_printLineHeight;
        if (GetLineLength(line) > 0) {
            ExpandTabs(GetLineText(line), 0, GetLineLength(line), 0, expanded);
            height = metrics
                         .boundingRect(QRect(0, 0, m_printArea.width(), INT_MAX / 4),
                                       Qt::TextWordWrap, PrintableLine(expanded))
                         .height();
            height = std::max(height, m_printLineHeight);
        }
        if (y + height > m_printArea.height() && line != m_pages.back()) {
            m_pages.push_back(line);
            y = 0;
        }
        y += height;
    }
    m_printPageCount = static_cast<int>(m_pages.size());
}

void CTextView::PrintDocument(QPrinter* printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // The screen font, scaled by half the ratio of the printer's resolution to the screen's.
    QFont font = GetStyleFont(false, false);
    const int screenPixels = QFontInfo(font).pixelSize();
    const double screenDpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    font.setPixelSize(std::max(
        1, static_cast<int>(std::lround(screenPixels * printer->logicalDpiY() / (2 * screenDpi)))));
    m_printFont = font;
    painter.setFont(font);
    PrintLayout(painter, printer);

    const int band = m_printLineHeight * 3 / 2;
    QString expanded;
    for (int page = 1; page <= m_printPageCount; ++page) {
        if (page > 1)
            printer->newPage();
        painter.setPen(Qt::black);
        std::string text;
        if (m_printHeader) {
            PageHeaderText(page, text);
            painter.drawText(
                QRect(m_printArea.left(), m_printArea.top() - band, m_printArea.width(), band),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(text));
        }
        if (m_printFooter) {
            PageFooterText(page, text);
            painter.drawText(
                QRect(m_printArea.left(), m_printArea.bottom() + 1, m_printArea.width(), band),
                Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                QString::fromStdString(text));
        }
        const int first = m_pages[static_cast<size_t>(page - 1)];
        const int end =
            page < m_printPageCount ? m_pages[static_cast<size_t>(page)] : GetLineCount();
        int y = m_printArea.top();
        for (int line = first; line < end; ++line) {
            if (GetLineLength(line) == 0) {
                y += m_printLineHeight;
                continue;
            }
            ExpandTabs(GetLineText(line), 0, GetLineLength(line), 0, expanded);
            QRect bounds;
            painter.drawText(QRect(m_printArea.left(), y, m_printArea.width(), INT_MAX / 4),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                             PrintableLine(expanded), &bounds);
            y += std::max(bounds.height(), m_printLineHeight);
        }
    }
    painter.end();
    m_lastPrintPageCount = m_printPageCount;
    m_pages.clear();
    m_printPageCount = 0;
    m_printLineHeight = 0;
}
