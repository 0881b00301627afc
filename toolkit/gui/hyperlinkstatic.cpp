// The hyperlink static of the About box.
#include "hyperlinkstatic.h"

#include "childprocess.h"
#include "promptservice.h"
#include "registrystore.h"
#include "shellopen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

namespace
{

// Failure codes of opening a document, as the shell numbers them.
constexpr int SE_ERR_FNF = 2;
// ShellCode returns these two values, and ErrorText has a message for each.
constexpr int SE_ERR_NOASSOC = 31;

} // namespace

// A click goes from mouseReleaseEvent through OnClicked to GotoURLAsync, whose answer marks the
// link visited or reports an error. Set text, font, alignment and geometry first and then call
// SubclassStatic; until then the label is not fitted to its text and SetURL only stores the
// address.
CHyperLinkStatic::CHyperLinkStatic(QWidget* parent)
    : QLabel(parent),
      m_hoverColour(RefFromColor(QApplication::palette().color(QPalette::Highlight)))
{
}

void CHyperLinkStatic::SubclassStatic()
{
    // Address and text stand in for each other when one is missing.
    if (m_url.empty())
        m_url = text().toStdString();
    if (text().isEmpty())
        setText(QString::fromStdString(m_url));
    // The order matters: PositionWindow measures with the final font and does nothing until
    // m_subclassed is set.
    ApplyFont();
    m_subclassed = true;
    PositionWindow();
    SetDefaultCursor();
    setToolTip(QString::fromStdString(m_url));
}

void CHyperLinkStatic::ApplyFont()
{
    QFont linkFont = font();
    linkFont.setUnderline(m_underline);
    setFont(linkFont);
}

void CHyperLinkStatic::SetURL(const std::string& url)
{
    m_url = url;
    // Only the address and the tooltip change; the visible text stays.
    if (m_subclassed) {
        PositionWindow();
        setToolTip(QString::fromStdString(m_url));
    }
}

void CHyperLinkStatic::SetColours(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_linkColour = link;
    m_visitedColour = visited;
    // COLORREF(-1) asks for the palette's highlight colour, which is read once here and not
    // followed later.
    m_hoverColour = hover == COLORREF(-1)
                        ? RefFromColor(QApplication::palette().color(QPalette::Highlight))
                        : hover;
    update();
}

void CHyperLinkStatic::SetVisited(bool on)
{
    m_visited = on;
    update();
}

void CHyperLinkStatic::SetLinkCursor(const std::optional<QCursor>& cursor)
{
    m_linkCursor = cursor;
    if (!m_linkCursor)
        SetDefaultCursor();
    else
        setCursor(*m_linkCursor);
}

void CHyperLinkStatic::SetUnderline(bool on)
{
    m_underline = on;
    ApplyFont();
    update();
}

void CHyperLinkStatic::SetAutoSize(bool on)
{
    // Switching this off keeps the fixed size that an earlier fit gave the label.
    m_autoSize = on;
    PositionWindow();
}

void CHyperLinkStatic::SetDefaultCursor()
{
    // The desktop's own pointing hand stands in for the help viewer's.
    if (!m_linkCursor)
        m_linkCursor = QCursor(Qt::PointingHandCursor);
    setCursor(*m_linkCursor);
}

void CHyperLinkStatic::PositionWindow()
{
    if (!m_autoSize || !m_subclassed)
        return;
    // Fits the label to its text inside the old rectangle, keeping the aligned edge or centre in
    // place. Example: top 10 and height 30 with text 16 high, centred vertically, give a new top
    // of 10 + 7 = 17. A second call with the same text changes nothing.
    const QRect old = geometry();
    const QSize textSize = QFontMetrics(font()).size(Qt::TextSingleLine, text());
    QRect fit = old;
    fit.setSize(textSize);
    if (alignment() & Qt::AlignVCenter)
        fit.moveTop(old.top() + (old.height() - textSize.height()) / 2);
    if (alignment() & Qt::AlignHCenter)
        fit.moveLeft(old.left() + (old.width() - textSize.width()) / 2);
    else if (alignment() & Qt::AlignRight)
        fit.moveRight(old.right());
    setFixedSize(fit.size());
    move(fit.topLeft());
}

COLORREF CHyperLinkStatic::CurrentColour() const
{
    // Hover outranks visited.
    if (m_hovering)
        return m_hoverColour;
    return m_visited ? m_visitedColour : m_linkColour;
}

void CHyperLinkStatic::paintEvent(QPaintEvent*)
{
    // The base class's painting is left out so that the link colour applies; the text is drawn as
    // one plain line.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ColorFromRef(CurrentColour()));
    painter.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLinkStatic::enterEvent(QEnterEvent* event)
{
    // Enter and leave tell the hover; the mouse is never grabbed (some platforms refuse that).
    if (!m_hovering) {
        m_hovering = true;
        repaint();
    }
    QLabel::enterEvent(event);
}

void CHyperLinkStatic::leaveEvent(QEvent* event)
{
    if (m_hovering) {
        m_hovering = false;
        repaint();
    }
    QLabel::leaveEvent(event);
}

void CHyperLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
    QLabel::mouseReleaseEvent(event);
}

