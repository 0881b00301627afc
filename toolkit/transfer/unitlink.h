// CUnitLink: the unit's replies read once for every link: a message too short for its code, a
// result, an identity, and whatever else a conversation handles itself.
#pragma once

#include "serialparser.h"

class CUnitLink : public CSerialParser
{
  protected:
    // Checks the length, decodes results and identities and hands each reply to the hooks below.
    void OnMessage(const uint8_t* message, size_t length) override;

    // A message too short for its code: only a sign of life, which gives the unit time again.
    virtual void OnShortReply() { Notify(LINKMSG_ALIVE, 0); }
    // RPL_RESULT with its result byte; the owner is told by default.
    virtual void OnResult(uint8_t result) { Notify(LINKMSG_RESULT, result); }
    // RPL_IDENTITY, decoded (hasIdentity false when the record could not be read); the owner is
    // told by default.
    virtual void OnIdentity(const LinkNotification& identity) { Notify(identity); }
    // Every other reply, at least as long as its code needs; ignored by default.
    virtual void OnOtherReply(const uint8_t* /*message*/, size_t /*length*/) {}
};
