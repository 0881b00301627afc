// One serial port over a POSIX terminal device: settings, event waits, reads and writes.
#include "serialport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Drives a terminal device through termios, poll and plain reads and writes. Open takes the
// descriptor, creates an eventfd for waking waits and then runs the ordinary setup methods for the
// defaults, so it must succeed before the settings, waits and transfers can work. Public
// operations clear m_lastError first and record a failure through Fail, so the stored error
// belongs to the latest call. Settings live in the driver and are read back from there, while the
// mask, event character and read mode are kept in the object. WaitEvent leaves its outcome in
// m_lastEvent for GetLastEvent to collect.
struct BaudEntry {
    uint32_t rate;
    speed_t code;
};

// Setup looks up this table by rate and GetBaudRate by code, so a rate missing here can be neither
// set nor reported.
constexpr BaudEntry kBaudRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll (-1 without a deadline).
int Remaining(bool limited, Clock::time_point deadline)
{
    // A poll interrupted or woken without a result is repeated with what is left of the original
    // time, not with the full timeout. With 250 ms allowed and 100.4 ms used, 149.6 ms remain and
    // the cast cuts them to 149. A deadline already passed gives 0, so poll looks once without
    // blocking; a negative value would make it wait forever.
    if (!limited)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

CSerialPort::CSerialPort() = default;

// The qualified call names this class's Close, since an override in a derived class is out of
// reach once its part of the object has been destroyed.
CSerialPort::~CSerialPort()
{
    if (IsOpen())
        CSerialPort::Close();
}

uint32_t CSerialPort::Open(const std::string& portName, uint32_t inQueue, uint32_t outQueue)
{
    (void)inQueue;
    (void)outQueue;
    m_lastError = 0;
    if (IsOpen())
        return Fail(ERROR_ALREADY_INITIALIZED);
    int fd = -1;
    if (uint32_t error = serialdevice::OpenPort(portName, &fd); error != 0)
        return Fail(error);
    // Non-blocking, because WaitEvent empties it by reading until a read fails; a blocking
    // descriptor would hang there.
    m_waitEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_waitEvent < 0) {
        // errno is saved before ClosePort, whose own system calls could overwrite it.
        uint32_t error = static_cast<uint32_t>(errno);
        serialdevice::ClosePort(fd);
        return Fail(error);
    }
    // Set only once both descriptors exist, since IsOpen looks at m_fd alone. It must also come
    // before the defaults below, which refuse to work on a closed port.
    m_fd = fd;
    // Forgets what an earlier opening left uncollected.
    m_lastEvent = 0xFFFFFFFF;
    m_eventChar = 0;
    ClearCommError();
    // The defaults, in this order; the result is what the last of them left.
    SetMask(EV_RXCHAR | EV_BREAK | EV_ERR);
    Setup(57600, 8, NOPARITY, ONESTOPBIT);
    SetupReadTimeouts(READ_RETURN_AT_ONCE);
    SetupHandshaking(HANDSHAKE_NONE);
    return m_lastError;
}

uint32_t CSerialPort::Close()
{
    m_lastError = 0;
    if (!IsOpen())
        return 0;
    serialdevice::ClosePort(m_fd);
    m_fd = -1;
    close(m_waitEvent);
    m_waitEvent = -1;
    m_mask = 0;
    return 0;
}

