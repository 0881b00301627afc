// The flash programming conversation with the unit.
#include "flashprogramlink.h"

// Sends one-byte flash commands and turns the unit's replies into notifications. OnResult reports
// success under m_lastCommand, which only the hello and programming command set, so a RESULT_OK
// after an abort or keep-alive still carries the earlier code.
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

void CFlashProgramLink::OnResult(uint8_t result)
{
    if (result == RESULT_OK)
        Notify(m_lastCommand, 0);
    else
        CUnitLink::OnResult(result);
}

void CFlashProgramLink::OnOtherReply(const uint8_t* message, size_t /*length*/)
{
    // The second byte is read only for the sector count; other replies may be a single byte.
    Notify(message[0], message[0] == RPL_FLASH_SECTORS ? message[1] : 0);
}

void CFlashProgramLink::OnAck()
{
    Notify(LINKMSG_ALIVE, 0);
}
