// The tip of the day: reading the tips file and painting the tip.
#include "tipdlg.h"

#include "controlid.h"
#include "dialogunits.h"
#include "nativefs.h"
#include "options.h"
#include "promptservice.h"
#include "resstrings.h"
#include "shellbitmaps.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <cctype>
#include <climits>
#include <ctime>
#include <queue>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Reads tips from a text file, one per line, and paints the current one. The constructor opens the
// file, goes to the offset kept in theOptions, or to 0 when the file's time stamp differs, and
// reads a tip; OnNextTip reads on from the same stream, and the destructor stores the offset
// reached. m_pStream decides what is possible: while it is null, DoModal only beeps and
// ReadNextTip fails. m_strTip carries the text from reading to DrawTip.
const char* ResString(unsigned id, const char* fallback)
{
    const char* text = FindResString(id);
    return text ? text : fallback;
}

// The file's modification time in the run-time library's ctime form, without the line end.
std::string TimeStampOf(const struct stat& status)
{
    // ctime_r needs room for at least 26 characters. It writes local time in whole seconds, so a
    // changed time zone also gives a different stamp and starts the tips over.
    char buffer[64] = {};
    const time_t when = status.st_mtime;
    if (!ctime_r(&when, buffer))
        return {};
    std::string text = buffer;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// "\n" becomes a blank and a line break, "\p" two line breaks; a doubled backslash stays and
// takes the character after it literally; any other backslash stays.
void ReplaceEscapes(std::string& tip)
{
    // Comparing i + 1 with the size keeps the look-ahead inside the string, also for an empty tip,
    // and leaves a single backslash at the very end as it is.
    for (size_t i = 0; i + 1 < tip.size(); ++i) {
        if (tip[i] != '\\')
            continue;
        if (tip[i + 1] == 'n') {
            // Two characters are replaced by two, so the length stays the same and the index needs
            // no correction.
            tip[i] = ' ';
            tip[i + 1] = '\n';
            ++i;
        } else if (tip[i + 1] == 'p') {
            tip[i] = '\n';
            tip[i + 1] = '\n';
            ++i;
        } else if (tip[i + 1] == '\\') {
            // Together with the loop's own step this moves on three characters: in "\\\\nx" as
            // written in C++, that is two backslashes, n and x, the n is passed over and no line
            // break is made.
            i += 2;
        }
    }
}

// The white area connected to the top-left pixel takes the colour.
void FillBackground(QImage& picture, const QColor& colour)
{
    if (picture.isNull())
        return;
    // One known format makes pixel and setPixel work on plain ARGB values, so the comparison with
    // opaque white holds for pictures of other depths too.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb from = picture.pixel(0, 0);
    if (from != qRgb(255, 255, 255))
        return;
    const QRgb to = colour.rgb();
    std::queue<QPoint> open;
    open.push(QPoint(0, 0));
    picture.setPixel(0, 0, to);
    while (!open.empty()) {
        const QPoint p = open.front();
        open.pop();
        // Only the four direct neighbours count, so white enclosed by the drawing, or touching the
        // outer area just at a corner, keeps its colour.
        for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint n = p + d;
            if (picture.rect().contains(n) && picture.pixel(n) == from) {
                picture.setPixel(n, to);
                open.push(n);
            }
        }
    }
}

} // namespace

