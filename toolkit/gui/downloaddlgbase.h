// The dialog that downloads an image to the unit through a download link and shows the blocks as
// they go: the base of the debug and flash download dialogs.
#pragma once

#include "linkprotocol.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

class CColorLabel;
class CDownloadLink;
class QLabel;
class QProgressBar;
class QPushButton;
struct CAppImage;

class CDownloadDlgBase : public QDialog
{
    Q_OBJECT
  public:
    enum { IDC_PROGRESS = 1009, IDC_PATH = 1010, IDC_BLOCKS = 1011 };
    static constexpr int WATCHDOG_MS = LINK_IDENTITY_TIMEOUT_MS;

    // Opens the port and starts the download; without a port it reports so and gives Rejected
    // before the dialog shows.
    int exec() override;

    bool UserCanceled() const { return m_userCancel; }
    int BlockCount() const { return m_blockCount; }
    CDownloadLink& Link() { return m_link; }

  public Q_SLOTS:
    // Cancel, Esc and closing the window: the link aborts at its next step; the dialog stays until
    // the unit answers or the watchdog ends it.
    void reject() override;
    void accept() override {}

  protected:
    // blockCode and endCode: the notifications that count a block and end the download.
    CDownloadDlgBase(int templateId, const char* caption, std::unique_ptr<CDownloadLink> link,
                     const std::string& appPath, const std::string& port, const CAppImage& image,
                     int blockCode, int endCode, QWidget* parent);
    ~CDownloadDlgBase() override;

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // A notification of the link other than LINKMSG_RECEIVED, while the dialog runs.
    void OnLinkMessage(const LinkNotification& notification);
    void OnWatchdog();
    // Ends the dialog once; later notifications and the watchdog are ignored.
    void End(int result);

    std::unique_ptr<CDownloadLink> m_owned;
    CDownloadLink& m_link;
    std::string m_appPath;
    std::string m_port;
    const CAppImage& m_image;
    const int m_blockCode;
    const int m_endCode;
    int m_blockCount = 0;
    int m_position = 0;
    bool m_userCancel = false;
    bool m_ended = false;
    QTimer m_watchdog;
    QProgressBar* m_progress = nullptr;
    CColorLabel* m_pathLabel = nullptr;
    QLabel* m_blocks = nullptr;
    QPushButton* m_cancel = nullptr;
};
