// Tests of the serial port against a pseudo-terminal: names, exclusive open, raw mode, settings,
// time-outs and error numbers.
#include "serialport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <thread>

#include "linktestsupport.h"
#include "registrystore.h"

using namespace linktest;

namespace
{

class SerialPortTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        ASSERT_FALSE(m_folder.Path().empty());
        // The registry of these tests is their own.
        setenv("OSTRAKINE_HKCU", m_folder.File("user.reg").c_str(), 1);
        m_name = std::make_unique<ScopedPortName>(3, m_pty.Device());
    }
    void TearDown() override { unsetenv("OSTRAKINE_HKCU"); }

    // Writes a marker through the port once the other end reads again: it arrives last, behind
    // fewer than the taken bytes, since the port dropped what its queue still held.
    void ExpectQueueDropped(CSerialPort& port, size_t taken)
    {
        size_t written = 0;
        ASSERT_EQ(port.Write("!", &written, 1000), 0u);
        Bytes arrived;
        for (Bytes chunk; !(chunk = m_pty.Read(1 << 16, 300)).empty();)
            arrived.insert(arrived.end(), chunk.begin(), chunk.end());
        ASSERT_FALSE(arrived.empty());
        EXPECT_EQ(arrived.back(), '!');
        EXPECT_LT(arrived.size() - 1, taken);
    }

    TempFolder m_folder;
    Pty m_pty;
    std::unique_ptr<ScopedPortName> m_name;
};

TEST_F(SerialPortTest, PortNamesResolveThroughEnvironmentRegistryAndDefault)
{
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick\\Ports", "COM5",
                                    "/dev/from-registry"));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick\\Ports", "COM3",
                                    "/dev/not-this-one"));
    struct Case {
        const char* name;
        std::string device;
    } cases[] = {
        {"COM3", m_pty.Device()}, // the environment wins over the registry
        {"com3", m_pty.Device()},
        {"COM5", "/dev/from-registry"},
        {"COM1", "/dev/ttyS0"},
        {"COM8", "/dev/ttyS7"},
        {"COM256", "/dev/ttyS255"},
        {"COM0", ""},
        {"COM01", ""},
        {"COM257", ""},
        {"COM", ""},
        {"COMX", ""},
        {"LPT1", ""},
        {"/dev/ttyS0", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serialdevice::ResolvePortName(c.name), c.device) << c.name;
}

TEST_F(SerialPortTest, OpenIsExclusiveAndCloseIsRepeatable)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    EXPECT_TRUE(port.IsOpen());

    // A second open of the same device fails, whoever asks.
    CSerialPort other;
    EXPECT_EQ(other.Open("COM3", 2048, 2048), ERROR_ACCESS_DENIED);
    EXPECT_EQ(other.GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 2);

    // Open on an open port: 1247, and the first port stays open and usable.
    EXPECT_EQ(port.Open("COM3", 2048, 2048), ERROR_ALREADY_INITIALIZED);
    EXPECT_TRUE(port.IsOpen());
    size_t written = 0;
    EXPECT_EQ(port.Write("ping", &written), 0u);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(m_pty.Read(4), (Bytes{'p', 'i', 'n', 'g'}));

    EXPECT_EQ(port.Close(), 0u);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Close(), 0u);
    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 0);
    EXPECT_EQ(other.Open("COM3", 2048, 2048), 0u);
}

TEST_F(SerialPortTest, APortAnotherProgramHoldsExclusivelyCountsAsHeld)
{
    // Programs that know no flock claim a terminal with TIOCEXCL; it binds everybody but root.
    if (geteuid() == 0)
        GTEST_SKIP() << "an exclusive terminal still opens for root";
    int other = open(m_pty.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 2);
    CSerialPort port;
    EXPECT_EQ(port.Open("COM3", 2048, 2048), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_EQ(ioctl(other, TIOCNXCL), 0);
    close(other);
    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 0);
}

