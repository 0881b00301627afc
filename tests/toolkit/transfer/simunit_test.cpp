// Whole conversations with the simulated unit over a pseudo-terminal: debug and flash downloads,
// flash programming, a console session, and every fault the unit can inject.
#include "serialparser.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include "coldfireapp.h"
#include "debugdownloadlink.h"
#include "flashdownloadlink.h"
#include "flashprogramlink.h"
#include "linktestsupport.h"

using namespace linktest;

namespace
{

constexpr const char* kPort = "COM7";

class SimUnitTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    // Starts the simulated unit with its transcript and image files in the test's folder.
    void StartUnit(std::vector<std::string> args)
    {
        args.insert(args.end(),
                    {"--transcript", Transcript(), "--save-image", m_folder.File("image.bin"),
                     "--save-unpacked", m_folder.File("unpacked.bin")});
        m_name.reset();
        m_unit = std::make_unique<SimUnit>(args);
        ASSERT_TRUE(m_unit->Ok());
        m_name = std::make_unique<ScopedPortName>(7, m_unit->Device());
    }
    std::string Transcript() const { return m_folder.File("transcript.txt"); }
    std::string TranscriptText() const { return ReadText(Transcript()); }
    Bytes Saved(const char* name) const
    {
        std::string text = ReadText(m_folder.File(name));
        return Bytes(text.begin(), text.end());
    }

    TempFolder m_folder;
    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<ScopedPortName> m_name;
};

// Keeps its own copy of the unpacked bytes of a synthetic image.
struct SyntheticImage {
    CAppImage image;
    Bytes unpacked;

    explicit SyntheticImage(size_t size, uint16_t model = 0)
    {
        ok = MakeSyntheticImage(image, size, model);
        // Unpacking the image again gives back what went in; keep that for the comparisons.
        unpacked.resize(size);
        lzo_uint length = size;
        ok = ok &&
             lzo1x_decompress_safe(image.m_image.get(), image.m_imageSize, unpacked.data(), &length,
                                   nullptr) == LZO_E_OK &&
             length == size;
    }
    Bytes Packed() const
    {
        return Bytes(image.m_image.get(), image.m_image.get() + image.m_imageSize);
    }
    bool ok = false;
};

TEST_F(SimUnitTest, ADebugDownloadArrivesByteForByte)
{
    SyntheticImage synthetic(60000);
    ASSERT_TRUE(synthetic.ok);
    StartUnit({});
    CDebugDownloadLink link;
    DownloadOutcome outcome = RunDownload(link, kPort, synthetic.image);
    ASSERT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.timedOut);
    int blocks = static_cast<int>((synthetic.image.m_imageSize + 1022) / 1023);
    EXPECT_EQ(outcome.blocksDone, blocks);
    // Identity, hello answered, header answered, each block, the end.
    std::vector<int> expected{LINKMSG_IDENTITY, CMD_HELLO, CMD_DEBUG_HEADER};
    expected.insert(expected.end(), static_cast<size_t>(blocks), CMD_DEBUG_BLOCK);
    expected.push_back(CMD_DEBUG_END);
    EXPECT_EQ(outcome.codes, expected);

    EXPECT_EQ(Saved("image.bin"), synthetic.Packed());
    EXPECT_EQ(Saved("unpacked.bin"), synthetic.unpacked);
    std::string transcript = TranscriptText();
    EXPECT_EQ(CountLines(transcript, "host message"), blocks + 3);
    EXPECT_EQ(CountLines(transcript, "unit sync"), 1);
    EXPECT_EQ(CountLines(transcript, "download ok AppD"), 1);
    // Every packet of the host was acknowledged, and each went out only after the one before was.
    EXPECT_EQ(CountLines(transcript, "host packet"), CountLines(transcript, "unit ack"));
}

TEST_F(SimUnitTest, ARealApplicationDownloadsByteForByte)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools (gcc-m68k-linux-gnu) are not installed";
    ColdFireAppOptions options;
    options.kind = ColdFireAppKind::Debug;
    options.padBytes = 30000;
    ColdFireApp app;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_folder.Path(), "app", options, app, error)) << error;
    CAppImage image;
    InitAppImage(image);
    ASSERT_TRUE(LoadAppFile(app.elfPath, image, MidiFiles::Allowed));
    ASSERT_EQ(image.m_kind, IMAGE_KIND_DEBUG);

    StartUnit({"--model", "0"});
    CDebugDownloadLink link;
    DownloadOutcome outcome = RunDownload(link, kPort, image);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(Saved("image.bin"),
              Bytes(image.m_image.get(), image.m_image.get() + image.m_imageSize));
    EXPECT_EQ(Saved("unpacked.bin"), app.flat);
    // The header the unit read is the image's own.
    std::string transcript = TranscriptText();
    char line[160];
    std::snprintf(line, sizeof line,
                  "download header AppD size=%u low=%08X high=%08X checksum=%08X",
                  image.m_imageSize, image.m_lowAddress, image.m_highAddress, image.m_checksum);
    EXPECT_NE(transcript.find(line), std::string::npos) << transcript.substr(0, 2000);
    FreeAppImage(image);
}

