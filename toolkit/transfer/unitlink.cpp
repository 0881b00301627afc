// The replies of the unit, decoded for every conversation.
#include "unitlink.h"

// Sorts one reply by its first byte and passes it to a hook. Emptiness is tested before that byte
// is read, and an identity that cannot be decoded still reaches OnIdentity, with hasIdentity
// false.
void CUnitLink::OnMessage(const uint8_t* message, size_t length)
{
    if (length == 0 || length < RequiredReplyLength(message[0])) {
        OnShortReply();
        return;
    }
    switch (message[0]) {
    case RPL_RESULT:
        OnResult(message[1]);
        break;
    case RPL_IDENTITY: {
        LinkNotification notification;
        notification.code = LINKMSG_IDENTITY;
        notification.hasIdentity =
            LinkIdentity::FromMessage(message, length, &notification.identity);
        OnIdentity(notification);
        break;
    }
    default:
        OnOtherReply(message, length);
        break;
    }
}
