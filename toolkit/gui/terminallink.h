// The console's link to the unit: identities, results and signs of life go to the console window,
// console text is written into the buffer and onto the screen, typed characters go to the unit.
#pragma once

#include "unitlink.h"

#include <cstddef>
#include <cstdint>

class CTerminalBuffer;
class CTerminalScreen;

class CTerminalLink : public CUnitLink
{
  public:
    // The colour of everything the unit writes: black on white, both given explicitly.
    static constexpr uint8_t CONSOLE_COLOUR = 0xF8;

    CTerminalLink();
    ~CTerminalLink() override;

    void SetTerminal(CTerminalBuffer* buffer, CTerminalScreen* screen);
    // Forgets a wrap left pending by an earlier session.
    void ResetOutput() { m_wrapPending = false; }

    // A one-byte command (hello, run, keep-alive).
    bool SendCommand(uint8_t command);
    // One typed character as its own console-input message.
    bool SendConsoleInput(uint8_t c);

    // Writes the bytes of one console-text message: printable characters into their cells and the
    // log, control bytes carried out; the screen is brought up to date once at the end.
    void ShowConsoleText(const uint8_t* text, size_t length);

    bool WrapPending() const { return m_wrapPending; }
    uint8_t Colour() const { return m_colour; }

  protected:
    void OnMessage(const uint8_t* message, size_t length) override;
    // The sign of life went out with the message already.
    void OnShortReply() override {}
    void OnOtherReply(const uint8_t* message, size_t length) override;
    void OnAck() override;

  private:
    void PutChar(uint8_t c);
    void DoControl(uint8_t c);
    void BackSpace();
    void Tab();
    void LineFeed();
    void CarriageReturn();

    CTerminalBuffer* m_buffer = nullptr;
    CTerminalScreen* m_screen = nullptr;
    uint8_t m_attribute = 0;
    uint8_t m_colour = 0;
    bool m_autoWrap = true;
    bool m_wrapPending = false;
};
