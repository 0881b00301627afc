// The link's notifications as window messages.
#include "linkmessage.h"

#include "windowmessage.h"

#include <QWidget>
#include <any>

// Carries link notifications from the thread that reports them to the thread of the window that
// handles them. PostTo packs each whole notification into a posted message. Dispatch recognises
// that message by its registered type, unpacks the payload, and either drains the link or calls
// the handler.
QEvent::Type CLinkMessage::Type()
{
    static const QEvent::Type type = RegisterWindowMessage(LINK_DEFAULT_COM_MSG);
    return type;
}

CSerialParser::Owner CLinkMessage::PostTo(QObject* window)
{
    // Called on the listener thread too: it only hands the notification over. The link stops
    // (and its listener ends) before the window goes.
    return [window](const LinkNotification& notification) {
        PostMessage(window, Type(), notification.code, notification.value, notification);
    };
}

bool CLinkMessage::Dispatch(QEvent* event, CSerialParser& link, bool active,
                            const std::function<void(const LinkNotification&)>& handler)
{
    // The type check must come before the cast: only messages posted under this registered type
    // are taken to be a CWindowMessage.
    if (event->type() != Type())
        return false;
    const auto* message = static_cast<CWindowMessage*>(event);
    const auto* notification = std::any_cast<LinkNotification>(&message->Payload());
    // True means the event was a link message, even when it is dropped here, so the caller need
    // not handle it further.
    if (!notification || !active)
        return true;
    if (notification->code == LINKMSG_RECEIVED)
        link.DispatchReceived();
    else if (handler)
        handler(*notification);
    return true;
}

void CLinkMessage::PostToParent(QWidget* window, const char* message, intptr_t wParam,
                                const LinkNotification* identity)
{
    QWidget* parent = window->parentWidget();
    if (!parent)
        return;
    // The payload stays empty unless the notification carries an identity, so a receiver has to
    // check before it casts.
    std::any payload;
    if (identity && identity->hasIdentity)
        payload = identity->identity;
    PostMessage(parent, RegisterWindowMessage(message), wParam, 0, std::move(payload));
}

CLinkMessage::ResultText CLinkMessage::TextOfResult(int result)
{
    switch (result) {
    case RESULT_BAD_DATA:
        return {"Ostrakine has received bad data.", "ERROR: bad data"};
    case RESULT_CANCELED:
        return {"User has canceled downloading.", "ERROR: canceled"};
    case RESULT_BAD_MODEL:
        return {"This application can't run in this Ostrakine model.", "ERROR: bad model"};
    default:
        return {"Something was wrong!", "ERROR: unknown"};
    }
}
