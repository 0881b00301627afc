// Tests of the packet link against a pseudo-terminal whose other end the test plays as the unit:
// packets on the wire, sync hunting, reassembly, both queues and the listener's start and end.
#include "serialparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/resource.h>
#include <thread>

#include "linktestsupport.h"

using namespace linktest;

namespace
{

// Keeps every message and counts acknowledgements.
class RecordingLink : public CSerialParser
{
  public:
    ~RecordingLink() override { StopLink(); }
    std::vector<Bytes> messages;
    int acks = 0;

  protected:
    void OnMessage(const uint8_t* message, size_t length) override
    {
        messages.emplace_back(message, message + length);
    }
    void OnAck() override { ++acks; }
};

// A listener that ends before it runs, as one whose first port-event wait fails.
class BrokenListenerLink : public RecordingLink
{
  protected:
    int ReceiveLoop() override { return 1; }
};

class SerialParserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        m_name = std::make_unique<ScopedPortName>(2, m_pty.Device());
    }

    // Starts the link and lets the unit send the sync, so acknowledgements count; a message after
    // it tells when the listener has taken it.
    void Start(RecordingLink& link, bool sync = true)
    {
        ASSERT_TRUE(link.StartLink(m_owner.Owner(), "COM2"));
        if (!sync)
            return;
        m_pty.Write({0x02, 0xFF, 0x03, PKT_LAST_FRAGMENT, RPL_CONSOLE_TEXT});
        PumpUntilMessages(link, 1);
        ASSERT_EQ(link.messages.size(), 1u);
        link.messages.clear();
    }

    void PumpUntilMessages(RecordingLink& link, size_t count, int ms = 3000)
    {
        m_owner.Pump(
            link, [&] { return link.messages.size() >= count; }, ms);
    }

    Pty m_pty;
    std::unique_ptr<ScopedPortName> m_name;
    OwnerQueue m_owner;
};

TEST_F(SerialParserTest, MessagesGoOutOnePacketPerAcknowledgement)
{
    struct Case {
        size_t length;
        std::vector<size_t> packetLengths; // payload bytes of each packet
    } cases[] = {
        {0, {0}},      {1, {1}},       {30, {30}},
        {31, {30, 1}}, {60, {30, 30}}, {1024, std::vector<size_t>(34, 30)},
    };
    cases[5].packetLengths.push_back(4); // 34 full packets and one of 4: 35 in all

    RecordingLink link;
    Start(link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes message(c.length);
        for (size_t i = 0; i < c.length; ++i)
            message[i] = static_cast<uint8_t>(i * 7 + c.length);
        ASSERT_TRUE(link.Send(message.data(), message.size()));
        Bytes collected;
        for (size_t p = 0; p < c.packetLengths.size(); ++p) {
            // The first packet goes out at once; every later one only after an acknowledgement.
            Bytes packet = m_pty.ReadPacket();
            ASSERT_EQ(packet.size(), c.packetLengths[p] + 2) << "packet " << p;
            EXPECT_EQ(packet[0], c.packetLengths[p] + 2);
            bool last = p + 1 == c.packetLengths.size();
            EXPECT_EQ(packet[1], last ? PKT_LAST_FRAGMENT : PKT_FRAGMENT);
            collected.insert(collected.end(), packet.begin() + 2, packet.end());
            EXPECT_TRUE(m_pty.Quiet(20)) << "a packet went out without an acknowledgement";
            int acks = link.acks;
            m_pty.Write({0x02, PKT_ACK});
            m_owner.Pump(
                link, [&] { return link.acks > acks; }, 2000);
        }
        EXPECT_EQ(collected, message);
    }
}