TEST_F(SerialPortTest, ProbeTellsMissingHeldAndUnusablePorts)
{
    ScopedPortName missing(4, m_folder.File("no-such-device"));
    std::string plain = m_folder.File("plain-file");
    FILE* f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ScopedPortName notATerminal(6, plain);

    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 0);
    EXPECT_EQ(CSerialPort::ProbePort("COM4"), 1);
    EXPECT_EQ(CSerialPort::ProbePort("LPT1"), 1);
    EXPECT_EQ(CSerialPort::ProbePort("COM6"), -1);

    CSerialPort port;
    EXPECT_EQ(port.Open("COM4", 2048, 2048), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(port.Open("COM6", 2048, 2048), static_cast<uint32_t>(ENOTTY));
    EXPECT_FALSE(port.IsOpen());
    // A probe neither keeps the port nor changes its settings.
    termios before{};
    tcgetattr(m_pty.Master(), &before);
    EXPECT_EQ(CSerialPort::ProbePort("COM3"), 0);
    termios after{};
    tcgetattr(m_pty.Master(), &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(port.Open("COM3", 2048, 2048), 0u);
}

TEST_F(SerialPortTest, EveryOperationOnAClosedPortFailsWithInvalidHandle)
{
    CSerialPort port;
    uint8_t buf[4];
    size_t count = 99;
    std::vector<std::pair<const char*, std::function<uint32_t()>>> operations = {
        {"Setup", [&] { return port.Setup(57600, 8, 0, 0); }},
        {"SetEventChar", [&] { return port.SetEventChar('x', true); }},
        {"SetMask", [&] { return port.SetMask(EV_RXCHAR); }},
        {"WaitEvent", [&] { return port.WaitEvent(10); }},
        {"SetupHandshaking", [&] { return port.SetupHandshaking(0); }},
        {"SetupReadTimeouts", [&] { return port.SetupReadTimeouts(0); }},
        {"Write text", [&] { return port.Write("x", &count); }},
        {"Write", [&] { return port.Write(buf, 1, &count); }},
        {"Read", [&] { return port.Read(buf, 1, &count); }},
        {"Purge", [&] { return port.Purge(); }},
    };
    for (auto& [name, op] : operations) {
        EXPECT_EQ(op(), ERROR_INVALID_HANDLE) << name;
        EXPECT_EQ(port.GetLastError(), ERROR_INVALID_HANDLE) << name;
    }
    EXPECT_EQ(count, 0u);
    std::vector<std::pair<const char*, std::function<int()>>> getters = {
        {"GetBaudRate", [&] { return port.GetBaudRate(); }},
        {"GetDataBits", [&] { return port.GetDataBits(); }},
        {"GetParity", [&] { return port.GetParity(); }},
        {"GetStopBits", [&] { return port.GetStopBits(); }},
        {"GetHandshaking", [&] { return port.GetHandshaking(); }},
    };
    for (auto& [name, get] : getters) {
        EXPECT_EQ(get(), -1) << name;
        EXPECT_EQ(port.GetLastError(), ERROR_INVALID_HANDLE) << name;
    }
    EXPECT_EQ(port.GetMask(), 0u);
    EXPECT_EQ(port.GetEventChar(), 0);
    EXPECT_EQ(port.Close(), 0u);
}

TEST_F(SerialPortTest, OpenPutsTheDeviceIntoFullRawModeAt57600)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    termios tio{};
    ASSERT_EQ(tcgetattr(m_pty.Master(), &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B57600));
    EXPECT_EQ(port.GetBaudRate(), 57600);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), NOPARITY);
    EXPECT_EQ(port.GetStopBits(), ONESTOPBIT);
    EXPECT_EQ(port.GetHandshaking(), HANDSHAKE_NONE);
    EXPECT_EQ(port.GetMask(), EV_RXCHAR | EV_BREAK | EV_ERR);

    // Every byte value passes unchanged both ways: no flow control characters, no CR/LF
    // translation, no signals, no echo.
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    size_t written = 0;
    ASSERT_EQ(port.Write(all.data(), all.size(), &written, 1000), 0u);
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(m_pty.Read(256), all);
    m_pty.Write(all);
    ASSERT_EQ(port.SetupReadTimeouts(READ_WAIT_FOR_ALL), 0u);
    Bytes back(256);
    size_t got = 0;
    ASSERT_EQ(port.Read(back.data(), back.size(), &got, 2000), 0u);
    EXPECT_EQ(back, all);
    EXPECT_TRUE(m_pty.Quiet(50)); // nothing was echoed
}

