// The flash programming conversation with the unit.
#include "flashprogramlink.h"

CFlashProgramLink::~CFlashProgramLink()
{
    StopLink();
}

void CFlashProgramLink::SendHello()
{
    m_lastCommand = CMD_HELLO;
    Send(&m_lastCommand, 1);
}

void CFlashProgramLink::SendProgram()
{
    m_lastCommand = CMD_FLASH_PROGRAM;
    Send(&m_lastCommand, 1);
}

void CFlashProgramLink::SendAbort()
{
    static const uint8_t abort = CMD_ABORT;
    Send(&abort, 1);
}

void CFlashProgramLink::SendKeepAlive()
{
    static const uint8_t keepAlive = CMD_KEEPALIVE;
    Send(&keepAlive, 1);
}

void CFlashProgramLink::OnMessage(const uint8_t* message, size_t length)
{
    if (length == 0 || length < RequiredReplyLength(message[0])) {
        // Too short for its code: only a sign of life.
        Notify(LINKMSG_ALIVE, 0);
        return;
    }
    switch (message[0]) {
    case RPL_RESULT:
        if (message[1] == RESULT_OK)
            Notify(m_lastCommand, 0);
        else
            Notify(LINKMSG_RESULT, message[1]);
        break;
    case RPL_IDENTITY: {
        LinkNotification notification;
        notification.code = LINKMSG_IDENTITY;
        notification.hasIdentity =
            LinkIdentity::FromMessage(message, length, &notification.identity);
        Notify(notification);
        break;
    }
    case RPL_FLASH_SECTORS:
        Notify(RPL_FLASH_SECTORS, message[1]);
        break;
    default:
        Notify(message[0], 0);
        break;
    }
}

void CFlashProgramLink::OnAck()
{
    Notify(LINKMSG_ALIVE, 0);
}
