// The download dialog shared by the debug and flash flows.
#include "downloaddlgbase.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "downloadlink.h"
#include "linkmessage.h"
#include "promptservice.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

// Runs one download as a modal dialog driven by the link's notifications. exec opens the port,
// starts the watchdog and the download, then enters the modal loop; event passes what the link
// posts to OnLinkMessage, which advances the progress or finishes. Cancelling only asks the link
// to stop, so the dialog closes later, through a result, the end code or the watchdog. Those three
// endings stop the link and then call End, whose m_ended flag keeps late events from finishing the
// dialog again.
CDownloadDlgBase::CDownloadDlgBase(int templateId, const char* caption,
                                   std::unique_ptr<CDownloadLink> link, const std::string& appPath,
                                   const std::string& port, const CAppImage& image, int blockCode,
                                   int endCode, QWidget* parent)
    : QDialog(parent), m_owned(std::move(link)), m_link(*m_owned), m_appPath(appPath), m_port(port),
      m_image(image), m_blockCode(blockCode), m_endCode(endCode)
{
    SetControlId(this, templateId);
    setWindowTitle(caption);

    m_pathLabel = new CColorLabel(this);
    SetControlId(m_pathLabel, IDC_PATH);
    m_pathLabel->SetDrawFrame(false);
    m_pathLabel->SetFormat(Qt::AlignHCenter);
    m_pathLabel->setMinimumWidth(360);
    m_pathLabel->setText(QString::fromStdString(m_appPath));

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, IDC_PROGRESS);
    m_progress->setTextVisible(false);
    // An empty range makes the bar show a busy indicator until exec knows the number of blocks.
    m_progress->setRange(0, 0);

    m_blocks = new QLabel("Resetting device...", this);
    SetControlId(m_blocks, IDC_BLOCKS);

    m_cancel = new QPushButton("Cancel", this);
    SetControlId(m_cancel, IDCANCEL);
    connect(m_cancel, &QPushButton::clicked, this, &CDownloadDlgBase::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_blocks, 1);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_pathLabel);
    layout->addWidget(m_progress);
    layout->addLayout(bottom);
    setLayout(layout);

    // The unit's time-outs are exact; a coarse timer may fire up to 5 % early.
    m_watchdog.setTimerType(Qt::PreciseTimer);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &CDownloadDlgBase::OnWatchdog);
}

CDownloadDlgBase::~CDownloadDlgBase()
{
    // Also covers the paths that never reached End, such as a port that did not open; after a
    // normal end the parent is sent this message a second time.
    CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
    m_watchdog.stop();
    // Done in the body, while m_owned still holds the link; members are destroyed only afterwards.
    m_link.StopLink();
}

int CDownloadDlgBase::exec()
{
    const bool started = m_link.StartLink(CLinkMessage::PostTo(this), m_port);
    if (!started) {
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(parentWidget(), "Cannot connect with Ostrakine.", "ERROR: port unavailable",
                      MB_ICONERROR | MB_OK);
        // The modal loop never ran, so done was not called; this makes result() agree with the
        // returned value.
        setResult(Rejected);
        return Rejected;
    }
    m_pathLabel->setText(QString::fromStdString(m_appPath));
    m_pathLabel->setToolTip(QString::fromStdString(m_appPath));
    // Armed before the download starts, so a unit that never answers still ends the dialog.
    m_watchdog.start(WATCHDOG_MS);
    m_blockCount = m_link.StartDownload(m_image);
    m_progress->setRange(0, m_blockCount);
    m_progress->setValue(0);
    return QDialog::exec();
}

void CDownloadDlgBase::End(int result)
{
    // Set before done, because the callers open a message box after End and its event loop can
    // still deliver notifications.
    m_ended = true;
    m_watchdog.stop();
    done(result);
}

void CDownloadDlgBase::reject()
{
    if (m_ended)
        return;
    // Remembered so that the RESULT_CANCELED that may follow closes the dialog without a message.
    m_userCancel = true;
    m_link.Cancel();
}

void CDownloadDlgBase::closeEvent(QCloseEvent* event)
{
    // An accepted close would hide the window while the link is still aborting.
    event->ignore();
    reject();
}

bool CDownloadDlgBase::event(QEvent* event)
{
    if (CLinkMessage::Dispatch(event, m_link, !m_ended,
                               [this](const LinkNotification& n) { OnLinkMessage(n); }))
        return true;
    return QDialog::event(event);
}

void CDownloadDlgBase::OnLinkMessage(const LinkNotification& notification)
{
    // Each notification stops the watchdog; the branches that end the dialog return early and
    // leave it stopped, the others reach the restart at the bottom.
    m_watchdog.stop();
    const int code = notification.code;
    if (code == LINKMSG_RESULT) {
        CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
        m_link.StopLink();
        // Comes before the message box, which therefore takes the parent as its owner: this dialog
        // is already hidden.
        End(Rejected);
        // The user asked for it: no message.
        if (notification.value == RESULT_CANCELED && m_userCancel)
            return;
        const CLinkMessage::ResultText message = CLinkMessage::TextOfResult(notification.value);
        MessageBeep(MB_ICONWARNING);
        AfxMessageBox(parentWidget(), message.text, message.caption, MB_ICONWARNING | MB_OK);
        return;
    }
    if (code == m_endCode) {
        CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
        m_link.StopLink();
        End(Accepted);
        return;
    }
    if (code == LINKMSG_IDENTITY) {
        CLinkMessage::PostToParent(this, APPDLG_CONNECT_MSG,
                                   reinterpret_cast<intptr_t>(STATUS_DOWNLOADING), &notification);
    } else if (code == LINKMSG_ABORT) {
        // m_userCancel stays as it is, so a cancelled result that the user did not ask for still
        // shows its message.
        m_link.Cancel();
    } else if (code == m_blockCode) {
        // Incremented before use: the third block of 40 sets the bar to 3 and the text to "0003 of
        // 0040".
        m_progress->setValue(++m_position);
        char text[32];
        std::snprintf(text, sizeof text, "%04d of %04d", m_position, m_blockCount);
        m_blocks->setText(text);
    }
    // Reached for unlisted codes too, so the time-out measures silence since the last notification
    // and not the length of the download.
    m_watchdog.start(WATCHDOG_MS);
}

void CDownloadDlgBase::OnWatchdog()
{
    if (m_ended)
        return;
    CLinkMessage::PostToParent(this, APPDLG_DISCONNECT_MSG, 0);
    m_link.StopLink();
    End(Rejected);
    MessageBeep(MB_ICONERROR);
    AfxMessageBox(parentWidget(), "Cannot communicate with Ostrakine.", "ERROR: timeout",
                  MB_ICONERROR | MB_OK);
}