TEST_F(SerialPortTest, SetupChangesLineSettingsAndRefusesWhatItCannotDo)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    struct Case {
        uint32_t baud;
        int data, parity, stop;
        uint32_t error;
    } cases[] = {
        {9600, 7, EVENPARITY, TWOSTOPBITS, 0},
        {115200, 8, ODDPARITY, ONESTOPBIT, 0},
        {1200, 5, MARKPARITY, ONE5STOPBITS, 0},
        {2400, 6, SPACEPARITY, ONESTOPBIT, 0},
        {57600, 8, NOPARITY, ONESTOPBIT, 0},
        {12345, 8, NOPARITY, ONESTOPBIT, EINVAL},
        {57600, 9, NOPARITY, ONESTOPBIT, EINVAL},
        {57600, 4, NOPARITY, ONESTOPBIT, EINVAL},
        {57600, 8, 5, ONESTOPBIT, EINVAL},
        {57600, 8, NOPARITY, ONE5STOPBITS, EINVAL}, // one and a half only with five bits
        {57600, 5, NOPARITY, TWOSTOPBITS, EINVAL},  // and two never with five
        {57600, 8, NOPARITY, 3, EINVAL},
    };
    // A pseudo-terminal keeps the baud rate and the stop bits but always frames 8 bits without
    // parity; a real port keeps everything.
    ASSERT_EQ(port.Setup(9600, 7, EVENPARITY, ONESTOPBIT), 0u);
    bool keepsFrame = port.GetDataBits() == 7;
    int baud = 57600, data = 8, parity = 0, stop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(port.Setup(c.baud, c.data, c.parity, c.stop), c.error);
        if (c.error == 0) {
            baud = static_cast<int>(c.baud);
            data = c.data;
            parity = c.parity;
            stop = c.stop;
        }
        // A refused setting changes nothing.
        EXPECT_EQ(port.GetBaudRate(), baud);
        EXPECT_EQ(port.GetDataBits(), keepsFrame ? data : 8);
        EXPECT_EQ(port.GetParity(), keepsFrame ? parity : NOPARITY);
        EXPECT_EQ(port.GetStopBits(), keepsFrame || stop != ONE5STOPBITS ? stop : TWOSTOPBITS);
    }
}

TEST_F(SerialPortTest, HandshakingAndReadModes)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    for (int mode : {HANDSHAKE_HARDWARE, HANDSHAKE_XONXOFF, HANDSHAKE_NONE, HANDSHAKE_XONXOFF}) {
        EXPECT_EQ(port.SetupHandshaking(mode), 0u);
        EXPECT_EQ(port.GetHandshaking(), mode);
    }
    EXPECT_EQ(port.SetupHandshaking(3), E_INVALIDARG);
    EXPECT_EQ(port.SetupHandshaking(-1), E_INVALIDARG);
    EXPECT_EQ(port.GetLastError(), E_INVALIDARG);
    EXPECT_EQ(port.GetHandshaking(), HANDSHAKE_XONXOFF);
    // Every getter clears the error of the operation before it when it succeeds.
    std::vector<std::pair<const char*, std::function<void()>>> getters = {
        {"GetBaudRate", [&] { port.GetBaudRate(); }},
        {"GetDataBits", [&] { port.GetDataBits(); }},
        {"GetParity", [&] { port.GetParity(); }},
        {"GetStopBits", [&] { port.GetStopBits(); }},
        {"GetHandshaking", [&] { port.GetHandshaking(); }},
        {"GetMask", [&] { port.GetMask(); }},
        {"GetEventChar", [&] { port.GetEventChar(); }},
    };
    for (auto& [name, get] : getters) {
        ASSERT_EQ(port.SetupHandshaking(3), E_INVALIDARG);
        get();
        EXPECT_EQ(port.GetLastError(), 0u) << name;
    }

    // Mode 0: a read gives what is there, possibly nothing, at once.
    uint8_t buf[8] = {};
    size_t got = 99;
    EXPECT_EQ(port.Read(buf, 1, &got), 0u);
    EXPECT_EQ(got, 0u);
    // An invalid read mode changes nothing: still mode 0.
    EXPECT_EQ(port.SetupReadTimeouts(2), E_INVALIDARG);
    EXPECT_EQ(port.Read(buf, 1, &got, 5000), 0u);
    EXPECT_EQ(got, 0u);
    m_pty.Write({1, 2, 3});
    ASSERT_EQ(port.WaitEvent(5000), 0u); // the three bytes travel together
    EXPECT_EQ(port.Read(buf, 8, &got), 0u);
    EXPECT_EQ(got, 3u);

    // Mode 1: the whole count, or 1460 with what did arrive.
    ASSERT_EQ(port.SetupReadTimeouts(READ_WAIT_FOR_ALL), 0u);
    m_pty.Write({4, 5});
    ASSERT_EQ(port.WaitEvent(5000), 0u);
    EXPECT_EQ(port.Read(buf, 4, &got, 150), ERROR_TIMEOUT);
    EXPECT_EQ(got, 2u);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_pty.Write({6, 7, 8, 9});
    });
    EXPECT_EQ(port.Read(buf, 4, &got, 3000), 0u);
    late.join();
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{6, 7, 8, 9}));
}

