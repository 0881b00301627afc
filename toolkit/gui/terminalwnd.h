// The console of a debug session inside the main dialog: starts the downloaded application, relays
// console characters both ways, keeps the unit alive and reports a restart or a lost unit.
// This console keeps a plain 80-column text history; the full terminal screen and its buffer
// replace its drawing later without changing what the main dialog calls.
#pragma once

#include "serialparser.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class CTerminalWnd : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int COLUMNS = 80;
    static constexpr int LINES = 24;
    static constexpr int HISTORY_LINES = 200;

    explicit CTerminalWnd(QWidget* parent = nullptr);
    ~CTerminalWnd() override;

    // Starts the link on the port; false while a session is active or when the port cannot open.
    bool OpenSession(const std::string& port);
    // Sends the hello and waits for the unit's identity.
    void RequestIdentity();
    void CloseSession();
    // Opens the console log (replacing an open one) or, with nothing, closes it.
    bool OpenLog(const std::optional<std::string>& path);

    bool IsSessionActive() const { return m_sessionActive; }
    // The console's text, one string per line (for tests and the screenshot).
    std::string Text() const;
    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

  private:
    class CTerminalLink;

    void OnLinkMessage(const LinkNotification& notification);
    void OnTimer();
    void ShowConsoleText(const uint8_t* text, size_t length);
    void PutChar(char c);
    void LineFeed();
    void Log(char c);
    void SendInput(char c);
    void ClearBuffer();

    std::unique_ptr<CTerminalLink> m_link;
    QImage m_idle;
    bool m_sessionActive = false;
    bool m_identityPending = false;
    bool m_keepAliveSent = false;
    QTimer m_timer;
    std::deque<std::string> m_lines;
    size_t m_column = 0;
    bool m_wrapPending = false;
    std::FILE* m_log = nullptr;
};
