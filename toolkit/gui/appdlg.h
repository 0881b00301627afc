// The toolkit's main dialog: the Debug, Flash, MIDI, Exit and About buttons, the console of a debug
// session and the status line that shows the unit's connection.
#pragma once

#include "linkprotocol.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <optional>
#include <string>

class CAnimatedStatic;
class CBitmapStatic;
class CColorLabel;
class CHoverButton;
class CTerminalWnd;
class QLabel;

class CAppDlg : public QDialog
{
    Q_OBJECT
  public:
    enum {
        IDD = 102,
        IDC_CONSOLE = 1003,
        IDC_DEBUG = 1011,
        IDC_FLASH = 1012,
        IDC_EXIT = 1013,
        IDC_MIDI = 1014,
        IDC_ABOUT = 1015,
        IDC_STATE = 1022,
        IDC_APPLICATION = 1023,
        IDC_CONNECTION = 1024,
        IDC_TITLE = 1028,
        IDC_IDENTITY = 1031,
        IDC_INDICATOR = 1038,
        IDM_ABOUTBOX = 16,
    };
    static constexpr int INDICATOR_TIMER_MS = 125;
    static constexpr int INDICATOR_FRAMES = 18;

    explicit CAppDlg(QWidget* parent = nullptr);
    ~CAppDlg() override;

    // The button handlers, also reached by the accelerators.
    void OnDebug();
    void OnFlash();
    void OnMidi();
    void OnExit();
    void OnAbout();
    // The About command of the dialog's menu (also during a session).
    void OnSysAbout();

    bool CanExit();
    bool IsSessionRunning() const { return m_session; }
    CTerminalWnd* Console() const { return m_console; }
    bool IndicatorRunning() const { return m_indicatorTimer.isActive(); }
    int IndicatorFrame() const { return m_frame; }
    // Tooltip text of a control, as the tooltip request answers it.
    QString ToolTipFor(QWidget* control) const;
    // The context menu of the dialog, which carries the About command.
    void ShowContextMenu(const QPoint& globalPos);

    // The two formats of the status line for an identity.
    static std::string ConnectionText(const LinkIdentity& identity);
    static std::string IdentityText(const LinkIdentity& identity);

  public Q_SLOTS:
    void accept() override;
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnInitDialog();
    void EnableButtons(bool enable);
    void SetDebugSession(const std::optional<std::string>& port);
    void OnConnect(const std::string& status, const std::optional<LinkIdentity>& identity);
    void OnDisconnect();
    void OnTerminalExit(int reason);
    void OnIndicatorTimer();
    QPixmap ButtonImage(int index) const;

    CHoverButton* m_debug = nullptr;
    CHoverButton* m_flash = nullptr;
    CHoverButton* m_midi = nullptr;
    CHoverButton* m_exit = nullptr;
    CHoverButton* m_about = nullptr;
    CAnimatedStatic* m_indicator = nullptr;
    QLabel* m_connection = nullptr;
    QLabel* m_identity = nullptr;
    QLabel* m_state = nullptr;
    CColorLabel* m_application = nullptr;
    CBitmapStatic* m_title = nullptr;
    CTerminalWnd* m_console = nullptr;
    QImage m_buttonImages;

    std::string m_appPath;
    std::string m_logPath;
    bool m_session = false;
    int m_frame = 0;
    QTimer m_indicatorTimer;
};
