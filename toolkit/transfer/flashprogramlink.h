// The link that has the unit burn a downloaded image into its flash memory: hello, then the
// programming command or the abort, keep-alives while the unit is silent, and the unit's progress.
#pragma once

#include "unitlink.h"

class CFlashProgramLink : public CUnitLink
{
  public:
    ~CFlashProgramLink() override;

    void SendHello();
    void SendProgram();
    // Ends the programming; the last command stays what it was.
    void SendAbort();
    void SendKeepAlive();

    uint8_t LastCommand() const { return m_lastCommand; }

  protected:
    // Reports every reply to the owner: a RESULT_OK as the command it answered, any other result
    // as LINKMSG_RESULT, the identity without a model check, the step count with
    // RPL_FLASH_SECTORS, every other reply as its own code.
    void OnResult(uint8_t result) override;
    void OnOtherReply(const uint8_t* message, size_t length) override;
    // Every acknowledgement is a sign of life.
    void OnAck() override;

  private:
    // Also the one-byte buffer of the hello and the programming command.
    uint8_t m_lastCommand = 0;
};
