// The console of a debug session.
#include "terminalwnd.h"

#include "drawtransparentbitmap.h"
#include "promptservice.h"
#include "toolkitres.h"
#include "windowmessage.h"

#include <QKeyEvent>
#include <QPainter>

namespace
{

QEvent::Type LinkMessageType()
{
    static const QEvent::Type type = RegisterWindowMessage(LINK_DEFAULT_COM_MSG);
    return type;
}

QFont ConsoleFont()
{
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    return font;
}

} // namespace

// The console's link: every message and acknowledgement is a sign of life; identities, results
// and console text go to the window.
class CTerminalWnd::CTerminalLink : public CSerialParser
{
  public:
    explicit CTerminalLink(CTerminalWnd& window) : m_window(window) {}
    ~CTerminalLink() override { StopLink(); }

    void SendCommand(uint8_t command) { Send(&command, 1); }
    void SendConsoleInput(char c)
    {
        const uint8_t message[2] = {CMD_CONSOLE_INPUT, uint8_t(c)};
        Send(message, sizeof message);
    }

  protected:
    void OnMessage(const uint8_t* message, size_t length) override
    {
        Notify(LINKMSG_ALIVE, 0);
        if (length == 0 || length < RequiredReplyLength(message[0]))
            return;
        switch (message[0]) {
        case RPL_RESULT:
            Notify(LINKMSG_RESULT, message[1]);
            break;
        case RPL_IDENTITY: {
            LinkNotification notification;
            notification.code = LINKMSG_IDENTITY;
            notification.hasIdentity =
                LinkIdentity::FromMessage(message, length, &notification.identity);
            Notify(notification);
            break;
        }
        case RPL_CONSOLE_TEXT:
            m_window.ShowConsoleText(message + 1, length - 1);
            break;
        default:
            break;
        }
    }
    void OnAck() override { Notify(LINKMSG_ALIVE, 0); }

  private:
    CTerminalWnd& m_window;
};

CTerminalWnd::CTerminalWnd(QWidget* parent)
    : QWidget(parent), m_link(std::make_unique<CTerminalLink>(*this)),
      m_idle(LoadBitmapResource(IDB_TERMINAL_IDLE))
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(ConsoleFont());
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CTerminalWnd::OnTimer);
    ClearBuffer();
}

CTerminalWnd::~CTerminalWnd()
{
    CloseSession();
    OpenLog(std::nullopt);
}

QSize CTerminalWnd::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance('M') * COLUMNS + 4, metrics.height() * LINES + 4};
}

void CTerminalWnd::ClearBuffer()
{
    m_lines.assign(1, std::string());
    m_column = 0;
    m_wrapPending = false;
}

std::string CTerminalWnd::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

bool CTerminalWnd::OpenSession(const std::string& port)
{
    if (m_sessionActive)
        return false;
    setEnabled(true);
    ClearBuffer();
    m_sessionActive = m_link->StartLink(
        [this](const LinkNotification& notification) {
            PostMessage(this, LinkMessageType(), notification.code, notification.value,
                        notification);
        },
        port);
    update();
    return m_sessionActive;
}

void CTerminalWnd::RequestIdentity()
{
    if (!m_sessionActive)
        return;
    m_timer.start(LINK_IDENTITY_TIMEOUT_MS);
    m_identityPending = true;
    m_link->SendCommand(CMD_HELLO);
}

void CTerminalWnd::CloseSession()
{
    if (QWidget* parent = parentWidget())
        PostMessage(parent, RegisterWindowMessage(APPDLG_DISCONNECT_MSG), 0, 0);
    m_timer.stop();
    if (m_sessionActive)
        m_link->StopLink();
    m_sessionActive = false;
    m_identityPending = false;
    m_keepAliveSent = false;
    ClearBuffer();
    setEnabled(false);
    update();
}

bool CTerminalWnd::OpenLog(const std::optional<std::string>& path)
{
    if (m_log) {
        std::fclose(m_log);
        m_log = nullptr;
    }
    if (!path)
        return true;
    m_log = std::fopen(path->c_str(), "wb");
    return m_log != nullptr;
}

void CTerminalWnd::Log(char c)
{
    if (m_log)
        std::fputc(c, m_log);
}

bool CTerminalWnd::event(QEvent* event)
{
    if (event->type() == LinkMessageType()) {
        const auto* message = static_cast<CWindowMessage*>(event);
        if (const auto* notification = std::any_cast<LinkNotification>(&message->Payload()))
            OnLinkMessage(*notification);
        return true;
    }
    return QWidget::event(event);
}

