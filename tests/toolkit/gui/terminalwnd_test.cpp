// Console sessions against the simulated unit: identity, run and keep-alive in order and in time, a
// lost unit, a restarted unit, an identity that never comes, the keys sent as console input, and
// the session's start and end.
#include "terminalwnd.h"

#include "linktestsupport.h"
#include "scriptedpromptservice.h"
#include "uitestsupport.h"
#include "windowmessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// The main dialog's place: records the console's reports with the time they arrived.
class TimedRecorder : public MessageRecorder
{
  public:
    std::vector<Clock::time_point> times;

  protected:
    bool event(QEvent* event) override
    {
        const size_t before = messages.size();
        const bool handled = MessageRecorder::event(event);
        if (messages.size() > before)
            times.push_back(Clock::now());
        return handled;
    }
};

// The simulated unit's time stamp of a transcript line (the same monotonic clock as ours).
long long Stamp(const std::string& line)
{
    const size_t at = line.rfind(" t=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + 3));
}

long long Millis(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Codes of the host's messages in the order the unit received them.
std::vector<int> HostCodes(const SimUnitProcess& sim)
{
    std::vector<int> codes;
    for (const std::string& line : sim.TranscriptLines("host message ")) {
        int number = 0, code = 0;
        if (std::sscanf(line.c_str(), "host message %d %d", &number, &code) == 2)
            codes.push_back(code);
    }
    return codes;
}

class TerminalWndTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_host.resize(900, 600);
        m_wnd = new CTerminalWnd(&m_host);
        m_host.show();
    }

    // Starts a session with the unit and waits until it runs.
    void StartSession(SimUnitProcess& sim)
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(m_wnd->OpenSession(sim.PortName()));
        m_wnd->RequestIdentity();
        ASSERT_TRUE(WaitFor([this] { return m_host.Count(APPDLG_CONNECT_MSG) == 1; }));
    }

    int ExitCount() const { return m_host.Count(APPDLG_TERMINAL_EXIT_MSG); }

    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
    TimedRecorder m_host;
    CTerminalWnd* m_wnd = nullptr;
};

} // namespace

TEST_F(TerminalWndTest, TheIdentityStartsTheApplicationAndKeepAlivesFollowEveryHalfSecond)
{
    SimUnitProcess sim(1, m_registry.Folder(),
                       {"--timestamps", "--console", "Started\\r\\n", "--name", "0123456789"});
    StartSession(sim);
    const auto& connect = m_host.messages.back();
    EXPECT_EQ(reinterpret_cast<const char*>(connect.wParam), std::string(STATUS_RUNNING));
    EXPECT_TRUE(connect.hasIdentity);
    EXPECT_FALSE(m_wnd->IsIdentityPending());
    ASSERT_TRUE(WaitFor([&] { return m_wnd->Text() == "Started"; }));

    // Hello, run, a keep-alive at once, then one per half second of silence.
    ASSERT_TRUE(WaitFor([&] { return HostCodes(sim).size() >= 7; }));
    const std::vector<int> codes = HostCodes(sim);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 7),
              (std::vector<int>{CMD_HELLO, CMD_RUN, CMD_KEEPALIVE, CMD_KEEPALIVE, CMD_KEEPALIVE,
                                CMD_KEEPALIVE, CMD_KEEPALIVE}));
    const std::vector<std::string> lines = sim.TranscriptLines("host message ");
    EXPECT_LT(Stamp(lines[2]) - Stamp(lines[1]), 400) << "the first keep-alive goes with the run";
    for (size_t i = 4; i < 7; ++i) {
        const long long interval = Stamp(lines[i]) - Stamp(lines[i - 1]);
        EXPECT_GE(interval, 480) << "keep-alive " << i;
        EXPECT_LE(interval, 2500) << "keep-alive " << i;
    }
    EXPECT_EQ(ExitCount(), 0);

    // The user ends the session: the window says so, goes idle and can start again.
    const int disconnects = m_host.Count(APPDLG_DISCONNECT_MSG);
    m_wnd->CloseSession();
    m_wnd->CloseSession();
    EXPECT_FALSE(m_wnd->IsSessionActive());
    EXPECT_FALSE(m_wnd->isEnabled());
    EXPECT_EQ(m_wnd->Text(), "");
    ASSERT_TRUE(WaitFor([&] { return m_host.Count(APPDLG_DISCONNECT_MSG) == disconnects + 2; }));
}

