// One serial port to the unit ("COM1" to "COM8"), with the settings, waits, reads and writes that
// the packet link builds on. Every operation returns an error number (0 for success).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <termios.h>

#include "serialdevice.h"

// Error numbers that the port produces itself; every other failure carries the errno value.
constexpr uint32_t ERROR_FILE_NOT_FOUND = serialdevice::ERROR_FILE_NOT_FOUND;
constexpr uint32_t ERROR_ACCESS_DENIED = serialdevice::ERROR_ACCESS_DENIED;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;         // the port is not open
constexpr uint32_t ERROR_ALREADY_INITIALIZED = 1247; // Open on an open port
constexpr uint32_t ERROR_TIMEOUT = 1460;             // a wait of the port ran out of time
constexpr uint32_t ERROR_OPERATION_ABORTED = 995;    // a write was called off through its wake-up
constexpr uint32_t E_INVALIDARG = 0x80070057;        // a mode the port does not know

// Port events.
constexpr uint32_t EV_RXCHAR = 0x0001; // bytes arrived
constexpr uint32_t EV_RXFLAG = 0x0002; // the event character arrived
constexpr uint32_t EV_BREAK = 0x0040;
constexpr uint32_t EV_ERR = 0x0080;

// Parity and stop-bit codes of Setup.
constexpr int NOPARITY = 0;
constexpr int ODDPARITY = 1;
constexpr int EVENPARITY = 2;
constexpr int MARKPARITY = 3;
constexpr int SPACEPARITY = 4;
constexpr int ONESTOPBIT = 0;
constexpr int ONE5STOPBITS = 1;
constexpr int TWOSTOPBITS = 2;

// Flow control of SetupHandshaking and read modes of SetupReadTimeouts.
constexpr int HANDSHAKE_NONE = 0;
constexpr int HANDSHAKE_HARDWARE = 1;
constexpr int HANDSHAKE_XONXOFF = 2;
constexpr int READ_RETURN_AT_ONCE = 0; // a read gives what the input queue holds
constexpr int READ_WAIT_FOR_ALL = 1;   // a read waits for the whole count

constexpr int WAIT_FOREVER = -1;

class CSerialPort
{
  public:
    CSerialPort();
    virtual ~CSerialPort();

    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the port: 1247 when this object holds a port already (which stays as it was); then
    // raw mode at 57600 8N1, no flow control, reads that return at once, events EV_RXCHAR, EV_BREAK
    // and EV_ERR. The queue sizes are accepted for the caller's sake; the driver sizes its own.
    virtual uint32_t Open(const std::string& portName, uint32_t inQueue, uint32_t outQueue);
    // Closes the port; 0 also when it was closed already.
    virtual uint32_t Close();
    // Baud rate, data bits (5 to 8), parity code and stop-bit code; then both queues are purged.
    virtual uint32_t Setup(uint32_t baudRate, int dataBits, int parity, int stopBits);
    virtual uint32_t SetEventChar(char character, bool enable);
    // Changing the mask ends a wait that is pending on another thread (it reports no event).
    virtual uint32_t SetMask(uint32_t mask);
    // Waits until an event of the mask happens (GetLastEvent then tells which), the mask changes or
    // wakeFd (when not -1) becomes readable (both report no event), for at most timeoutMs
    // milliseconds (WAIT_FOREVER: no limit): 0, or 1460 when the time ran out, EINVAL with an
    // empty mask, EIO when the device has gone. Only EV_RXCHAR is ever reported: a terminal
    // device delivers breaks and line errors as bytes and cannot be searched for the event
    // character without reading it.
    virtual uint32_t WaitEvent(int timeoutMs, int wakeFd = -1);
    // 0 none, 1 RTS/CTS, 2 XON/XOFF; without hardware flow control DTR and RTS are held low.
    virtual uint32_t SetupHandshaking(int mode);
    virtual uint32_t SetupReadTimeouts(int mode);
    virtual int GetBaudRate();
    virtual int GetDataBits();
    virtual int GetParity();
    virtual int GetStopBits();
    virtual int GetHandshaking();
    virtual uint32_t GetMask();
    virtual char GetEventChar();
    // Writes the characters of a zero-terminated text (without the terminator).
    virtual uint32_t Write(const char* text, size_t* written, int timeoutMs = WAIT_FOREVER);
    // Writes all the bytes, waiting at most timeoutMs for room; on a time-out the bytes not yet
    // handed to the driver are dropped, the output queue is discarded and the result is 1460.
    // wakeFd (when not -1) becoming readable calls the write off with 995, the bytes not yet
    // taken dropped. *written tells how many bytes the driver took.
    virtual uint32_t Write(const void* buffer, size_t count, size_t* written,
                           int timeoutMs = WAIT_FOREVER, int wakeFd = -1);
    // Reads up to count bytes: in read mode 0 what is there now (possibly nothing); in mode 1 the
    // whole count, waiting at most timeoutMs (1460 with *read telling what did arrive).
    virtual uint32_t Read(void* buffer, size_t count, size_t* read, int timeoutMs = WAIT_FOREVER);

    // Drops what the input and output queues hold.
    uint32_t Purge();
    // The events of the last wait, and forgets them (0xFFFFFFFF when there are none to collect).
    uint32_t GetLastEvent();
    uint32_t GetLastError() const { return m_lastError; }
    bool IsOpen() const { return m_fd >= 0; }

    // 0: the port can be opened; 1: there is no such port; 2: another program holds it; -1: any
    // other failure.
    static int ProbePort(const std::string& portName);

  protected:
    // Line errors are counted by the driver and not reported on this platform; nothing to clear.
    uint32_t ClearCommError();
    uint32_t Fail(uint32_t error) { return m_lastError = error; }
    // The getters' common start: clears the last error and reads the port's settings.
    bool ReadSettings(termios& tio);

  private:
    std::atomic<uint32_t> m_lastError{0};
    std::atomic<int> m_fd{-1};
    std::atomic<uint32_t> m_lastEvent{0xFFFFFFFF};
    int m_waitEvent = -1; // eventfd: a mask change wakes a pending wait
    std::atomic<uint32_t> m_mask{0};
    std::atomic<int> m_readMode{READ_RETURN_AT_ONCE};
    char m_eventChar = 0;
};