TEST_F(SerialPortTest, WaitEventReportsDataMaskChangesWakeUpsAndTimeOuts)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    EXPECT_EQ(port.GetLastEvent(), 0xFFFFFFFFu);
    EXPECT_EQ(port.WaitEvent(50), ERROR_TIMEOUT);

    m_pty.Write({0x42});
    EXPECT_EQ(port.WaitEvent(2000), 0u);
    EXPECT_EQ(port.GetLastEvent(), EV_RXCHAR);
    EXPECT_EQ(port.GetLastEvent(), 0xFFFFFFFFu); // collected once
    EXPECT_EQ(port.Purge(), 0u);
    EXPECT_EQ(port.WaitEvent(50), ERROR_TIMEOUT); // the purge dropped the byte

    // A mask change on another thread ends a pending wait, with no event. A change made before
    // the wait began does not count, so the other thread repeats it until the wait has ended.
    std::atomic<bool> waited{false};
    std::thread other([&] {
        while (!waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            port.SetMask(EV_RXCHAR);
        }
    });
    EXPECT_EQ(port.WaitEvent(5000), 0u);
    waited = true;
    other.join();
    EXPECT_EQ(port.GetLastEvent(), 0u);

    int wake = eventfd(1, EFD_CLOEXEC);
    EXPECT_EQ(port.WaitEvent(5000, wake), 0u);
    EXPECT_EQ(port.GetLastEvent(), 0u);
    close(wake);

    // Without EV_RXCHAR in the mask, arriving bytes are no event.
    ASSERT_EQ(port.SetMask(EV_ERR), 0u);
    m_pty.Write({0x43});
    EXPECT_EQ(port.WaitEvent(50), ERROR_TIMEOUT);
    ASSERT_EQ(port.SetEventChar('\n', true), 0u);
    EXPECT_EQ(port.GetMask(), EV_ERR | EV_RXFLAG);
    EXPECT_EQ(port.GetEventChar(), '\n');
    ASSERT_EQ(port.SetMask(0), 0u);
    EXPECT_EQ(port.WaitEvent(50), static_cast<uint32_t>(EINVAL));

    // The other end hanging up ends a wait with an error.
    ASSERT_EQ(port.SetMask(EV_RXCHAR), 0u);
    port.Purge();
    m_pty.CloseMaster();
    uint32_t error = port.WaitEvent(2000);
    EXPECT_NE(error, 0u);
    EXPECT_NE(error, ERROR_TIMEOUT);
}

TEST_F(SerialPortTest, AWriteThatCannotGoOutEndsWithTimeoutAndDiscardsTheOutputQueue)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    // The other end reads nothing, so the terminal's queue fills up.
    Bytes lots(1 << 20, 0x5A);
    size_t taken = 0;
    auto start = Clock::now();
    EXPECT_EQ(port.Write(lots.data(), lots.size(), &taken, 200), ERROR_TIMEOUT);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, lots.size());
    EXPECT_EQ(port.GetLastError(), ERROR_TIMEOUT);
    // What the driver had taken but not yet passed on is gone.
    ASSERT_NO_FATAL_FAILURE(ExpectQueueDropped(port, taken));
    // The port stays usable.
    size_t written = 0;
    EXPECT_EQ(port.Write("ok", &written, 1000), 0u);
    EXPECT_EQ(m_pty.Read(2, 2000), (Bytes{'o', 'k'}));
}

TEST_F(SerialPortTest, SetupDropsWhatBothQueuesHold)
{
    CSerialPort port;
    ASSERT_EQ(port.Open("COM3", 2048, 2048), 0u);
    // Bytes from the other end wait in the input queue; bytes of ours wait in the output queue
    // while the other end does not read.
    m_pty.Write({1, 2, 3});
    ASSERT_EQ(port.WaitEvent(2000), 0u);
    const int side = open(m_pty.Device().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(side, 0);
    const Bytes filler(4096, 0x5A);
    size_t taken = 0;
    for (ssize_t n; (n = write(side, filler.data(), filler.size())) > 0;)
        taken += size_t(n);
    close(side);
    ASSERT_GT(taken, 0u);
    ASSERT_EQ(port.Setup(57600, 8, NOPARITY, ONESTOPBIT), 0u);
    uint8_t buf[8];
    size_t got = 0;
    EXPECT_EQ(port.Read(buf, sizeof buf, &got), 0u);
    EXPECT_EQ(got, 0u);
    ExpectQueueDropped(port, taken);
}

} // namespace