TEST_F(SimUnitTest, EveryFaultEndsTheDownloadAsTheProtocolSays)
{
    SyntheticImage synthetic(5000); // a few blocks
    ASSERT_TRUE(synthetic.ok);
    int blocks = static_cast<int>((synthetic.image.m_imageSize + 1022) / 1023);
    ASSERT_GE(blocks, 2);
    std::string endCommand = std::to_string(3 + blocks); // hello, header, blocks, end
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int cancelAfterBlocks;
        bool ok;
        int result; // -1: none
        bool timedOut;
        int blocksDone; // -1: any
    } cases[] = {
        {"no fault", {}, -1, true, -1, false, blocks},
        {"bad data at the first block", {"--result-at", "3:2"}, -1, false, 2, false, 0},
        {"bad model at the header", {"--result-at", "2:5"}, -1, false, 5, false, 0},
        // The sync still comes first, so the host hears the answer.
        {"a result in answer to the hello", {"--result-at", "1:5"}, -1, false, 5, false, 0},
        {"unknown failure at the end",
         {"--result-at", endCommand + ":9"},
         -1,
         false,
         9,
         false,
         blocks},
        {"silence from the second block", {"--silent-from", "4"}, -1, false, -1, true, 1},
        {"no sync", {"--no-sync"}, -1, false, -1, true, 0},
        {"no identity", {"--no-identity"}, -1, false, -1, true, 0},
        {"slow acknowledgements", {"--ack-delay-ms", "3"}, -1, true, -1, false, blocks},
        {"a missing acknowledgement", {"--drop-ack", "4"}, -1, false, -1, true, 0},
        {"the unit asks to abort", {"--abort-at", "3"}, -1, false, 3, false, 2},
        {"the user cancels", {}, 1, false, 3, false, 2},
        {"the unit restarts", {"--restart-at", "3"}, -1, false, 2, false, -1},
        {"replies in small pieces",
         {"--chunk", "3", "--chunk-delay-ms", "1"},
         -1,
         true,
         -1,
         false,
         blocks},
        {"noise before the sync", {"--garbage", "40"}, -1, true, -1, false, blocks},
        {"a unit of another model", {"--model", "0xA0"}, -1, false, 5, false, 0},
        // A reply too short for its code is only a sign of life: the download waits on.
        {"an identity without its body", {"--short-reply-at", "1"}, -1, false, -1, true, 0},
        {"a result without its byte", {"--short-reply-at", "3"}, -1, false, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartUnit(c.args);
        CDebugDownloadLink link;
        // A download that should time out waits 1.5 s of silence; one that should not gets the
        // dialog's 3 s, so a busy machine does not end it early.
        int watchdogMs = c.timedOut ? 1500 : 3000;
        DownloadOutcome outcome =
            RunDownload(link, kPort, synthetic.image, watchdogMs, c.cancelAfterBlocks);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.timedOut, c.timedOut);
        if (c.blocksDone >= 0) {
            EXPECT_EQ(outcome.blocksDone, c.blocksDone);
        }
        std::string transcript = TranscriptText();
        EXPECT_EQ(CountLines(transcript, "download ok"), c.ok ? 1 : 0);
        if (c.result == RESULT_CANCELED) {
            // The abort replaced the next step.
            EXPECT_NE(transcript.find(" 4 len=1 04\n"), std::string::npos) << transcript;
        }
        m_unit.reset();
    }
}