TEST_F(TerminalWndTest, AUnitThatStopsAnsweringIsLostOneSecondAfterItsLastMessage)
{
    // Hello, run and the first keep-alive are answered; the keep-alive after them is not.
    SimUnitProcess sim(2, m_registry.Folder(), {"--timestamps", "--silent-from", "4"});
    StartSession(sim);
    ASSERT_TRUE(WaitFor([&] { return ExitCount() == 1; }, 15000));
    const Clock::time_point lost = m_host.times.back();
    EXPECT_EQ(m_host.messages.back().wParam, TERMINAL_EXIT_LOST);

    long long lastFromUnit = -1;
    for (const std::string& line : sim.TranscriptLines("unit "))
        lastFromUnit = std::max(lastFromUnit, Stamp(line));
    // The unit logs the probe as a packet only: it no longer reads messages.
    const std::vector<std::string> probes = sim.TranscriptLines("host packet 4 ");
    ASSERT_EQ(probes.size(), 1u);
    ASSERT_GT(lastFromUnit, 0);
    const long long silence = Millis(lost) - lastFromUnit;
    EXPECT_GE(silence, 990);
    EXPECT_LE(silence, 3000);
    // The probe went out after half a second of silence; its answer was given half a second more.
    EXPECT_GE(Stamp(probes[0]) - lastFromUnit, 480);
    EXPECT_GE(Millis(lost) - Stamp(probes[0]), 480);
    // Reported once; the session stays until the main dialog ends it.
    QApplication::processEvents();
    EXPECT_EQ(ExitCount(), 1);
    EXPECT_TRUE(m_wnd->IsSessionActive());
}

TEST_F(TerminalWndTest, ASecondIdentityReportsARestart)
{
    SimUnitProcess sim(3, m_registry.Folder(), {"--restart-at", "3"});
    StartSession(sim);
    ASSERT_TRUE(WaitFor([&] { return ExitCount() == 1; }));
    EXPECT_EQ(m_host.messages.back().wParam, TERMINAL_EXIT_RESTARTED);
    EXPECT_EQ(m_host.Count(APPDLG_CONNECT_MSG), 1);
    // The timer stopped with the restart: no lost unit follows it.
    EXPECT_FALSE(WaitFor([&] { return ExitCount() > 1; }, 1500));
}

TEST_F(TerminalWndTest, AnIdentityThatNeverComesEndsTheSessionAfterThreeSeconds)
{
    SimUnitProcess sim(4, m_registry.Folder(), {"--timestamps", "--no-identity"});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(m_wnd->OpenSession(sim.PortName()));
    m_wnd->RequestIdentity();
    ASSERT_TRUE(WaitFor([&] { return !m_prompts.MessageBoxes().empty(); }, 15000));
    const Clock::time_point shown = Clock::now();
    const auto box = m_prompts.MessageBoxes().back();
    EXPECT_EQ(box.text, "TIMEOUT: Cannot communicate with Ostrakine.");
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.style, MB_ICONERROR | MB_OK);
    EXPECT_EQ(m_prompts.BeepCount(), 1);
    EXPECT_FALSE(m_wnd->IsSessionActive());
    EXPECT_EQ(m_host.Count(APPDLG_CONNECT_MSG), 0);

    const std::vector<std::string> acks = sim.TranscriptLines("unit ack 1");
    ASSERT_EQ(acks.size(), 1u);
    const long long wait = Millis(shown) - Stamp(acks[0]);
    EXPECT_GE(wait, 2990);
    EXPECT_LE(wait, 6000);
}