void CTerminalWnd::OnLinkMessage(const LinkNotification& notification)
{
    if (!m_sessionActive)
        return;
    if (notification.code == LINKMSG_RECEIVED) {
        m_link->DispatchReceived();
        return;
    }
    m_timer.stop();
    if (m_identityPending) {
        if (notification.code == LINKMSG_IDENTITY) {
            std::any identity;
            if (notification.hasIdentity)
                identity = notification.identity;
            if (QWidget* parent = parentWidget())
                PostMessage(parent, RegisterWindowMessage(APPDLG_CONNECT_MSG),
                            reinterpret_cast<intptr_t>(STATUS_RUNNING), 0, identity);
            m_identityPending = false;
            m_link->SendCommand(CMD_RUN);
            m_keepAliveSent = true;
            m_timer.start(LINK_KEEPALIVE_MS);
            m_link->SendCommand(CMD_KEEPALIVE);
        } else {
            m_timer.start(LINK_IDENTITY_TIMEOUT_MS);
        }
        return;
    }
    if (notification.code == LINKMSG_IDENTITY) {
        // A second identity: the unit has restarted.
        if (QWidget* parent = parentWidget())
            PostMessage(parent, RegisterWindowMessage(APPDLG_TERMINAL_EXIT_MSG),
                        TERMINAL_EXIT_RESTARTED, 0);
        return;
    }
    m_timer.start(LINK_KEEPALIVE_MS);
    m_keepAliveSent = false;
}

void CTerminalWnd::OnTimer()
{
    if (m_identityPending) {
        CloseSession();
        MessageBeep(MB_SIMPLEBEEP);
        AfxMessageBox(this, "TIMEOUT: Cannot communicate with Ostrakine.", "ERROR",
                      MB_ICONERROR | MB_OK);
        return;
    }
    if (m_keepAliveSent) {
        if (QWidget* parent = parentWidget())
            PostMessage(parent, RegisterWindowMessage(APPDLG_TERMINAL_EXIT_MSG), TERMINAL_EXIT_LOST,
                        0);
        return;
    }
    m_keepAliveSent = true;
    m_timer.start(LINK_KEEPALIVE_MS);
    m_link->SendCommand(CMD_KEEPALIVE);
}

void CTerminalWnd::ShowConsoleText(const uint8_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = text[i];
        if ((c >= 32 && c <= 126) || c >= 160) {
            PutChar(char(c));
        } else if (c == 8) {
            if (m_column > 0)
                --m_column;
        } else if (c == 9) {
            m_column = std::min<size_t>((m_column / 8 + 1) * 8, COLUMNS - 1);
            Log(9);
        } else if (c == 10 || c == 11) {
            LineFeed();
        } else if (c == 13) {
            Log(13);
            m_column = 0;
        } else if (c == 7) {
            MessageBeep(MB_OK);
        }
    }
    update();
}

void CTerminalWnd::PutChar(char c)
{
    if (m_wrapPending) {
        Log(13);
        m_column = 0;
        LineFeed();
    }
    m_wrapPending = false;
    std::string& line = m_lines.back();
    if (line.size() <= m_column)
        line.resize(m_column + 1, ' ');
    line[m_column] = c;
    Log(c);
    if (m_column < COLUMNS - 1)
        ++m_column;
    else
        m_wrapPending = true;
}

void CTerminalWnd::LineFeed()
{
    m_lines.emplace_back();
    while (m_lines.size() > HISTORY_LINES)
        m_lines.pop_front();
    Log(13);
    m_column = 0;
    Log(10);
}

void CTerminalWnd::SendInput(char c)
{
    if (m_sessionActive)
        m_link->SendConsoleInput(c);
}

void CTerminalWnd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_End:
        SendInput(5);
        return;
    case Qt::Key_Home:
        SendInput(1);
        return;
    case Qt::Key_Left:
        SendInput(2);
        return;
    case Qt::Key_Right:
        SendInput(6);
        return;
    case Qt::Key_Delete:
        SendInput(4);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SendInput(13);
        return;
    case Qt::Key_Backspace:
        SendInput(8);
        return;
    case Qt::Key_Tab:
        SendInput(9);
        return;
    case Qt::Key_Escape:
        SendInput(27);
        return;
    default:
        break;
    }
    const QByteArray text = event->text().toLatin1();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (char c : text)
        SendInput(c);
}

void CTerminalWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_sessionActive) {
        DrawTransparentBitmap(painter, width() / 2 - m_idle.width() / 2,
                              height() / 2 - m_idle.height() / 2, m_idle.width(), m_idle.height(),
                              m_idle, 0, 0, TRANSPARENT_COLOR);
        return;
    }
    const QFontMetrics metrics(font());
    const int visible = std::max(1, height() / metrics.height());
    const size_t first = m_lines.size() > size_t(visible) ? m_lines.size() - visible : 0;
    painter.setFont(font());
    painter.setPen(Qt::black);
    int y = metrics.ascent() + 2;
    for (size_t i = first; i < m_lines.size(); ++i, y += metrics.height())
        painter.drawText(2, y, QString::fromLatin1(m_lines[i].c_str()));
}