uint32_t CSerialPort::Setup(uint32_t baudRate, int dataBits, int parity, int stopBits)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    // Starting from the current settings keeps the flags this method does not own, such as the
    // flow control chosen by SetupHandshaking.
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return Fail(static_cast<uint32_t>(errno));
    // B0 stands for "not found": no entry of the table uses it, so an unlisted rate is refused
    // below before anything is changed.
    speed_t speed = B0;
    for (const BaudEntry& e : kBaudRates) {
        if (e.rate == baudRate)
            speed = e.code;
    }
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // One and a half stop bits exist only with five data bits, two only with six or more: the
    // driver has one setting for both, which reads back by the byte size.
    bool stopsOk = stopBits == ONESTOPBIT || (stopBits == TWOSTOPBITS && dataBits != 5) ||
                   (stopBits == ONE5STOPBITS && dataBits == 5);
    if (speed == B0 || dataBits < 5 || dataBits > 8 || parity < NOPARITY || parity > SPACEPARITY ||
        !stopsOk)
        return Fail(EINVAL);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    // The range check above keeps the index within 0 to 3; 8 data bits give kSizes[3], which is
    // CS8.
    tio.c_cflag |= kSizes[dataBits - 5];
    if (stopBits != ONESTOPBIT)
        tio.c_cflag |= CSTOPB;
    switch (parity) {
    case ODDPARITY:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        tio.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        // CMSPAR makes the parity bit constant, and PARODD then selects its value: set for mark,
        // clear for space. GetParity decodes the same combinations.
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SPACEPARITY:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Parity checking is on exactly when there is a parity bit.
    if (parity != NOPARITY)
        tio.c_iflag |= INPCK;
    else
        tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Fail(static_cast<uint32_t>(errno));
    // Bytes queued under the old line settings are discarded only after the new ones are in force.
    if (tcflush(m_fd, TCIOFLUSH) != 0)
        return Fail(static_cast<uint32_t>(errno));
    return 0;
}

uint32_t CSerialPort::SetEventChar(char character, bool enable)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    // Enabling goes through SetMask, so it also ends a pending wait. If that fails the old
    // character stays; with enable false only the character is stored and the mask is left alone.
    if (enable) {
        if (uint32_t error = SetMask(GetMask() | EV_RXFLAG); error != 0)
            return error;
    }
    m_eventChar = character;
    return 0;
}

uint32_t CSerialPort::SetMask(uint32_t mask)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    // The mask is stored before the wake-up is written, so a thread that wakes and waits again
    // finds the new value.
    m_mask = mask;
    uint64_t one = 1;
    // EAGAIN means the eventfd counter is full. It is then readable anyway, so the wake-up still
    // stands.
    if (write(m_waitEvent, &one, sizeof one) < 0 && errno != EAGAIN)
        return Fail(static_cast<uint32_t>(errno));
    return 0;
}

uint32_t CSerialPort::WaitEvent(int timeoutMs, int wakeFd)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    // A change of the mask before this wait began is no reason to end it.
    uint64_t drained = 0;
    // One successful read resets the counter to zero and the next fails, which ends the loop.
    // Draining has to precede reading m_mask: in the reverse order a change between the two steps
    // would be swallowed, and the wait would go on with the old mask.
    while (read(m_waitEvent, &drained, sizeof drained) > 0) {
    }
    uint32_t mask = m_mask;
    if (mask == 0)
        return Fail(EINVAL);
    bool limited = timeoutMs >= 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        // With no events requested, poll still reports hang-ups and errors on the device, so a
        // mask without EV_RXCHAR notices a lost port too.
        pollfd fds[3] = {{m_fd, static_cast<short>((mask & EV_RXCHAR) ? POLLIN : 0), 0},
                         {m_waitEvent, POLLIN, 0},
                         {wakeFd, POLLIN, 0}};
        int r = poll(fds, wakeFd >= 0 ? 3 : 2, Remaining(limited, deadline));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Fail(static_cast<uint32_t>(errno));
        }
        if (r == 0)
            return Fail(ERROR_TIMEOUT);
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The device went away; what it delivered before still counts.
            int waiting = 0;
            // While unread bytes remain, a lost device is reported as EV_RXCHAR so that the caller
            // can fetch them; once the queue is empty the result is EIO.
            if (ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0)
                return Fail(EIO);
            m_lastEvent = EV_RXCHAR;
            return 0;
        }
        if (fds[0].revents & POLLIN) {
            m_lastEvent = EV_RXCHAR;
            return 0;
        }
        // Zero means the wait ended without an event, unlike 0xFFFFFFFF, which means nothing to
        // collect. wakeFd is not read here, so it stays readable until its owner empties it.
        if ((fds[1].revents & POLLIN) || (wakeFd >= 0 && (fds[2].revents & POLLIN))) {
            m_lastEvent = 0;
            return 0;
        }
    }
}

