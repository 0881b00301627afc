// The console of a debug session.
#include "terminalwnd.h"

#include "drawtransparentbitmap.h"
#include "linkmessage.h"
#include "promptservice.h"
#include "toolkitres.h"
#include "windowmessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{

// Codes the unit's line editor understands for the keys that have no character.
constexpr uint8_t KEY_HOME = 1, KEY_LEFT = 2, KEY_DELETE = 4, KEY_END = 5, KEY_RIGHT = 6;

} // namespace

// Construction order matters. The buffer gets the screen and the screen gets the buffer and this
// window before the link is handed both. The font is chosen before the window is sized, because
// the size in pixels comes from the measured cell.
CTerminalWnd::CTerminalWnd(QWidget* parent)
    : QAbstractScrollArea(parent), m_idle(LoadBitmapResource(IDB_TERMINAL_IDLE))
{
    // With both bars shown at all times, the client area depends on the window's size alone, which
    // is what FitClientTo counts on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing is erased before a paint: the picture covers the whole client area.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // One single-shot timer serves both the identity wait and the keep-alive, so each start
    // replaces the deadline that was running. Qt's default coarse timers may be off by some
    // percent, precise ones keep to the millisecond where the platform can.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CTerminalWnd::OnTimer);
    // actionTriggered arrives when the bar has its new slider position but not yet its new value,
    // so OnScrollAction can still correct the position.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(Qt::Vertical, action); });
    // Letting go of the slider is not reported as an action, so the end of a drag is passed on
    // here as the final thumb position.
    connect(horizontalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] {
        m_screen.HScroll(CTerminalScreen::SB_THUMBPOSITION, horizontalScrollBar()->value());
    });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] {
        m_screen.VScroll(CTerminalScreen::SB_THUMBPOSITION, verticalScrollBar()->value());
    });

    if (!m_buffer.InitBuffer(&m_screen)) {
        // Without its planes the console cannot work, nor the program around it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return;
    }
    m_screen.InitDisp(&m_buffer, this);
    m_link.SetTerminal(&m_buffer, &m_screen);
    m_buffer.Reset();
    m_screen.ResetDisp();
    m_screen.ChangeFont();
    m_screen.ResizePicture(viewport()->size());
    m_screen.ChangeWinSize(m_buffer.Columns(), m_buffer.PageLines());
}

// The link holds pointers to the buffer and the screen, so it is stopped before either gives up
// its resources. StopLink is called here even without an active session, where CloseSession leaves
// it out.
CTerminalWnd::~CTerminalWnd()
{
    CloseSession();
    m_link.StopLink();
    m_screen.ReleaseDisp();
    m_buffer.Release();
}

// Adds the frame on both sides and the two bars to the wanted client area. With a frame of 1 and
// bars 16 pixels thick, a client of 640 x 400 makes a window of 658 x 418.
void CTerminalWnd::FitClientTo(const QSize& client)
{
    const int frame = 2 * frameWidth();
    m_fitSize = QSize(client.width() + frame + verticalScrollBar()->sizeHint().width(),
                      client.height() + frame + horizontalScrollBar()->sizeHint().height());
    // The size policy is fixed, so a layout goes by sizeHint. m_fitSize must be set before this
    // call, or the layout would read the old size and undo the resize.
    updateGeometry();
    resize(m_fitSize);
}

QSize CTerminalWnd::sizeHint() const
{
    return m_fitSize.isValid() ? m_fitSize : QAbstractScrollArea::sizeHint();
}

// History lines have negative numbers, so the walk starts at -PageStart() and runs to the end of
// the page. kept remembers the length just after the last line that has text, and the final cut
// drops the empty lines below it: "a", "", "b", "", "" becomes "a\n\nb", without a closing line
// break.
std::string CTerminalWnd::Text() const
{
    std::string text;
    size_t kept = 0;
    for (int line = -m_buffer.PageStart(); line < m_buffer.PageLines(); ++line) {
        text += m_buffer.LineText(line);
        if (!m_buffer.LineText(line).empty())
            kept = text.size();
        text += '\n';
    }
    text.resize(kept);
    return text;
}

// Without a parent the message is dropped silently, so the console also works as a window of its
// own.
void CTerminalWnd::PostToParent(const char* message, intptr_t wParam, std::any payload)
{
    if (QWidget* parent = parentWidget())
        PostMessage(parent, RegisterWindowMessage(message), wParam, 0, std::move(payload));
}

// A second call during a session returns before it touches anything. The buffer, the view and the
// link's output are emptied before the link starts, so nothing the unit sends can be wiped
// afterwards.
bool CTerminalWnd::OpenSession(const std::string& port)
{
    if (m_sessionActive)
        return false;
    setEnabled(true);
    m_buffer.Reset();
    m_screen.ResetDisp();
    m_link.ResetOutput();
    m_buffer.Clear();
    m_sessionActive = m_link.StartLink(CLinkMessage::PostTo(this), port);
    viewport()->update();
    return m_sessionActive;
}