TEST_F(SimUnitTest, TheUnitRefusesDamagedDownloads)
{
    SyntheticImage synthetic(5000);
    ASSERT_TRUE(synthetic.ok);
    struct Case {
        const char* what;
        std::function<void(CAppImage&)> damage;
    } cases[] = {
        {"a checksum that does not fit",
         [](CAppImage& i) {
             i.m_checksum ^= 1;
             MakeImageHeader(i, i.m_header);
         }},
        {"a changed byte", [](CAppImage& i) { i.m_image[i.m_imageSize / 2] ^= 0x40; }},
        {"a size the header does not announce",
         [](CAppImage& i) {
             i.m_imageSize -= 1; // the header still says one byte more
         }},
        {"a header of lower-case digits",
         [](CAppImage& i) {
             for (char& c : i.m_header)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppImage copy;
        std::memcpy(copy.m_header, synthetic.image.m_header, sizeof copy.m_header);
        copy.m_imageSize = synthetic.image.m_imageSize;
        copy.m_checksum = synthetic.image.m_checksum;
        copy.m_model = synthetic.image.m_model;
        copy.m_kind = synthetic.image.m_kind;
        copy.m_lowAddress = synthetic.image.m_lowAddress;
        copy.m_highAddress = synthetic.image.m_highAddress;
        copy.m_entry = synthetic.image.m_entry;
        copy.m_image.reset(new uint8_t[copy.m_imageSize]);
        std::memcpy(copy.m_image.get(), synthetic.image.m_image.get(), copy.m_imageSize);
        c.damage(copy);
        StartUnit({});
        CDebugDownloadLink link;
        DownloadOutcome outcome = RunDownload(link, kPort, copy);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.result, RESULT_BAD_DATA);
        EXPECT_EQ(CountLines(TranscriptText(), "download bad"), 1);
        m_unit.reset();
    }
}

// The flash programming link's commands by code.
void SendCommand(CFlashProgramLink& link, uint8_t code)
{
    switch (code) {
    case CMD_HELLO:
        link.SendHello();
        break;
    case CMD_FLASH_PROGRAM:
        link.SendProgram();
        break;
    case CMD_ABORT:
        link.SendAbort();
        break;
    default:
        link.SendKeepAlive();
        break;
    }
}

TEST_F(SimUnitTest, FlashDownloadThenProgrammingReportsEveryStep)
{
    SyntheticImage synthetic(3000);
    ASSERT_TRUE(synthetic.ok);
    StartUnit({"--flash-steps", "10", "--flash-step-ms", "5", "--name", "UNIT-1234"});
    {
        CFlashDownloadLink link;
        DownloadOutcome outcome = RunDownload(link, kPort, synthetic.image);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.codes.back(), CMD_FLASH_END);
    }
    CFlashProgramLink link;
    OwnerQueue owner;
    ASSERT_TRUE(link.StartLink(owner.Owner(), kPort));
    SendCommand(link, CMD_HELLO);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return !owner.Kept().empty() && owner.Kept().back().code == LINKMSG_IDENTITY; },
        3000));
    const LinkNotification& identity = owner.Kept().back();
    EXPECT_TRUE(identity.hasIdentity);
    EXPECT_EQ(identity.identity.Model(), 0);
    EXPECT_EQ(identity.identity.BuildHigh(), 1);
    EXPECT_EQ(identity.identity.BuildLow(), 0);
    EXPECT_EQ(identity.identity.Name(), "UNIT-1234 ");
    EXPECT_EQ(identity.identity.bytes[13], 0);
    SendCommand(link, CMD_KEEPALIVE);
    SendCommand(link, CMD_FLASH_PROGRAM);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return owner.Kept().back().code == RPL_FLASH_DONE; }, 5000));
    std::vector<int> progress;
    for (const LinkNotification& n : owner.Kept()) {
        if (n.code == RPL_FLASH_SECTORS) {
            EXPECT_EQ(n.value, 10);
        }
        if (n.code != LINKMSG_ALIVE && n.code != LINKMSG_IDENTITY)
            progress.push_back(n.code);
    }
    std::vector<int> expected{RPL_FLASH_SECTORS};
    expected.insert(expected.end(), 10, RPL_FLASH_STEP);
    expected.push_back(RPL_FLASH_DONE);
    EXPECT_EQ(progress, expected);
    int alive = 0;
    for (const LinkNotification& n : owner.Kept())
        alive += n.code == LINKMSG_ALIVE;
    EXPECT_EQ(alive, 3); // hello, keep-alive, program: each acknowledged

    // Nothing left to program: the unit says bad data.
    owner.ClearKept();
    SendCommand(link, CMD_FLASH_PROGRAM);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return !owner.Kept().empty() && owner.Kept().back().code == LINKMSG_RESULT; },
        3000));
    EXPECT_EQ(owner.Kept().back().value, RESULT_BAD_DATA);
}