TEST_F(SerialParserTest, BytesBeforeTheSyncAreIgnoredAndItIsHuntedOnlyOnce)
{
    RecordingLink link;
    Start(link, false);
    uint8_t two[40];
    for (uint8_t i = 0; i < 40; ++i)
        two[i] = i;
    ASSERT_TRUE(link.Send(two, sizeof two)); // two packets
    EXPECT_EQ(m_pty.ReadPacket().size(), 32u);
    // Noise, a message and an acknowledgement before the sync count for nothing.
    Bytes before{0x02, 0x40, 0x03, 0x81, 0x07, 0xFF, 0x02};
    m_pty.Write(before);
    m_pty.Write({0x02, PKT_ACK});
    EXPECT_TRUE(m_pty.Quiet(100));
    m_owner.PumpFor(link, 50);
    EXPECT_TRUE(link.messages.empty());
    EXPECT_EQ(link.acks, 0);

    // Sync, then a fragment, a second sync (read as a packet of an unknown type, which drops the
    // partial message), then a whole message.
    Bytes stream{0x02, 0xFF, 0x04,   PKT_FRAGMENT, 'a', 'b', 0x02, 0xFF, 0x03, PKT_LAST_FRAGMENT,
                 'c',  0x02, PKT_ACK};
    m_pty.Write(stream);
    m_owner.Pump(
        link, [&] { return link.acks == 1 && link.messages.size() == 1; }, 3000);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], (Bytes{'c'}));
    EXPECT_EQ(link.acks, 1);
    EXPECT_EQ(m_pty.ReadPacket(),
              (Bytes{12, PKT_LAST_FRAGMENT, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

TEST_F(SerialParserTest, PacketsSplitAcrossReadsAndBadLengthsAreHandled)
{
    RecordingLink link;
    Start(link);
    Bytes message(70);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(0xF0 - i);
    // Lengths that no packet has (0, 1, 33, 255) are skipped one byte at a time.
    Bytes wire{0x00, 0x01, 0x21, 0xFF};
    Bytes packets = Packets(message);
    wire.insert(wire.end(), packets.begin(), packets.end());
    // One byte per write, so every packet arrives over many port events.
    for (uint8_t b : wire) {
        m_pty.Write({b});
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    PumpUntilMessages(link, 1);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], message);
}

TEST_F(SerialParserTest, AnAcknowledgementBetweenFragmentsLeavesTheMessageWhole)
{
    RecordingLink link;
    Start(link);
    Bytes mine(45, 0x11);
    ASSERT_TRUE(link.Send(mine.data(), mine.size()));
    EXPECT_EQ(m_pty.ReadPacket().size(), 32u);

    Bytes theirs(50);
    for (size_t i = 0; i < theirs.size(); ++i)
        theirs[i] = static_cast<uint8_t>(i);
    Bytes wire = Packets(theirs);
    // The acknowledgement lands between the unit's two fragments.
    wire.insert(wire.begin() + 32, {0x02, PKT_ACK});
    m_pty.Write(wire);
    PumpUntilMessages(link, 1);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], theirs);
    EXPECT_EQ(link.acks, 1);
    EXPECT_EQ(m_pty.ReadPacket().size(), 17u); // the second packet went out on that ack
}

TEST_F(SerialParserTest, ADrainInTheMiddleOfAMessageLosesNothing)
{
    RecordingLink link;
    Start(link);
    Bytes theirs(75, 0x5A);
    theirs[0] = RPL_CONSOLE_TEXT;
    Bytes wire = Packets(theirs);
    // The first fragment arrives and is drained on its own, as a drain prompted by an
    // acknowledgement would take it.
    m_pty.Write(Bytes(wire.begin(), wire.begin() + 32));
    m_pty.Write({0x02, PKT_ACK});
    m_owner.Pump(
        link, [&] { return link.acks == 1; }, 2000);
    ASSERT_EQ(link.acks, 1);
    EXPECT_TRUE(link.messages.empty());
    m_pty.Write(Bytes(wire.begin() + 32, wire.end()));
    PumpUntilMessages(link, 1);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], theirs);
}

TEST_F(SerialParserTest, AMessageOverTheMaximumIsDroppedWhole)
{
    RecordingLink link;
    Start(link);
    Bytes tooLong(LINK_MAX_MESSAGE + 76, 0x33);
    Bytes longest(LINK_MAX_MESSAGE, 0x44);
    Bytes after{RPL_RESULT, 0};
    Bytes empty;
    Bytes wire = Packets(tooLong);
    for (const Bytes* m : {&longest, &after, &empty}) {
        Bytes p = Packets(*m);
        wire.insert(wire.end(), p.begin(), p.end());
    }
    m_pty.Write(wire);
    PumpUntilMessages(link, 3);
    m_owner.PumpFor(link, 50);
    ASSERT_EQ(link.messages.size(), 3u);
    EXPECT_EQ(link.messages[0], longest);
    EXPECT_EQ(link.messages[1], after);
    EXPECT_EQ(link.messages[2], empty); // an empty last fragment is an empty message
}