void CHyperLinkStatic::OnClicked()
{
    // The opener may take seconds to answer: the window goes on meanwhile, and the answer turns
    // the link visited or is reported when it comes.
    GotoURLAsync(m_url, [this](int result) {
        // Codes above 32 mean success, after the shell's convention.
        if (result > 32) {
            SetVisited(true);
        } else {
            MessageBeep(MB_ICONWARNING);
            ReportError(result);
        }
        // Emitted after success and failure alike, once the answer is in.
        Q_EMIT Clicked();
    });
}

std::optional<std::string> CHyperLinkStatic::GetRegKey(const std::string& key)
{
    // The user's own classes come before those of the machine.
    for (RegHive hive : {RegHive::CurrentUser, RegHive::LocalMachine}) {
        const std::string path = "Software\\Classes\\" + key;
        if (!registry::KeyExists(hive, path))
            continue;
        const auto value = registry::GetString(hive, path, "");
        // A value too long for the 260 bytes of room fails as a missing one does.
        if (value && !value->empty() && value->size() < 260)
            return value;
        // The first hive that has the key decides: an empty or overlong value there ends the
        // search without trying the other hive.
        return std::nullopt;
    }
    return std::nullopt;
}

// Turns the opener's outcome into a shell code: 33, the lowest success value, or 2 when the opener
// ran and exited with 2, or 31 for any other failure, including one that never started.
int CHyperLinkStatic::ShellCode(const CShellResult& shell)
{
    if (shell.Succeeded())
        return 33;
    // The opener's refusals, as the shell would have numbered them.
    return shell.started && shell.exitStatus == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;
}

int CHyperLinkStatic::GotoURL(const std::string& url, int)
{
    const int shellResult = ShellCode(ShellOpen(url));
    return shellResult > 32 ? shellResult : OpenWithHtmlProgram(url, shellResult);
}

void CHyperLinkStatic::GotoURLAsync(const std::string& url, std::function<void(int)> done)
{
    // The callback can run after this function has returned, so it holds its own copy of url and
    // takes over done.
    ShellOpenAsync(url, this, [this, url, done = std::move(done)](const CShellResult& shell) {
        const int shellResult = ShellCode(shell);
        const int result = shellResult > 32 ? shellResult : OpenWithHtmlProgram(url, shellResult);
        if (done)
            done(result);
    });
}

int CHyperLinkStatic::OpenWithHtmlProgram(const std::string& url, int shellResult)
{
    // The fallback goes from the extension to its class and on to that class's open command: if
    // ".htm" names "htmlfile", the next key is "htmlfile\shell\open\command". When a step is
    // missing, the caller's code goes back unchanged, so the error tells of the first refusal.
    const auto htmClass = GetRegKey(".htm");
    if (!htmClass)
        return shellResult;
    const auto openCommand = GetRegKey(*htmClass + "\\shell\\open\\command");
    if (!openCommand)
        return shellResult;
    std::string command = *openCommand;
    // The quoted form is tried first, so that its opening quote goes too. Everything from the
    // placeholder on is dropped: prog.exe -n "%1" -x leaves prog.exe -n.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos)
        cut = command.find("%1");
    if (cut != std::string::npos)
        command.erase(cut);
    // The program and its own arguments come from the command; the address is always one
    // argument of its own, whatever characters it holds.
    std::vector<std::string> argv = childprocess::SplitArguments(command);
    argv.push_back(url);
    // A program that cannot be started gives 0, which ErrorText words as a lack of memory or
    // resources.
    return SpawnDetached(argv) > 0 ? 33 : 0;
}

std::string CHyperLinkStatic::ErrorText(int code)
{
    std::string text;
    switch (code) {
    case 0:
        text = "The operating system is out\nof memory or resources.";
        break;
    case 2:
        text = "The specified file was not found.";
        break;
    case 3:
        text = "The specified path was not found.";
        break;
    case 5:
        text = "The operating system denied\naccess to the specified file.";
        break;
    case 8:
        text = "There was not enough memory to complete the operation.";
        break;
    case 11:
        text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        break;
    case 26:
        text = "A sharing violation occurred. ";
        break;
    case 27:
        text = "The filename association is\nincomplete or invalid.";
        break;
    case 28:
        text = "The DDE transaction could not\nbe completed because the request timed out.";
        break;
    case 29:
        text = "The DDE transaction failed.";
        break;
    case 30:
        text = "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
               "being processed.";
        break;
    case 31:
        text = "There is no application associated\nwith the given filename extension.";
        break;
    case 32:
        text = "The specified dynamic-link library was not found.";
        break;
    default: {
        // The longest int needs fewer than 40 characters here, so 64 are enough.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Unknown Error (%d) occurred.", code);
        text = buffer;
        break;
    }
    }
    return "Unable to open hyperlink:\n\n" + text;
}

void CHyperLinkStatic::ReportError(int code)
{
    AfxMessageBox(this, ErrorText(code), QApplication::applicationName().toStdString(),
                  MB_ICONWARNING | MB_OK);
}