TEST_F(SimUnitTest, AnAbortStopsFlashProgramming)
{
    SyntheticImage synthetic(3000);
    ASSERT_TRUE(synthetic.ok);
    // Two seconds of programming: the abort lands long before the end, even on a busy machine.
    StartUnit({"--flash-steps", "50", "--flash-step-ms", "40"});
    {
        CFlashDownloadLink link;
        ASSERT_TRUE(RunDownload(link, kPort, synthetic.image).ok);
    }
    CFlashProgramLink link;
    OwnerQueue owner;
    ASSERT_TRUE(link.StartLink(owner.Owner(), kPort));
    SendCommand(link, CMD_HELLO);
    SendCommand(link, CMD_FLASH_PROGRAM);
    auto steps = [&] {
        int n = 0;
        for (const LinkNotification& k : owner.Kept())
            n += k.code == RPL_FLASH_STEP;
        return n;
    };
    ASSERT_TRUE(owner.Pump(
        link, [&] { return steps() >= 2; }, 5000));
    SendCommand(link, CMD_ABORT);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return owner.Kept().back().code == LINKMSG_RESULT; }, 3000));
    EXPECT_EQ(owner.Kept().back().value, RESULT_CANCELED);
    owner.PumpFor(link, 200);
    for (const LinkNotification& n : owner.Kept())
        EXPECT_NE(n.code, RPL_FLASH_DONE);
    EXPECT_LT(steps(), 50);
}

// Talks as the console's link does: every message and acknowledgement is a sign of life, console
// text is collected. The console's own link belongs to the windowed toolkit and writes what the
// unit sends into a terminal buffer and screen only; its sessions with this unit are tried in the
// console window's tests. Here the unit's console is tried over the packet link alone, so the
// text is kept as it came.
class ConsoleLink : public CSerialParser
{
  public:
    ~ConsoleLink() override { StopLink(); }
    void SendCommand(uint8_t code, int character = -1)
    {
        uint8_t message[2] = {code, static_cast<uint8_t>(character)};
        Send(message, character < 0 ? 1 : 2);
    }
    std::string text;

  protected:
    void OnMessage(const uint8_t* message, size_t length) override
    {
        Notify(LINKMSG_ALIVE, 0);
        if (length == 0 || length < RequiredReplyLength(message[0]))
            return;
        if (message[0] == RPL_IDENTITY) {
            LinkNotification n;
            n.code = LINKMSG_IDENTITY;
            n.hasIdentity = LinkIdentity::FromMessage(message, length, &n.identity);
            Notify(n);
        } else if (message[0] == RPL_CONSOLE_TEXT) {
            text.append(reinterpret_cast<const char*>(message + 1), length - 1);
        }
    }
    void OnAck() override { Notify(LINKMSG_ALIVE, 0); }
};

TEST_F(SimUnitTest, AConsoleSessionRunsEchoesKeepsAliveAndSeesARestart)
{
    StartUnit({"--console", "Ready\\r\\n", "--restart-at", "7"});
    ConsoleLink link;
    OwnerQueue owner;
    ASSERT_TRUE(link.StartLink(owner.Owner(), kPort));
    auto identities = [&] {
        int n = 0;
        for (const LinkNotification& k : owner.Kept())
            n += k.code == LINKMSG_IDENTITY;
        return n;
    };
    link.SendCommand(CMD_HELLO);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return identities() == 1; }, 3000));
    link.SendCommand(CMD_RUN);
    link.SendCommand(CMD_KEEPALIVE);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return link.text == "Ready\r\n"; }, 3000))
        << link.text;
    for (int c : {'h', 'i', '\r'})
        link.SendCommand(CMD_CONSOLE_INPUT, c); // the 4th to 6th commands
    ASSERT_TRUE(owner.Pump(
        link, [&] { return link.text == "Ready\r\nhi\r\n"; }, 3000))
        << link.text;
    // The seventh command makes the unit restart: a second identity arrives.
    link.SendCommand(CMD_KEEPALIVE);
    ASSERT_TRUE(owner.Pump(
        link, [&] { return identities() == 2; }, 3000));
    link.StopLink();

    std::string transcript = TranscriptText();
    size_t run = transcript.find("host message 2 8 len=1");
    size_t keepAlive = transcript.find("host message 3 16 len=1");
    ASSERT_NE(run, std::string::npos);
    ASSERT_NE(keepAlive, std::string::npos);
    EXPECT_LT(run, keepAlive);
    EXPECT_EQ(CountLines(transcript, "unit sync"), 2);
}

} // namespace