uint32_t CSerialPort::SetupHandshaking(int mode)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (mode < HANDSHAKE_NONE || mode > HANDSHAKE_XONXOFF)
        return Fail(E_INVALIDARG);
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return Fail(static_cast<uint32_t>(errno));
    // Both kinds of flow control are cleared first, so changing from one mode to another never
    // leaves the two combined.
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    if (mode == HANDSHAKE_HARDWARE)
        tio.c_cflag |= CRTSCTS;
    else if (mode == HANDSHAKE_XONXOFF)
        tio.c_iflag |= IXON | IXOFF;
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Fail(static_cast<uint32_t>(errno));
    // Without hardware flow control the DTR and RTS lines are held low; with it they are raised
    // and the driver moves RTS itself. A device without modem lines has nothing to set.
    int lines = TIOCM_DTR | TIOCM_RTS;
    // TIOCMBIS raises and TIOCMBIC lowers just the lines named in the argument; other modem lines
    // keep their state.
    ioctl(m_fd, mode == HANDSHAKE_HARDWARE ? TIOCMBIS : TIOCMBIC, &lines);
    return 0;
}

uint32_t CSerialPort::SetupReadTimeouts(int mode)
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (mode != READ_RETURN_AT_ONCE && mode != READ_WAIT_FOR_ALL)
        return Fail(E_INVALIDARG);
    // Nothing is sent to the driver; Read consults this value whenever the device has no more
    // bytes for it.
    m_readMode = mode;
    return 0;
}

// On false the error is already recorded and the getters answer -1, a value that none of their
// codes uses.
bool CSerialPort::ReadSettings(termios& tio)
{
    m_lastError = 0;
    if (!IsOpen()) {
        Fail(ERROR_INVALID_HANDLE);
        return false;
    }
    if (tcgetattr(m_fd, &tio) != 0) {
        Fail(static_cast<uint32_t>(errno));
        return false;
    }
    return true;
}

int CSerialPort::GetBaudRate()
{
    termios tio{};
    if (!ReadSettings(tio))
        return -1;
    speed_t speed = cfgetospeed(&tio);
    for (const BaudEntry& e : kBaudRates) {
        if (e.code == speed)
            return static_cast<int>(e.rate);
    }
    // A speed outside the table gives 0, which keeps it apart from the -1 of a failed query.
    return 0;
}

