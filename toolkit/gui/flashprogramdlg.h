// The dialog that has the unit burn the downloaded application into its flash memory: it asks the
// user first, keeps the unit alive while it works and shows its progress.
#pragma once

#include "flashprogramlink.h"

#include <QDialog>
#include <QTimer>
#include <string>

class CFlashConfirmDlg;
class QEventLoop;
class QProgressBar;

class CFlashProgramDlg : public QDialog
{
    Q_OBJECT
  public:
    enum { IDD = 139, IDC_PROGRESS = 1009 };

    explicit CFlashProgramDlg(const std::string& port, QWidget* parent = nullptr);
    ~CFlashProgramDlg() override;

    // Opens the port, says hello and asks the user; then runs until the unit is done or fails.
    // Without a port, or when the user declines, it gives Rejected without showing.
    int exec() override;

    CFlashProgramLink& Link() { return m_link; }
    // The confirmation while it is shown, else nullptr.
    CFlashConfirmDlg* Confirmation() const { return m_confirm; }

  public Q_SLOTS:
    // Enter and Esc do nothing: programming must not be left half done.
    void accept() override {}
    void reject() override {}

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // A notification of the link other than LINKMSG_RECEIVED, while the dialog runs.
    void OnLinkMessage(const LinkNotification& notification);
    void OnTimer();
    void StartTimer(int ms);
    // The failures and the success: the confirmation goes first, then the link, then the dialog.
    void Finish(int result);
    // Gives a refusal the chance to reach the unit before the link closes.
    void FlushSends();

    CFlashProgramLink m_link;
    std::string m_port;
    bool m_waitingForIdentity = false;
    bool m_keepAliveUnanswered = false;
    bool m_ended = false;
    QTimer m_timer;
    QProgressBar* m_progress = nullptr;
    CFlashConfirmDlg* m_confirm = nullptr;
    // The local loop of FlushSends while it waits, else nullptr.
    QEventLoop* m_flushLoop = nullptr;
};
