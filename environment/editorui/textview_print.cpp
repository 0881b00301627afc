// The text view's page setup and printing: the margins dialog, the page layout, and printing and
// previewing the document.
#include "textview.h"

#include "codepage1252.h"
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

namespace
{

// Lays the document out in pages and paints them, for the print dialog and the preview alike.
// PrintDocument scales the font and has PrintLayout compute the text area and the first line of
// each page; then it paints from that list and resets it. The layout must come first, because the
// footer shows the total number of pages. Both steps wrap the same converted text to the same
// width, which keeps the measured and painted heights in agreement. The margins are read from the
// profile at each layout, so a change in the setup dialog applies to the next one.
const char* const kPageSetupSection = "TextEditor\\PageSetup";
constexpr int kDefaultMargin = 1000; // hundredths of a millimetre

} // namespace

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
        // Each name serves as both the object name and the profile entry, so the reading here and
        // the writing below must use the same array.
        boxes[i]->setObjectName(names[i]);
        boxes[i]->setRange(0, 100);
        boxes[i]->setDecimals(2);
        // The profile holds hundredths of a millimetre, so the default of 1000 is shown as 10.00.
        boxes[i]->setValue(ProfileInt(kPageSetupSection, names[i], kDefaultMargin) / 100.0);
        form->addRow(labels[i], boxes[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Rounding matters because a decimal such as 12.34 may have no exact binary form; plain
    // truncation could store 1233 in place of 1234.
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
    // The preview asks for painting whenever it needs its pages, so each request runs a complete
    // layout with that printer's current settings.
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
    // The total is valid only between PrintLayout and the reset at the end of PrintDocument.
    out = "Page " + std::to_string(page) + "/" + std::to_string(m_printPageCount);
}

namespace
{

QString PrintableLine(const QString& expanded)
{
    QString text = expanded;
    for (QChar& ch : text) {
        // A character with no code page byte gives a negative value and is kept. Each replacement
        // is one for one, so the text keeps its length.
        const int byte = cp1252::FromUnicode(ch.unicode());
        if (byte >= 0 && cp1252::DrawsAsBox(static_cast<unsigned char>(byte)))
            ch = QChar(0x25AF);
    }
    return text;
}

} // namespace

void CTextView::PrintLayout(QPainter& painter, QPrinter* printer)
{
    // The metrics are taken for the printer, not the screen, so the heights are in the units used
    // for painting.
    const QFontMetrics metrics(painter.font(), printer);
    m_printLineHeight = std::max(1, metrics.height());
    const QRect page(0, 0, printer->width(), printer->height());
    const double dpiX = printer->logicalDpiX();
    const double dpiY = printer->logicalDpiY();
    const auto layout = [&](int left, int right, int top, int bottom) {
        // There are 2540 hundredths of a millimetre in an inch. A margin of 1000 at 600 dots per
        // inch becomes 236 pixels.
        QRect area = page.adjusted(
            static_cast<int>(left * dpiX / 2540), static_cast<int>(top * dpiY / 2540),
            -static_cast<int>(right * dpiX / 2540), -static_cast<int>(bottom * dpiY / 2540));
        // The header and footer each take one and a half line heights out of the text area, and
        // PrintDocument paints them in exactly those strips.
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
    // The last resort is no margins at all, and it is accepted without another test.
    if (!enough(m_printArea))
        m_printArea = layout(0, 0, 0, 0);

    m_pages.clear();
    // Each entry is the first line of a page, so even an empty document has one page.
    m_pages.push_back(0);
    int y = 0;
    QString expanded;
    const int count = GetLineCount();
    for (int line = 0; line < count; ++line) {
        int height = m_printLineHeight;
        if (GetLineLength(line) > 0) {
            ExpandTabs(GetLineText(line), 0, GetLineLength(line), 0, expanded);
            // The height limit is practically unbounded, yet leaves room to add offsets without
            // integer overflow.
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
    // For example, 16 screen pixels at 96 dots per inch become 50 on a printer with 600.
    const int screenPixels = QFontInfo(font).pixelSize();
    const double screenDpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    font.setPixelSize(std::max(
        1, static_cast<int>(std::lround(screenPixels * printer->logicalDpiY() / (2 * screenDpi)))));
    m_printFont = font;
    // The font must be set before the layout, which measures with the painter's current font.
    painter.setFont(font);
    PrintLayout(painter, printer);

    const int band = m_printLineHeight * 3 / 2;
    QString expanded;
    for (int page = 1; page <= m_printPageCount; ++page) {
        // Beginning to paint already opens the first page, so only later ones are requested.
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
            // The bottom of a QRect is its last row of pixels, so the footer strip starts one
            // below it.
            painter.drawText(
                QRect(m_printArea.left(), m_printArea.bottom() + 1, m_printArea.width(), band),
                Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                QString::fromStdString(text));
        }
        const int first = m_pages[static_cast<size_t>(page - 1)];
        // The end is exclusive: the next page's first line, or the line count on the last page.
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
    // The count is kept apart because the working values are cleared for the next run.
    m_lastPrintPageCount = m_printPageCount;
    m_pages.clear();
    m_printPageCount = 0;
    m_printLineHeight = 0;
}
