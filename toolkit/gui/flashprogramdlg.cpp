// The flash programming dialog.
#include "flashprogramdlg.h"

#include "controlid.h"
#include "flashconfirmdlg.h"
#include "promptservice.h"
#include "windowmessage.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace
{

QEvent::Type LinkMessageType()
{
    static const QEvent::Type type = RegisterWindowMessage(LINK_DEFAULT_COM_MSG);
    return type;
}

} // namespace

CFlashProgramDlg::CFlashProgramDlg(const std::string& port, QWidget* parent)
    : QDialog(parent), m_port(port)
{
    SetControlId(this, IDD);
    setWindowTitle("FLASH programming");

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, IDC_PROGRESS);
    m_progress->setTextVisible(false);
    m_progress->setMinimumWidth(320);
    auto* burning = new QLabel("Burning FLASH memory...", this);
    auto* warning = new QLabel("DO NOT POWER OFF OSTRAKINE NOW!!!", this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);

    auto* layout = new QVBoxLayout;
    layout->addWidget(burning);
    layout->addWidget(m_progress);
    layout->addWidget(warning, 0, Qt::AlignHCenter);
    setLayout(layout);

    // The unit's time-outs are exact; a coarse timer may fire up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CFlashProgramDlg::OnTimer);
}

CFlashProgramDlg::~CFlashProgramDlg()
{
    m_timer.stop();
    PostToParent(APPDLG_DISCONNECT_MSG, 0, nullptr);
    m_link.StopLink();
    delete m_confirm;
}

int CFlashProgramDlg::exec()
{
    const bool started = m_link.StartLink(
        [this](const LinkNotification& notification) {
            PostMessage(this, LinkMessageType(), notification.code, notification.value,
                        notification);
        },
        m_port);
    if (!started) {
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(parentWidget(), "Cannot connect with Ostrakine.", "ERROR: port unavailable",
                      MB_ICONERROR | MB_OK);
        setResult(Rejected);
        return Rejected;
    }
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    if (!m_confirm)
        m_confirm = new CFlashConfirmDlg(parentWidget());
    m_waitingForIdentity = true;
    StartTimer(LINK_IDENTITY_TIMEOUT_MS);
    m_link.SendHello();

    // The link's reports keep arriving while the user thinks: a silent unit ends the programming
    // (and closes the question) before the user has answered.
    MessageBeep(MB_ICONQUESTION);
    const int answer = m_confirm->exec();
    delete m_confirm;
    m_confirm = nullptr;
    if (m_ended)
        return result();
    if (answer != Accepted) {
        m_link.SendAbort();
        FlushSends();
        m_ended = true;
        m_timer.stop();
        PostToParent(APPDLG_DISCONNECT_MSG, 0, nullptr);
        m_link.StopLink();
        setResult(Rejected);
        return Rejected;
    }
    StartTimer(LINK_IDENTITY_TIMEOUT_MS);
    m_link.SendProgram();
    return QDialog::exec();
}

void CFlashProgramDlg::FlushSends()
{
    // The abort waits for the acknowledgement of the packet before it; the unit gives that in
    // milliseconds, and a unit that does not is not waited for long.
    QElapsedTimer clock;
    clock.start();
    while (m_link.IsOpen() && !m_link.SendQueueEmpty() && clock.elapsed() < LINK_KEEPALIVE_MS) {
        m_link.DispatchReceived();
        QThread::msleep(2);
    }
}

void CFlashProgramDlg::StartTimer(int ms)
{
    m_timer.start(ms);
}

void CFlashProgramDlg::PostToParent(const char* message, intptr_t wParam,
                                    const LinkNotification* identity)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    std::any payload;
    if (identity && identity->hasIdentity)
        payload = identity->identity;
    PostMessage(parent, RegisterWindowMessage(message), wParam, 0, std::move(payload));
}

void CFlashProgramDlg::Finish(int result)
{
    m_ended = true;
    m_timer.stop();
    if (m_confirm && m_confirm->isVisible())
        m_confirm->done(Rejected);
    PostToParent(APPDLG_DISCONNECT_MSG, 0, nullptr);
    m_link.StopLink();
    // Before the modal loop runs (the question is still up) only the result is kept; exec then
    // returns it without showing the dialog.
    if (isVisible())
        done(result);
    else
        setResult(result);
}

void CFlashProgramDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

bool CFlashProgramDlg::event(QEvent* event)
{
    if (event->type() == LinkMessageType()) {
        const auto* message = static_cast<CWindowMessage*>(event);
        if (const auto* notification = std::any_cast<LinkNotification>(&message->Payload()))
            OnLinkMessage(*notification);
        return true;
    }
    return QDialog::event(event);
}

void CFlashProgramDlg::OnLinkMessage(const LinkNotification& notification)
{
    if (m_ended)
        return;
    if (notification.code == LINKMSG_RECEIVED) {
        m_link.DispatchReceived();
        return;
    }
    m_timer.stop();
    const int code = notification.code;
    if (m_waitingForIdentity) {
        if (code == LINKMSG_IDENTITY) {
            PostToParent(APPDLG_CONNECT_MSG, reinterpret_cast<intptr_t>(STATUS_PROGRAMMING),
                         &notification);
            m_waitingForIdentity = false;
            m_link.SendKeepAlive();
            StartTimer(LINK_KEEPALIVE_MS);
            m_keepAliveUnanswered = true;
        } else {
            StartTimer(LINK_IDENTITY_TIMEOUT_MS);
        }
        return;
    }
    switch (code) {
    case LINKMSG_RESULT: {
        Finish(Rejected);
        const char* text = "Something was wrong!";
        const char* caption = "ERROR: unknown";
        switch (notification.value) {
        case RESULT_BAD_DATA:
            text = "Ostrakine has received bad data.";
            caption = "ERROR: bad data";
            break;
        case RESULT_CANCELED:
            text = "User has canceled downloading.";
            caption = "ERROR: canceled";
            break;
        case RESULT_BAD_MODEL:
            text = "This application can't run in this Ostrakine model.";
            caption = "ERROR: bad model";
            break;
        default:
            break;
        }
        MessageBeep(MB_ICONWARNING);
        AfxMessageBox(parentWidget(), text, caption, MB_ICONWARNING | MB_OK);
        return;
    }
    case RPL_FLASH_DONE:
        Finish(Accepted);
        MessageBeep(MB_ICONWARNING);
        AfxMessageBox(parentWidget(), "OK. FLASH memory has been succesfully burned.",
                      "Flash Programming", MB_ICONWARNING | MB_OK);
        return;
    case LINKMSG_ALIVE:
        // The unit answered: the next keep-alive goes out after half a second of silence.
        StartTimer(LINK_KEEPALIVE_MS);
        m_keepAliveUnanswered = false;
        return;
    case LINKMSG_IDENTITY:
        PostToParent(APPDLG_CONNECT_MSG, reinterpret_cast<intptr_t>(STATUS_PROGRAMMING),
                     &notification);
        break;
    case LINKMSG_ABORT:
        m_link.SendAbort();
        break;
    case RPL_FLASH_SECTORS:
        m_progress->setRange(0, notification.value);
        break;
    case RPL_FLASH_STEP:
        m_progress->setValue(m_progress->value() + 1);
        break;
    default:
        break;
    }
    // Programming a sector takes the unit a while: a progress report allows ten seconds of silence.
    StartTimer(LINK_PROGRESS_TIMEOUT_MS);
}

void CFlashProgramDlg::OnTimer()
{
    if (m_ended)
        return;
    if (m_waitingForIdentity) {
        Finish(Rejected);
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(parentWidget(), "Cannot communicate with Ostrakine.", "ERROR: timeout",
                      MB_ICONERROR | MB_OK);
        return;
    }
    if (m_keepAliveUnanswered) {
        Finish(Rejected);
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(parentWidget(), "TIMEOUT: Communication lost with Ostrakine.",
                      "ERROR: timeout", MB_ICONERROR | MB_OK);
        return;
    }
    m_link.SendKeepAlive();
    StartTimer(LINK_KEEPALIVE_MS);
    m_keepAliveUnanswered = true;
}