TEST_F(SerialParserTest, TheReceiveSideNeverDropsAnUnreadPacket)
{
    RecordingLink link;
    Start(link);
    // Far more packets than the ring holds arrive while the owner is busy elsewhere.
    const int count = 200;
    Bytes wire;
    for (int i = 0; i < count; ++i) {
        Bytes p = Packets({RPL_CONSOLE_TEXT, static_cast<uint8_t>(i)});
        wire.insert(wire.end(), p.begin(), p.end());
    }
    m_pty.Write(wire);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PumpUntilMessages(link, count, 5000);
    ASSERT_EQ(link.messages.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(link.messages[static_cast<size_t>(i)][1], static_cast<uint8_t>(i));
}

TEST_F(SerialParserTest, AFullSendQueueRefusesTheWholeMessage)
{
    RecordingLink link;
    Start(link);
    Bytes block(LINK_MAX_MESSAGE, 0x66);
    EXPECT_FALSE(link.Send(Bytes(LINK_MAX_MESSAGE + 1).data(), LINK_MAX_MESSAGE + 1));
    ASSERT_TRUE(link.Send(block.data(), block.size()));  // 35 packets, one of them written
    EXPECT_FALSE(link.Send(block.data(), block.size())); // 34 waiting + 35 > 63
    Bytes fits(29 * LINK_MAX_PAYLOAD, 0x77);             // 34 + 29 = 63
    EXPECT_TRUE(link.Send(fits.data(), fits.size()));
    uint8_t one = CMD_KEEPALIVE;
    EXPECT_FALSE(link.Send(&one, 1));

    // On the wire: the first message whole, then the second; nothing of the refused one.
    Bytes collected;
    for (int p = 0; p < 35 + 29; ++p) {
        Bytes packet = m_pty.ReadPacket();
        ASSERT_GE(packet.size(), 2u);
        collected.insert(collected.end(), packet.begin() + 2, packet.end());
        m_pty.Write({0x02, PKT_ACK});
        int acks = link.acks;
        m_owner.Pump(
            link, [&] { return link.acks > acks; }, 2000);
    }
    Bytes expected = block;
    expected.insert(expected.end(), fits.begin(), fits.end());
    EXPECT_EQ(collected, expected);
    EXPECT_TRUE(m_pty.Quiet(50));
    EXPECT_TRUE(link.Send(&one, 1));
}

TEST_F(SerialParserTest, StartAndStop)
{
    // A port that cannot be opened, or is held, gives false.
    RecordingLink link;
    TempFolder folder;
    ScopedPortName missing(9, folder.File("no-such-device")); // whatever this machine has
    EXPECT_FALSE(link.StartLink(m_owner.Owner(), "COM9"));
    EXPECT_FALSE(link.IsOpen());
    CSerialPort holder;
    ASSERT_EQ(holder.Open("COM2", 2048, 2048), 0u);
    EXPECT_FALSE(link.StartLink(m_owner.Owner(), "COM2"));
    holder.Close();

    // A listener that ends before the link stands: false, at once, and the port is closed again.
    BrokenListenerLink broken;
    auto start = Clock::now();
    EXPECT_FALSE(broken.StartLink(m_owner.Owner(), "COM2"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(broken.IsOpen());

    // A link that stood can be started again and stopped any number of times.
    ASSERT_TRUE(link.StartLink(m_owner.Owner(), "COM2"));
    ASSERT_TRUE(link.StartLink(m_owner.Owner(), "COM2"));
    uint8_t hello = CMD_HELLO;
    EXPECT_TRUE(link.Send(&hello, 1));
    EXPECT_EQ(m_pty.ReadPacket(), (Bytes{0x03, PKT_LAST_FRAGMENT, CMD_HELLO}));
    link.StopLink();
    link.StopLink();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Send(&hello, 1));
    link.DispatchReceived();
    link.SendNextPacket();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Starts a link with address space for little more than what the process has now, so a thread's
// stack no longer fits (the limit binds root as well); exits 0 when the start failed cleanly.
[[noreturn]] void StartWithoutRoomForAThread(CSerialParser::Owner owner)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit old{};
    if (pages <= 0 || getrlimit(RLIMIT_AS, &old) != 0)
        std::_Exit(2);
    rlimit tight = old;
    tight.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20);
    RecordingLink link;
    if (setrlimit(RLIMIT_AS, &tight) != 0)
        std::_Exit(3);
    bool started = link.StartLink(std::move(owner), "COM2");
    bool open = link.IsOpen();
    setrlimit(RLIMIT_AS, &old);
    // With room again the same link starts.
    bool later = link.StartLink([](const LinkNotification&) {}, "COM2");
    link.StopLink();
    std::_Exit(!started && !open && later ? 0 : 1);
}
#endif

TEST_F(SerialParserTest, NoThreadForTheListenerMeansNoLink)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory needs room that this test takes away";
#else
    // In a fresh process: one that ran threads before keeps their stacks for new ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithoutRoomForAThread(m_owner.Owner()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(SerialParserTest, NotificationsComeForWholeMessagesAndAcknowledgementsOnly)
{
    RecordingLink link;
    Start(link);
    int base = m_owner.ReceivedCount();
    m_pty.Write({0x04, PKT_FRAGMENT, 1, 2});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_owner.PumpFor(link, 50);
    EXPECT_EQ(m_owner.ReceivedCount(), base);
    m_pty.Write({0x03, PKT_LAST_FRAGMENT, 3, 0x02, PKT_ACK});
    m_owner.Pump(
        link, [&] { return m_owner.ReceivedCount() == base + 2; }, 2000);
    m_owner.PumpFor(link, 50);
    EXPECT_EQ(m_owner.ReceivedCount(), base + 2);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], (Bytes{1, 2, 3}));
}