// Every early return leaves a complete dialog with m_pStream null, which DoModal and HasTipsFile
// take as "no tips file".
CTipDlg::CTipDlg(QWidget* parent, const std::string& folder)
    : QDialog(parent), m_bStartup(theOptions.m_StartUp != 0)
{
    SetControlId(this, IDD);
    setWindowTitle("Tip of the day");
    setFixedSize(DialogX(270), DialogY(225));

    auto* close = new QPushButton("&Close", this);
    SetControlId(close, IDOK);
    close->setDefault(true);
    close->setGeometry(DialogRect(211, 203, 50, 14));
    connect(close, &QPushButton::clicked, this, &CTipDlg::accept);
    auto* next = new QPushButton("&Next tip", this);
    SetControlId(next, IDC_NEXT_TIP);
    next->setGeometry(DialogRect(139, 203, 60, 14));
    connect(next, &QPushButton::clicked, this, [this] { OnNextTip(); });
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("QFrame { color: gray; }");
    m_frame = frame;
    SetControlId(m_frame, IDC_TIP_FRAME);
    m_frame->setGeometry(DialogRect(8, 8, 253, 186));
    m_startup = new QCheckBox("&Show tips on start up", this);
    SetControlId(m_startup, IDC_STARTUP);
    m_startup->setGeometry(DialogRect(8, 205, 105, 12));
    m_startup->setChecked(m_bStartup);
    // The two hidden controls only give the places of the picture and the text.
    m_bulb = new QWidget(this);
    SetControlId(m_bulb, IDC_BULB);
    m_bulb->setGeometry(DialogRect(16, 16, 20, 20));
    m_bulb->hide();
    m_tipString = new QWidget(this);
    SetControlId(m_tipString, IDC_TIPSTRING);
    m_tipString->setGeometry(DialogRect(51, 49, 204, 139));
    m_tipString->hide();

    int position = theOptions.m_FilePos;
    const std::string base =
        folder.empty() ? QCoreApplication::applicationDirPath().toStdString() : folder;
    m_path = base + "/" + ResString(110, "Tips_english.txt");
    // A folder, a pipe or anything else in the file's place that is no file counts as no file
    // (a pipe would hold the open until some writer came).
    const int fd = nativefs::OpenRegularFile(m_path);
    if (fd < 0)
        return;
    // On success the stream owns the descriptor and fclose closes it too. If fdopen fails the
    // descriptor is still ours, hence the separate close below.
    m_pStream = ::fdopen(fd, "rb");
    struct stat status = {};
    if (!m_pStream || fstat(fd, &status) != 0) {
        if (!m_pStream)
            ::close(fd);
        CloseFile();
        return;
    }
    const std::string stamp = TimeStampOf(status);
    // The stored offset belongs to one state of the file; after a change it could point into the
    // middle of a line.
    if (stamp != theOptions.m_TimeStamp) {
        theOptions.m_TimeStamp = stamp;
        position = 0;
    }
    // Seeking past the end succeeds; the first read then meets the end and ReadNextTip goes back
    // to the start.
    if (std::fseek(m_pStream, position, SEEK_SET) != 0)
        AfxMessageBox(this, ResString(108, "Problems while reading the tip file."), "", MB_OK);
    else
        ReadNextTip();
}

CTipDlg::~CTipDlg()
{
    if (m_pStream) {
        // The stream stands just behind the last line read, which is where the next showing goes
        // on. If the file was closed earlier, the stored offset stays as it was.
        const long position = std::ftell(m_pStream);
        // The option is an int, so a failed ftell (-1) or an offset beyond INT_MAX is not stored.
        if (position >= 0 && position <= INT_MAX)
            theOptions.m_FilePos = static_cast<int>(position);
    }
    CloseFile();
}

void CTipDlg::CloseFile()
{
    if (m_pStream)
        std::fclose(m_pStream);
    m_pStream = nullptr;
}

