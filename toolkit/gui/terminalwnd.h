// The console of a debug session inside the main dialog: starts the downloaded application, shows
// its console output, sends what the user types, keeps the unit alive and reports a restart or a
// lost unit.
#pragma once

#include "linkprotocol.h"
#include "terminalbuffer.h"
#include "terminallink.h"
#include "terminalscreen.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <any>
#include <cstdint>
#include <optional>
#include <string>

class CTerminalWnd : public QAbstractScrollArea
{
    Q_OBJECT
  public:
    // What the window asks of the dialog manager: arrows, tab, every key and every character.
    static constexpr int DLG_CODE = 0x87;

    explicit CTerminalWnd(QWidget* parent = nullptr);
    ~CTerminalWnd() override;

    // Starts the link on the port; false while a session is active or when the port cannot open.
    bool OpenSession(const std::string& port);
    // Sends the hello and waits for the unit's identity.
    void RequestIdentity();
    // Ends the session; harmless without one.
    void CloseSession();
    // Opens the console log (replacing an open one) or, with nothing, closes it.
    bool OpenLog(const std::optional<std::string>& path);

    bool IsSessionActive() const { return m_sessionActive; }
    bool IsIdentityPending() const { return m_identityPending; }
    bool IsKeepAliveSent() const { return m_keepAliveSent; }
    int OnGetDlgCode() const { return DLG_CODE; }
    // The console's text, history included, one line per line without trailing blanks.
    std::string Text() const;

    CTerminalBuffer& Buffer() { return m_buffer; }
    CTerminalScreen& Screen() { return m_screen; }
    CTerminalLink& Link() { return m_link; }

    // Sizes the window so that its client area is exactly that many pixels.
    void FitClientTo(const QSize& client);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    // The view moves only through the screen; the bars' own scrolling is not wanted.
    void scrollContentsBy(int, int) override {}

  private:
    void OnLinkMessage(const LinkNotification& notification);
    void OnTimer();
    void OnSize(int clientWidth, int clientHeight);
    void OnScrollAction(Qt::Orientation orientation, int action);
    void OnKeyDown(int key);
    void OnChar(uint8_t c, int repeat);
    void PostToParent(const char* message, intptr_t wParam, std::any payload = {});

    CTerminalBuffer m_buffer;
    CTerminalScreen m_screen;
    CTerminalLink m_link;
    QImage m_idle;
    bool m_sessionActive = false;
    bool m_identityPending = false;
    bool m_keepAliveSent = false;
    QTimer m_timer;
    QSize m_fitSize;
};
