// The serial protocol between the toolkit and the unit: wire format, message codes, notifications.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// --- Wire format ------------------------------------------------------------------------------

// 57600 baud, 8 data bits, no parity, one stop bit, no flow control.
constexpr uint32_t LINK_BAUD_RATE = 57600;

// The unit sends these two bytes before its first packet; the host skips everything up to them.
constexpr uint8_t LINK_SYNC[2] = {0x02, 0xFF};

// A packet: [length L, counting itself and the type][type][L - 2 payload bytes].
constexpr size_t LINK_MAX_PACKET = 32;
constexpr size_t LINK_MAX_PAYLOAD = 30;
constexpr size_t LINK_MIN_PACKET = 2;

constexpr uint8_t PKT_ACK = 0x40;
constexpr uint8_t PKT_FRAGMENT = 0x80; // more fragments of the message follow
constexpr uint8_t PKT_LAST_FRAGMENT = 0x81;

// The longest message either side sends: a block command with its code and 1023 image bytes.
constexpr size_t DOWNLOAD_BLOCK_SIZE = 1023;
constexpr size_t LINK_MAX_MESSAGE = 1024;

// Both packet rings hold this many slots; one slot stays free to tell a full ring from an empty
// one.
constexpr size_t LINK_RING_SLOTS = 64;

// Queue sizes that the link asks of the port.
constexpr uint32_t LINK_QUEUE_SIZE = 2048;

// A packet write that has not gone out after this long gives up (the sessions' own timers then
// report the silence).
constexpr int LINK_WRITE_TIMEOUT_MS = 1000;

// --- Messages from the host ---------------------------------------------------------------------

constexpr uint8_t CMD_HELLO = 1;
constexpr uint8_t CMD_CONSOLE_INPUT = 3;
constexpr uint8_t CMD_ABORT = 4;
constexpr uint8_t CMD_DEBUG_HEADER = 5;
constexpr uint8_t CMD_DEBUG_BLOCK = 6;
constexpr uint8_t CMD_DEBUG_END = 7;
constexpr uint8_t CMD_RUN = 8;
constexpr uint8_t CMD_FLASH_HEADER = 9;
constexpr uint8_t CMD_FLASH_BLOCK = 10;
constexpr uint8_t CMD_FLASH_END = 11;
constexpr uint8_t CMD_FLASH_PROGRAM = 12;
constexpr uint8_t CMD_KEEPALIVE = 16;

// A header command: the code, three padding bytes 0, the image's 128 header characters.
constexpr size_t IMAGE_HEADER_CHARS = 128;
constexpr size_t HEADER_COMMAND_SIZE = 4 + IMAGE_HEADER_CHARS;

// --- Messages from the unit ---------------------------------------------------------------------

constexpr uint8_t RPL_RESULT = 0;
constexpr uint8_t RPL_IDENTITY = 2;
constexpr uint8_t RPL_CONSOLE_TEXT = 3;
constexpr uint8_t RPL_ABORT = 4;
constexpr uint8_t RPL_FLASH_SECTORS = 13;
constexpr uint8_t RPL_FLASH_STEP = 14;
constexpr uint8_t RPL_FLASH_DONE = 15;

// The result byte of RPL_RESULT; every other value is an unspecified failure.
constexpr uint8_t RESULT_OK = 0;
constexpr uint8_t RESULT_BAD_DATA = 2;
constexpr uint8_t RESULT_CANCELED = 3;
constexpr uint8_t RESULT_BAD_MODEL = 5;

// The identity message: code, model, two build bytes, ten characters.
constexpr size_t IDENTITY_MESSAGE_SIZE = 14;

// The shortest message that carries what its reply code needs; a shorter one is only a sign of
// life (an identity without its ten characters, a result without its byte).
constexpr size_t RequiredReplyLength(uint8_t code)
{
    switch (code) {
    case RPL_RESULT:
        return 2;
    case RPL_IDENTITY:
        return IDENTITY_MESSAGE_SIZE;
    case RPL_FLASH_SECTORS:
        return 2;
    default:
        return 1;
    }
}

// --- Notifications to the link's owner ----------------------------------------------------------

// Codes of the first parameter; the rest are the command and reply codes above: 0 a result (the
// second parameter holds it), 1/5/6/7, 1/9/10/11 and 1/12 the command whose RESULT_OK arrived, 2 an
// identity (the record travels with the notification), 4 the unit asks to abort, 13 the number of
// flash programming steps, 14 and 15 a step done and programming done.
constexpr int LINKMSG_RECEIVED = -1; // packets wait: the owner calls DispatchReceived
constexpr int LINKMSG_SENT = -2;     // the writer has put what it was handed on the wire
constexpr int LINKMSG_RESULT = 0;
constexpr int LINKMSG_IDENTITY = 2;
constexpr int LINKMSG_ABORT = 4;
constexpr int LINKMSG_ALIVE = 16; // an acknowledgement or a message arrived

// The unit's identity as the owner receives it: model, the two build bytes, the ten characters
// and a terminating zero (14 bytes).
struct LinkIdentity {
    std::array<uint8_t, 14> bytes{};

    uint8_t Model() const { return bytes[0]; }
    uint8_t BuildHigh() const { return bytes[1]; }
    uint8_t BuildLow() const { return bytes[2]; }
    std::string Name() const { return std::string(reinterpret_cast<const char*>(&bytes[3]), 10); }

    // Builds the record from an identity message; false when the message is too short for one.
    static bool FromMessage(const uint8_t* message, size_t length, LinkIdentity* identity)
    {
        if (message == nullptr || length < IDENTITY_MESSAGE_SIZE || message[0] != RPL_IDENTITY)
            return false;
        for (size_t i = 0; i < 13; ++i)
            identity->bytes[i] = message[1 + i];
        identity->bytes[13] = 0;
        return true;
    }
};

// One notification, delivered by value: whoever receives it owns the identity it carries.
struct LinkNotification {
    int code = LINKMSG_RECEIVED;
    int value = 0;
    bool hasIdentity = false;
    LinkIdentity identity;
};

// Names of the registered window messages that carry the link's and the sessions' reports.
constexpr const char* LINK_DEFAULT_COM_MSG = "CSerialParser_DefaultComMsg";
constexpr const char* APPDLG_CONNECT_MSG = "CAppDlg_ConnectMsg";
constexpr const char* APPDLG_DISCONNECT_MSG = "CAppDlg_DisconnectMsg";
constexpr const char* APPDLG_TERMINAL_EXIT_MSG = "CAppDlg_TerminalExitMsg";

// Status texts that go with the identity to the main dialog.
constexpr const char* STATUS_DOWNLOADING = " Downloading...";
constexpr const char* STATUS_PROGRAMMING = " Programming...";
constexpr const char* STATUS_RUNNING = " Running...";

// The second parameter of "CAppDlg_TerminalExitMsg".
constexpr int TERMINAL_EXIT_RESTARTED = 0;
constexpr int TERMINAL_EXIT_LOST = 1;

// Timers of the sessions, in milliseconds.
constexpr int LINK_IDENTITY_TIMEOUT_MS = 3000;  // hello to identity; download watchdog
constexpr int LINK_KEEPALIVE_MS = 500;          // silence before a keep-alive, and its answer
constexpr int LINK_PROGRESS_TIMEOUT_MS = 10000; // flash programming: after a progress message