TEST_F(SerialParserTest, TheWriterReportsItsSendsOnlyWhenAsked)
{
    RecordingLink link;
    Start(link);
    auto reports = [&] {
        const auto& kept = m_owner.Kept();
        return std::count_if(kept.begin(), kept.end(),
                             [](const LinkNotification& n) { return n.code == LINKMSG_SENT; });
    };
    auto acknowledge = [&] {
        const int acks = link.acks;
        m_pty.Write({0x02, PKT_ACK});
        return m_owner.Pump(
            link, [&] { return link.acks > acks; }, 2000);
    };

    // Not asked: the packet goes out without a report.
    const uint8_t keepAlive = CMD_KEEPALIVE;
    ASSERT_TRUE(link.Send(&keepAlive, 1));
    EXPECT_EQ(m_pty.ReadPacket().size(), 3u);
    ASSERT_TRUE(acknowledge());
    m_owner.PumpFor(link, 50);
    EXPECT_EQ(reports(), 0);

    // Asked: every packet that leaves the writer idle is reported; the send queue is empty only
    // after the last one, which went out after the unit's acknowledgement.
    link.SetReportSent(true);
    const Bytes message(31, 0x55);
    ASSERT_TRUE(link.Send(message.data(), message.size()));
    EXPECT_EQ(m_pty.ReadPacket().size(), 32u);
    ASSERT_TRUE(m_owner.Pump(
        link, [&] { return reports() == 1; }, 2000));
    EXPECT_FALSE(link.SendQueueEmpty());
    ASSERT_TRUE(acknowledge());
    EXPECT_EQ(m_pty.ReadPacket().size(), 3u);
    ASSERT_TRUE(m_owner.Pump(
        link, [&] { return reports() == 2; }, 2000));
    EXPECT_TRUE(link.SendQueueEmpty());
}