// The pending flag decides how OnLinkMessage reads an identity: while it is set the identity is
// the awaited answer, otherwise it means a restart. It is therefore set before the hello goes out.
void CTerminalWnd::RequestIdentity()
{
    if (!m_sessionActive)
        return;
    m_timer.start(LINK_IDENTITY_TIMEOUT_MS);
    m_identityPending = true;
    m_link.SendCommand(CMD_HELLO);
}

// The parent is told on every call, with or without a session. Clearing m_sessionActive makes
// paintEvent show the idle picture, and disabling the window keeps keys from reaching the link
// until OpenSession enables it again.
void CTerminalWnd::CloseSession()
{
    PostToParent(APPDLG_DISCONNECT_MSG, 0);
    m_timer.stop();
    if (m_sessionActive)
        m_link.StopLink();
    m_sessionActive = false;
    m_identityPending = false;
    m_keepAliveSent = false;
    m_buffer.Clear();
    setEnabled(false);
    viewport()->update();
}

bool CTerminalWnd::OpenLog(const std::optional<std::string>& path)
{
    return m_buffer.OpenLogFile(path);
}

bool CTerminalWnd::event(QEvent* event)
{
    // Notifications that were on their way when the session ended find no link to drain.
    if (CLinkMessage::Dispatch(event, m_link, m_sessionActive,
                               [this](const LinkNotification& n) { OnLinkMessage(n); }))
        return true;
    return QAbstractScrollArea::event(event);
}

// Any notification counts as a sign of life. The order is hello, identity, run command, then
// keep-alives for as long as the session lasts.
void CTerminalWnd::OnLinkMessage(const LinkNotification& notification)
{
    // Stopped first, then started again on every path but one, the restart, which leaves the next
    // step to the parent.
    m_timer.stop();
    if (m_identityPending) {
        if (notification.code == LINKMSG_IDENTITY) {
            std::any identity;
            // An identity notification without data still connects; the parent then gets an empty
            // payload.
            if (notification.hasIdentity)
                identity = notification.identity;
            PostToParent(APPDLG_CONNECT_MSG, reinterpret_cast<intptr_t>(STATUS_RUNNING), identity);
            m_identityPending = false;
            m_link.SendCommand(CMD_RUN);
            // The first keep-alive goes out together with the run command and is marked as sent,
            // so a unit that stays silent for one interval after its start is already reported as
            // lost.
            m_keepAliveSent = true;
            m_timer.start(LINK_KEEPALIVE_MS);
            m_link.SendCommand(CMD_KEEPALIVE);
        } else {
            // The unit gets 3000 ms after its last sign of life to identify itself.
            m_timer.start(LINK_IDENTITY_TIMEOUT_MS);
        }
        return;
    }
    if (notification.code == LINKMSG_IDENTITY) {
        // A second identity: the unit has restarted. The timer stays stopped.
        PostToParent(APPDLG_TERMINAL_EXIT_MSG, TERMINAL_EXIT_RESTARTED);
        return;
    }
    // Output and keep-alive answers alike push the deadline back, so a unit that keeps talking is
    // never asked for a sign of life.
    m_timer.start(LINK_KEEPALIVE_MS);
    m_keepAliveSent = false;
}

// The flags tell what ran out: the wait for an identity, the answer to a keep-alive, or just a
// quiet interval. A unit that falls silent is thus reported as lost after two intervals, one
// before the keep-alive and one after it.
void CTerminalWnd::OnTimer()
{
    m_timer.stop();
    if (m_identityPending) {
        CloseSession();
        MessageBeep(MB_SIMPLEBEEP);
        AfxMessageBox(this, "TIMEOUT: Cannot communicate with Ostrakine.", "ERROR",
                      MB_ICONERROR | MB_OK);
        return;
    }
    if (m_keepAliveSent) {
        // Only reported: the session stays open and the timer stopped until the parent acts or
        // another notification arrives.
        PostToParent(APPDLG_TERMINAL_EXIT_MSG, TERMINAL_EXIT_LOST);
        return;
    }
    // Half a second of silence: ask the unit for a sign of life.
    m_keepAliveSent = true;
    m_timer.start(LINK_KEEPALIVE_MS);
    m_link.SendCommand(CMD_KEEPALIVE);
}

void CTerminalWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The viewport is opaque to Qt, so this branch has to fill the whole area itself. The picture
    // is centred: a client 640 wide and a picture 200 wide give a left edge of 320 - 100 = 220.
    if (!m_sessionActive) {
        const QRect client = viewport()->rect();
        painter.fillRect(client, Qt::white);
        DrawTransparentBitmap(painter, client.width() / 2 - m_idle.width() / 2,
                              client.height() / 2 - m_idle.height() / 2, m_idle.width(),
                              m_idle.height(), m_idle, 0, 0, TRANSPARENT_COLOR);
        return;
    }
    m_screen.Paint(painter, event->region());
}