int CTipDlg::DoModal()
{
    if (!m_pStream) {
        MessageBeep(MB_OK);
        return IDOK;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The line keeps its line feed. Reaching MAX_LINE also ends it, then without one: of 1200
// characters the first call gives 999 and the next call the rest.
CTipDlg::LineResult CTipDlg::ReadLine(std::string& line)
{
    // Text mode: a carriage return before a line feed is dropped, so a CR LF counts as one
    // character of the line.
    line.clear();
    while (line.size() < MAX_LINE) {
        int c = std::getc(m_pStream);
        if (c == EOF) {
            if (std::ferror(m_pStream))
                return LineResult::Error;
            // A last line without a line feed still counts as a line; the call after it reports
            // the end.
            return line.empty() ? LineResult::End : LineResult::Line;
        }
        if (c == '\r') {
            // A carriage return not followed by a line feed stays in the line, and the character
            // read ahead is put back.
            const int after = std::getc(m_pStream);
            if (after == '\n')
                c = '\n';
            else if (after != EOF)
                std::ungetc(after, m_pStream);
        }
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return LineResult::Line;
}

bool CTipDlg::ReadNextTip()
{
    if (!m_pStream)
        return false;
    // Once round the whole file without a tip: the file holds none. It is then treated as a
    // missing file instead of being searched without end.
    bool wrapped = false;
    std::string line;
    for (;;) {
        const LineResult result = ReadLine(line);
        if (result == LineResult::Error) {
            CloseFile();
            m_strTip.clear();
            return false;
        }
        if (result == LineResult::End) {
            // The first end of file leads back to the start, so a stored offset at the very end
            // gives the first tip. Meeting the end a second time means that no line qualified.
            if (wrapped) {
                CloseFile();
                m_strTip.clear();
                return false;
            }
            wrapped = true;
            std::clearerr(m_pStream);
            if (std::fseek(m_pStream, 0, SEEK_SET) != 0)
                AfxMessageBox(this, ResString(108, "Problems while reading the tip file."), "",
                              MB_OK);
            continue;
        }
        // A Line result holds at least one character, so index 0 exists. Blank lines, indented
        // lines and lines starting with ";" are not tips.
        const char first = line[0];
        if (first == ' ' || first == '\t' || first == ';' || first == '\n')
            continue;
        m_strTip = line;
        break;
    }
    ReplaceEscapes(m_strTip);
    return true;
}

void CTipDlg::OnNextTip()
{
    // On failure the tip text is empty, so the repaint shows a blank text area.
    ReadNextTip();
    m_startup->setChecked(m_bStartup);
    update();
}

// Reached through Close only; leaving with Escape keeps the start-up option unchanged, though the
// destructor still stores the file position.
void CTipDlg::accept()
{
    m_bStartup = m_startup->isChecked();
    theOptions.m_StartUp = m_bStartup ? 1 : 0;
    QDialog::accept();
}

void CTipDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    DrawTip(painter);
}

void CTipDlg::DrawTip(QPainter& painter)
{
    const QPalette& colours = QApplication::palette();
    const QColor window = colours.color(QPalette::Base);
    const QColor shadow = colours.color(QPalette::Dark);
    const QRect frame = m_frame->geometry();
    const QRect text = m_tipString->geometry();
    const QRect icon = m_bulb->geometry();

    painter.fillRect(frame, window);
    // The dark strip ends 10 pixels before the text: with the frame at 16 and the text at 102 it
    // is 76 pixels wide.
    painter.fillRect(
        QRect(frame.left(), frame.top(), text.left() - 10 - frame.left(), frame.height()), shadow);
    // Loaded at the first painting and kept, with its white surroundings filled to match the strip
    // behind it.
    if (m_bulbPicture.isNull()) {
        m_bulbPicture = LoadShellBitmap(IDB_LIGHTBULB);
        FillBackground(m_bulbPicture, shadow);
    }
    painter.drawImage(icon.topLeft(), m_bulbPicture);
    // The line lies 6 pixels below the picture: an icon top of 32 and a height of 32 put it at 70.
    const int rule = icon.top() + m_bulbPicture.height() + 6;
    painter.fillRect(QRect(frame.left(), rule, frame.width(), 1), shadow);

    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(window);
    painter.setPen(colours.color(QPalette::Text));
    QFont heading("Times");
    heading.setStyleHint(QFont::SansSerif);
    heading.setPixelSize(22);
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(QRect(QPoint(text.left(), icon.top()), text.bottomRight()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromUtf8(ResString(106, "Did you know...")));

    // Painted after the heading, so any part of it reaching into the text area is covered before
    // the tip is drawn.
    painter.fillRect(text, window);
    QFont body("Arial");
    body.setStyleHint(QFont::SansSerif);
    body.setPixelSize(16);
    painter.setFont(body);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(m_strTip.c_str()));
}