TEST_F(SerialParserTest, APortThatTakesNothingNeverHoldsUpTheOwner)
{
    RecordingLink link;
    Start(link);
    // Another writer fills the terminal's queue towards the unit, which reads nothing.
    int side = open(m_pty.Device().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(side, 0);
    linktest::FillQueue(side);

    // The owner's thread hands the packet over and goes on; the writer waits for the port.
    Bytes packet(LINK_MAX_PAYLOAD, 0x01);
    auto start = Clock::now();
    EXPECT_TRUE(link.Send(packet.data(), packet.size()));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(LINK_WRITE_TIMEOUT_MS / 2));
    // Meanwhile the unit's messages still arrive.
    m_pty.Write(Packets({RPL_CONSOLE_TEXT, 'x'}));
    PumpUntilMessages(link, 1);
    ASSERT_EQ(link.messages.size(), 1u);
    EXPECT_EQ(link.messages[0], (Bytes{RPL_CONSOLE_TEXT, 'x'}));
    // The writer gives the packet up after its time-out.
    bool gaveUp = false;
    for (auto end = Clock::now() + std::chrono::seconds(15); Clock::now() < end;) {
        if ((gaveUp = link.SendQueueEmpty()))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gaveUp);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(LINK_WRITE_TIMEOUT_MS / 2));

    // The next packet stalls the same way (the time-out discarded the queue: fill it again);
    // stopping the link calls its write off at once.
    linktest::FillQueue(side);
    int acks = link.acks;
    m_pty.Write({0x02, PKT_ACK});
    m_owner.Pump(
        link, [&] { return link.acks > acks; }, 3000);
    EXPECT_TRUE(link.Send(packet.data(), packet.size()));
    const bool pending = !link.SendQueueEmpty();
    start = Clock::now();
    link.StopLink();
    if (pending) {
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(LINK_WRITE_TIMEOUT_MS / 2));
    }
    close(side);
}

TEST_F(SerialParserTest, TheListenerEndsQuietlyWhenTheUnitHangsUp)
{
    RecordingLink link;
    Start(link);
    m_pty.Write(Packets({RPL_RESULT, 0}));
    PumpUntilMessages(link, 1);
    m_pty.CloseMaster();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint8_t keepAlive = CMD_KEEPALIVE;
    link.Send(&keepAlive, 1);
    link.DispatchReceived();
    link.StopLink();
    EXPECT_EQ(link.messages.size(), 1u);
}

TEST(LinkProtocolTest, RepliesShorterThanTheirCodeNeedsAreOnlySignsOfLife)
{
    struct Case {
        Bytes message;
        bool complete;
    } cases[] = {
        {{RPL_RESULT}, false},
        {{RPL_RESULT, 0}, true},
        {{RPL_IDENTITY, 0xA0, 1, 2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, false},
        {{RPL_IDENTITY, 0xA0, 1, 2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}, true},
        {{RPL_FLASH_SECTORS}, false},
        {{RPL_FLASH_SECTORS, 9}, true},
        {{RPL_CONSOLE_TEXT}, true},
        {{RPL_FLASH_DONE}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.size() >= RequiredReplyLength(c.message[0]), c.complete)
            << int(c.message[0]) << " of " << c.message.size();

    LinkIdentity identity;
    const Bytes& full = cases[3].message;
    EXPECT_FALSE(
        LinkIdentity::FromMessage(cases[2].message.data(), cases[2].message.size(), &identity));
    ASSERT_TRUE(LinkIdentity::FromMessage(full.data(), full.size(), &identity));
    EXPECT_EQ(identity.Model(), 0xA0);
    EXPECT_EQ(identity.BuildHigh(), 1);
    EXPECT_EQ(identity.BuildLow(), 2);
    EXPECT_EQ(identity.Name(), "ABCDEFGHIJ");
    EXPECT_EQ(identity.bytes[13], 0);
    Bytes notIdentity = full;
    notIdentity[0] = RPL_RESULT;
    EXPECT_FALSE(LinkIdentity::FromMessage(notIdentity.data(), notIdentity.size(), &identity));
}

TEST(EstimateDownloadSecondsTest, FollowsTheWireCost)
{
    struct Case {
        uint32_t size;
        int seconds;
    } cases[] = {
        {0, 0},     {1, 0},           {1023, 0},      {1024, 0},
        {16368, 4}, {1023 * 100, 30}, {1015776, 305}, {0xFFFFFFFFu, 1293327},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateDownloadSeconds(c.size), c.seconds) << c.size;
}

} // namespace