void CTerminalWnd::resizeEvent(QResizeEvent* event)
{
    // The picture takes the new size before OnSize, which may change the view and needs the pixels
    // to be there.
    QAbstractScrollArea::resizeEvent(event);
    const QSize client = viewport()->size();
    m_screen.ResizePicture(client);
    OnSize(client.width(), client.height());
}

// A minimised window has no useful size, and a resize during a scroll bar update is not the
// user's. While a fit is pending, the resize answers the screen's own request and goes to
// SetWinPos instead of starting another fit.
void CTerminalWnd::OnSize(int clientWidth, int clientHeight)
{
    if (window()->isMinimized() || m_screen.InScrollBarUpdate())
        return;
    if (m_screen.FitPending()) {
        m_screen.SetWinPos(clientWidth, clientHeight);
        return;
    }
    // Whole cells only: 645 pixels at a cell width of 8 give 80 columns, and the screen then fits
    // the window to them.
    const int columns = clientWidth / m_screen.CellWidth();
    const int lines = clientHeight / m_screen.CellHeight();
    m_buffer.ChangeWinSize(columns, lines);
    m_screen.ChangeWinSize(columns, lines);
}

// Turns Qt's slider actions into the screen's scroll requests. The horizontal names share their
// numbers with the vertical ones, so one table serves both bars; actions without a counterpart are
// ignored.
void CTerminalWnd::OnScrollAction(Qt::Orientation orientation, int action)
{
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = CTerminalScreen::SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = CTerminalScreen::SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = CTerminalScreen::SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = CTerminalScreen::SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = CTerminalScreen::SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = CTerminalScreen::SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        request = CTerminalScreen::SB_THUMBTRACK;
        break;
    default:
        return;
    }
    // The vertical bar counts from the oldest history line while the view origin counts from the
    // page start, hence the sum when the bar is set: a page start of 100 and an origin of -20 put
    // the slider at 80. Qt takes that position as the bar's value once this handler returns.
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (orientation == Qt::Horizontal)
        m_screen.HScroll(request, bar->sliderPosition());
    else
        m_screen.VScroll(request, bar->sliderPosition());
    // The bar shows where the view went, whatever step the bar itself would have taken.
    bar->setSliderPosition(orientation == Qt::Horizontal
                               ? m_buffer.ViewOriginX()
                               : m_buffer.PageStart() + m_buffer.ViewOriginY());
}

void CTerminalWnd::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The flag comes first, because the caret counts as visible only while the window has the
    // focus.
    m_screen.SetFocusFlag(true);
    m_screen.CaretOn();
}

void CTerminalWnd::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_screen.SetFocusFlag(false);
    m_screen.DestroyCaret();
}

void CTerminalWnd::OnKeyDown(int key)
{
    uint8_t code = 0;
    switch (key) {
    case Qt::Key_End:
        code = KEY_END;
        break;
    case Qt::Key_Home:
        code = KEY_HOME;
        break;
    case Qt::Key_Left:
        code = KEY_LEFT;
        break;
    case Qt::Key_Right:
        code = KEY_RIGHT;
        break;
    case Qt::Key_Delete:
        code = KEY_DELETE;
        break;
    default:
        return;
    }
    // Once, whatever the repeat count.
    m_link.SendConsoleInput(code);
}

void CTerminalWnd::OnChar(uint8_t c, int repeat)
{
    // Each repetition is its own message; nothing is echoed here, the unit echoes.
    for (int i = 0; i < repeat; ++i)
        m_link.SendConsoleInput(c);
}

// Keys with a fixed code are handled by key and return, so their text is not sent a second time.
// Everything else goes by the text it produces.
void CTerminalWnd::keyPressEvent(QKeyEvent* event)
{
    // The console wants every key; the dialog's accelerators were matched before this.
    event->accept();
    // Qt can fold several auto-repeats into one event; the count is kept to at least one so that
    // no key press is lost.
    const int repeat = std::max(1, event->count());
    switch (event->key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
        OnKeyDown(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnChar(13, repeat);
        return;
    case Qt::Key_Backspace:
        OnChar(8, repeat);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        OnChar(9, repeat);
        return;
    case Qt::Key_Escape:
        OnChar(27, repeat);
        return;
    // The bytes are Latin-1: U+00E9 goes out as 0xE9, while U+20AC is left out.
    default:
        break;
    }
    // Characters go out as single bytes; one that has no byte of its own is not sent.
    for (const QChar ch : event->text())
        if (ch.unicode() < 256)
            OnChar(uint8_t(ch.unicode()), repeat);
}