int CSerialPort::GetDataBits()
{
    termios tio{};
    if (!ReadSettings(tio))
        return -1;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

int CSerialPort::GetParity()
{
    termios tio{};
    if (!ReadSettings(tio))
        return -1;
    // Setup switches INPCK and PARENB together, so parity counts as present only when both are
    // set.
    if (!(tio.c_iflag & INPCK) || !(tio.c_cflag & PARENB))
        return NOPARITY;
    bool odd = tio.c_cflag & PARODD;
    if (tio.c_cflag & CMSPAR)
        return odd ? MARKPARITY : SPACEPARITY;
    return odd ? ODDPARITY : EVENPARITY;
}

int CSerialPort::GetStopBits()
{
    termios tio{};
    if (!ReadSettings(tio))
        return -1;
    if (!(tio.c_cflag & CSTOPB))
        return ONESTOPBIT;
    // CSTOPB is one flag for two meanings: with CS5 it reads as one and a half stop bits, with
    // larger sizes as two.
    return (tio.c_cflag & CSIZE) == CS5 ? ONE5STOPBITS : TWOSTOPBITS;
}

int CSerialPort::GetHandshaking()
{
    termios tio{};
    if (!ReadSettings(tio))
        return -1;
    if (tio.c_cflag & CRTSCTS)
        return HANDSHAKE_HARDWARE;
    if ((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF))
        return HANDSHAKE_XONXOFF;
    return HANDSHAKE_NONE;
}

uint32_t CSerialPort::GetMask()
{
    // Zero is also a valid mask, so only GetLastError tells a closed port from an empty mask.
    m_lastError = 0;
    if (!IsOpen()) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    return m_mask;
}

char CSerialPort::GetEventChar()
{
    m_lastError = 0;
    if (!IsOpen()) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    return m_eventChar;
}

// A null text counts as length 0: on an open port nothing is written and the result is 0.
uint32_t CSerialPort::Write(const char* text, size_t* written, int timeoutMs)
{
    return Write(text, text ? std::strlen(text) : 0, written, timeoutMs, -1);
}

uint32_t CSerialPort::Write(const void* buffer, size_t count, size_t* written, int timeoutMs,
                            int wakeFd)
{
    size_t local = 0;
    // Progress goes straight into the caller's variable, so the count is right on every return,
    // including failures; a null pointer diverts it to the local.
    size_t& done = written ? *written : local;
    done = 0;
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    bool limited = timeoutMs >= 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    while (done < count) {
        // The write is tried before any waiting, so even a timeout of 0 hands over what the driver
        // has room for.
        ssize_t n = write(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Fail(static_cast<uint32_t>(errno));
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int r = poll(fds, wakeFd >= 0 ? 2 : 1, Remaining(limited, deadline));
        if (r < 0 && errno != EINTR)
            return Fail(static_cast<uint32_t>(errno));
        // The count is not reduced by the flush: it includes accepted bytes that may be discarded
        // here.
        if (r == 0) {
            // Cancelled: what still waits in the output queue goes too.
            tcflush(m_fd, TCOFLUSH);
            return Fail(ERROR_TIMEOUT);
        }
        // The wake-up is looked at only when the driver took nothing, and then it wins over room
        // that appeared at the same moment.
        if (r > 0 && wakeFd >= 0 && (fds[1].revents & POLLIN))
            return Fail(ERROR_OPERATION_ABORTED);
        // If POLLOUT is set as well, the loop goes back to write, whose errno gives a more exact
        // reason than EIO.
        if (r > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) &&
            !(fds[0].revents & POLLOUT))
            return Fail(EIO);
    }
    return 0;
}

uint32_t CSerialPort::Read(void* buffer, size_t count, size_t* read, int timeoutMs)
{
    size_t local = 0;
    size_t& done = read ? *read : local;
    done = 0;
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    bool limited = timeoutMs >= 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    while (done < count) {
        // The global scope is needed because the parameter named read hides the system call.
        ssize_t n = ::read(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Fail(static_cast<uint32_t>(errno));
        // Reached when the device has nothing more to give, so this mode returns everything
        // gathered so far, possibly 0 bytes, and never uses the timeout.
        if (m_readMode == READ_RETURN_AT_ONCE)
            return 0;
        pollfd p{m_fd, POLLIN, 0};
        int r = poll(&p, 1, Remaining(limited, deadline));
        if (r < 0 && errno != EINTR)
            return Fail(static_cast<uint32_t>(errno));
        // Bytes that arrived before the time-out stay in the buffer and in the count. Asking for
        // 10 and receiving 4 gives ERROR_TIMEOUT with a count of 4.
        if (r == 0)
            return Fail(ERROR_TIMEOUT);
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN))
            return Fail(EIO);
    }
    return 0;
}

uint32_t CSerialPort::Purge()
{
    m_lastError = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (tcflush(m_fd, TCIOFLUSH) != 0)
        return Fail(static_cast<uint32_t>(errno));
    return 0;
}

uint32_t CSerialPort::GetLastEvent()
{
    // Reading and resetting are one atomic step, so two threads cannot both collect the same
    // event.
    return m_lastEvent.exchange(0xFFFFFFFF);
}

uint32_t CSerialPort::ClearCommError()
{
    return 0;
}

// Opens the port and closes it again at once, so the answer holds only for that moment. It is
// static and leaves the state of any CSerialPort object untouched.
int CSerialPort::ProbePort(const std::string& portName)
{
    int fd = -1;
    uint32_t error = serialdevice::OpenPort(portName, &fd, serialdevice::PortSetup::Keep);
    serialdevice::ClosePort(fd);
    if (error == 0)
        return 0;
    if (error == ERROR_FILE_NOT_FOUND)
        return 1;
    if (error == ERROR_ACCESS_DENIED)
        return 2;
    return -1;
}
