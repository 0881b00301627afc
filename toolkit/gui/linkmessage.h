// The link's notifications as window messages: posted to the owner window from any thread, then
// unwrapped and drained on the window's own thread. The download, programming and console windows
// all receive them this way.
#pragma once

#include "serialparser.h"

#include <QEvent>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

class CLinkMessage
{
  public:
    // The registered "CSerialParser_DefaultComMsg".
    static QEvent::Type Type();
    // The owner function that a window gives StartLink: each notification is posted to window.
    static CSerialParser::Owner PostTo(QObject* window);
    // False when event is no link message. Otherwise, while active: LINKMSG_RECEIVED drains the
    // link, every other notification goes to handler; once inactive, notifications still on their
    // way are dropped.
    static bool Dispatch(QEvent* event, CSerialParser& link, bool active,
                         const std::function<void(const LinkNotification&)>& handler);
    // Posts one of the main dialog's messages to window's parent, with the identity when the
    // notification carries one.
    static void PostToParent(QWidget* window, const char* message, intptr_t wParam,
                             const LinkNotification* identity = nullptr);

    // The message box of a failing result of a download or programming step.
    struct ResultText {
        const char* text;
        const char* caption;
    };
    static ResultText TextOfResult(int result);
};
