// The flash programming dialog.
#include "flashprogramdlg.h"

#include "controlid.h"
#include "flashconfirmdlg.h"
#include "linkmessage.h"
#include "promptservice.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
    CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
    m_link.StopLink();
    delete m_confirm;
}

int CFlashProgramDlg::exec()
{
    const bool started = m_link.StartLink(CLinkMessage::PostTo(this), m_port);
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
        // No keep-alive and no time-out while the refusal goes out: the session is over.
        m_timer.stop();
        m_link.SetReportSent(true);
        m_link.SendAbort();
        FlushSends();
        m_ended = true;
        CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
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
    // milliseconds, and a unit that does not is not waited for long. The windows keep painting
    // meanwhile: the wait is a local event loop, ended by the link's reports once everything is
    // written, else by the deadline. The user's input waits for its end, so that nothing starts
    // another session while this one closes.
    if (!m_link.IsOpen() || m_link.SendQueueEmpty())
        return;
    QEventLoop loop;
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(LINK_KEEPALIVE_MS);
    m_flushLoop = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_flushLoop = nullptr;
}

void CFlashProgramDlg::StartTimer(int ms)
{
    m_timer.start(ms);
}

void CFlashProgramDlg::Finish(int result)
{
    m_ended = true;
    m_timer.stop();
    if (m_confirm && m_confirm->isVisible())
        m_confirm->done(Rejected);
    CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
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
    if (m_flushLoop) {
        // While the refusal goes out, the unit's packets are only drained (their acknowledgements
        // let it go); what they report no longer matters.
        if (!CLinkMessage::Dispatch(event, m_link, true, nullptr))
            return QDialog::event(event);
        if (!m_link.IsOpen() || m_link.SendQueueEmpty())
            m_flushLoop->quit();
        return true;
    }
    if (CLinkMessage::Dispatch(event, m_link, !m_ended,
                               [this](const LinkNotification& n) { OnLinkMessage(n); }))
        return true;
    return QDialog::event(event);
}

void CFlashProgramDlg::OnLinkMessage(const LinkNotification& notification)
{
    m_timer.stop();
    const int code = notification.code;
    if (m_waitingForIdentity) {
        if (code == LINKMSG_IDENTITY) {
            CLinkMessage::PostToParent(this, APPDLG_CONNECT_MSG,
                                       reinterpret_cast<intptr_t>(STATUS_PROGRAMMING),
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
        // Here a cancel always shows its message: the user cannot cancel programming.
        Finish(Rejected);
        const CLinkMessage::ResultText message = CLinkMessage::TextOfResult(notification.value);
        MessageBeep(MB_ICONWARNING);
        AfxMessageBox(parentWidget(), message.text, message.caption, MB_ICONWARNING | MB_OK);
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
        CLinkMessage::PostToParent(this, APPDLG_CONNECT_MSG,
                                   reinterpret_cast<intptr_t>(STATUS_PROGRAMMING), &notification);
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