TEST_F(TerminalWndTest, APortThatTakesNoBytesNeverFreezesTheWindow)
{
    // The unit's end of the terminal reads nothing, so the queue towards it fills up.
    linktest::Pty pty;
    ASSERT_TRUE(pty.Ok());
    linktest::ScopedPortName name(5, pty.Device());
    ASSERT_TRUE(m_wnd->OpenSession("COM5"));
    const int side = open(pty.Device().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(side, 0);
    linktest::FillQueue(side);

    // The window's thread keeps turning while the hello waits for the port: the longest gap
    // between the ticks of a 20 ms timer stays far below the write's one-second time-out.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(20);
    QTimer::singleShot(50, m_wnd, [this] { m_wnd->RequestIdentity(); });
    // The unit never answers: the session ends after three seconds, as with a silent unit.
    ASSERT_TRUE(WaitFor([&] { return !m_prompts.MessageBoxes().empty(); }, 15000));
    EXPECT_EQ(m_prompts.MessageBoxes().back().text, "TIMEOUT: Cannot communicate with Ostrakine.");
    EXPECT_GE(clock.elapsed(), 2990);
    EXPECT_LT(longest, LINK_WRITE_TIMEOUT_MS / 2);
    EXPECT_FALSE(m_wnd->IsSessionActive());
    close(side);
}

TEST_F(TerminalWndTest, KeysGoOutAsConsoleInputWithTheirCodesAndRepeatCounts)
{
    SimUnitProcess sim(5, m_registry.Folder(), {"--no-echo"});
    StartSession(sim);
    const struct {
        int key;
        const char* text;
        int count;
    } keys[] = {
        {Qt::Key_A, "a", 3},         {Qt::Key_End, "", 3},          {Qt::Key_Home, "", 1},
        {Qt::Key_Left, "", 2},       {Qt::Key_Right, "", 1},        {Qt::Key_Delete, "", 1},
        {Qt::Key_Up, "", 1},         {Qt::Key_Down, "", 4},         {Qt::Key_F1, "", 1},
        {Qt::Key_Return, "\r", 1},   {Qt::Key_Backspace, "\b", 2},  {Qt::Key_Tab, "\t", 1},
        {Qt::Key_Escape, "\x1b", 1}, {Qt::Key_Eacute, "\u00e9", 1}, {Qt::Key_C, "\x03", 1},
    };
    const std::vector<int> expected = {'a', 'a', 'a', 5, 1, 2, 6, 4, 13, 8, 8, 9, 27, 0xE9, 3};
    m_wnd->setFocus();
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text), false,
                        quint16(k.count));
        QApplication::sendEvent(m_wnd, &press);
        EXPECT_TRUE(press.isAccepted()) << "the console keeps every key: " << k.key;
    }
    auto inputs = [&sim] {
        std::vector<int> bytes;
        for (const std::string& line : sim.TranscriptLines("host message ")) {
            int number = 0, code = 0;
            unsigned first = 0, second = 0;
            if (std::sscanf(line.c_str(), "host message %d %d len=2 %x %x", &number, &code, &first,
                            &second) == 4 &&
                code == CMD_CONSOLE_INPUT)
                bytes.push_back(int(second));
        }
        return bytes;
    };
    ASSERT_TRUE(WaitFor([&] { return inputs().size() >= expected.size(); }));
    EXPECT_EQ(inputs(), expected);
    // The console never echoes by itself: what shows comes from the unit alone.
    QApplication::processEvents();
    EXPECT_EQ(m_wnd->Text(), "Application started");
}

TEST_F(TerminalWndTest, ASessionStartsOnlyOnceAndNotOnAPortThatCannotOpen)
{
    EXPECT_FALSE(m_wnd->OpenSession("COM7"));
    EXPECT_FALSE(m_wnd->IsSessionActive());
    EXPECT_TRUE(m_wnd->isEnabled());
    m_wnd->RequestIdentity();
    EXPECT_FALSE(m_wnd->IsIdentityPending());

    SimUnitProcess sim(6, m_registry.Folder());
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(m_wnd->OpenSession(sim.PortName()));
    EXPECT_FALSE(m_wnd->OpenSession(sim.PortName()));
    EXPECT_TRUE(m_wnd->IsSessionActive());
    m_wnd->CloseSession();
    EXPECT_TRUE(sim.TranscriptLines("host ").empty()) << "nothing goes out before the hello";
}
