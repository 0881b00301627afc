// The debug download dialog against the simulated unit over a pseudo-terminal: a real application
// byte for byte, block boundaries, cancel, and every failure the unit can cause.
#include "appimage.h"
#include "coldfireapp.h"
#include "controlid.h"
#include "debugdownloaddlg.h"
#include "linkprotocol.h"
#include "scriptedpromptservice.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <zlib.h>

namespace
{

// A boot image of n bytes, as the unit checks it: header text, checksum, unpacked.
void MakeBootImage(CAppImage& image, size_t n)
{
    // Clears what the image held before, so that the fields not set below have their reset values.
    ResetAppImage(image);
    image.m_kind = IMAGE_KIND_BOOT;
    image.m_imageSize = uint32_t(n);
    image.m_lowAddress = 0;
    image.m_highAddress = uint32_t(n);
    image.m_entry = 0;
    image.m_image = std::make_unique<uint8_t[]>(n);
    // The pattern repeats after 256 bytes, which does not divide the block length of 1023.
    // Neighbouring blocks therefore differ: the first starts with 3, the second with 1023 * 7 + 3
    // = 7164, which is 252 as a byte.
    for (size_t i = 0; i < n; ++i)
        image.m_image[i] = uint8_t(i * 7 + 3);
    // Computed over the finished bytes, so it must follow the loop. adler32 starts from 1 by
    // definition.
    image.m_checksum = uint32_t(adler32(1L, image.m_image.get(), uInt(n)));
    // Comes last because the header is made from the fields above. Whoever changes a field
    // afterwards has to make the header again, as the model test at the end does.
    MakeImageHeader(image, image.m_header);
}

// Run drives one whole download and leaves the dialog's last state in the members at the end. A
// test starts its simulated unit, calls Run, and then compares the result, those members, the
// prompts and the unit's transcript.
class DebugDownloadTest : public ::testing::Test
{
  protected:
    // Far beyond the watchdog's 3000 ms, even on a loaded machine.
    static constexpr int DEADLINE_MS = 20000;

    void SetUp() override { EnsureApp(); }

    // Runs the download dialog; gives its result.
    int Run(const std::string& port, const CAppImage& image,
            std::function<void(CDebugDownloadDlg&)> whileRunning = nullptr)
    {
        // The recorder is the dialog's parent and so receives the messages the dialog sends to its
        // owner.
        CDebugDownloadDlg dialog("/apps/test.elf", port, image, &m_parent);
        if (whileRunning)
            whileRunning(dialog);
        // A download that nothing ends (a watchdog that is not started again after a message)
        // fails here instead of hanging the test.
        bool stuck = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        // -1 is neither Accepted nor Rejected, so a forced end cannot pass for a normal result.
        // The flag makes the failure visible even to a test that does not look at the result.
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            stuck = true;
            dialog.done(-1);
        });
        // Has to be started before exec, which does not return until the dialog ends. The timer
        // fires in the event loop that exec runs.
        deadline.start(DEADLINE_MS);
        const int result = dialog.exec();
        EXPECT_FALSE(stuck) << "the download dialog did not end by itself";
        // The dialog is closed but still exists, so its controls can be read for what they showed
        // last.
        m_blocksText = FindControl<QLabel>(&dialog, 1011)->text().toStdString();
        m_progress = FindControl<QProgressBar>(&dialog, 1009)->value();
        m_userCanceled = dialog.UserCanceled();
        return result;
    }

    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
    MessageRecorder m_parent;
    // This and the two members below hold the state of the most recent Run; a further Run in the
    // same test overwrites them.
    std::string m_blocksText;
    int m_progress = -1;
    bool m_userCanceled = false;
};

} // namespace

TEST_F(DebugDownloadTest, ARealApplicationArrivesByteForByte)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    ColdFireApp app;
    ColdFireAppOptions options;
    options.padBytes = 6000;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "debugapp", options, app, error)) << error;
    CAppImage image;
    InitAppImage(image);
    // The file is loaded into an image initialised just before; FreeAppImage at the end of the
    // test is its counterpart.
    ASSERT_TRUE(LoadAppFile(app.elfPath, image, MidiFiles::Allowed));

    SimUnitProcess sim(3, m_registry.Folder());
    ASSERT_TRUE(sim.Started());
    // Run returns when the dialog has ended, so the unit's file and transcript can be examined
    // right after it.
    ASSERT_EQ(Run(sim.PortName(), image), QDialog::Accepted);

    std::vector<uint8_t> received;
    ASSERT_TRUE(ReadWholeFile(sim.SavedImagePath(), received));
    EXPECT_EQ(received,
              std::vector<uint8_t>(image.m_image.get(), image.m_image.get() + image.m_imageSize));
    // Rounds up: 1023 bytes give 2045 / 1023 = 1 block, 1024 bytes give 2046 / 1023 = 2.
    const int blocks = int((image.m_imageSize + 1022) / 1023);
    // The complete conversation in order: greeting, header, the blocks, end. Comparing whole lists
    // also catches a message sent twice or one too many.
    std::vector<int> expected = {CMD_HELLO, CMD_DEBUG_HEADER};
    expected.insert(expected.end(), blocks, CMD_DEBUG_BLOCK);
    expected.push_back(CMD_DEBUG_END);
    EXPECT_EQ(sim.HostCodes(), expected);

    // The header message: code 5, three zero bytes and the image's 128 header characters.
    const auto header = sim.TranscriptLines("host message 2 5 len=132 ");
    ASSERT_EQ(header.size(), 1u);
    char hex[3];
    // The cast keeps a header character of 0x80 or more from being widened to a negative number,
    // which would print as more than two digits.
    std::snprintf(hex, sizeof hex, "%02X", uint8_t(image.m_header[0]));
    EXPECT_NE(header[0].find(std::string("05 00 00 00 ") + hex), std::string::npos) << header[0];
    EXPECT_EQ(sim.TranscriptLines("download ok AppD").size(), 1u);

    char count[32];
    // Both numbers have at least four digits: six blocks read "0006 of 0006".
    std::snprintf(count, sizeof count, "%04d of %04d", blocks, blocks);
    EXPECT_EQ(m_blocksText, count);
    EXPECT_EQ(m_progress, blocks);
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());

    // The disconnect message may reach the parent after exec has returned, so it is waited for and
    // not just counted.
    ASSERT_TRUE(WaitFor([&] { return m_parent.Count(APPDLG_DISCONNECT_MSG) > 0; }));
    ASSERT_EQ(m_parent.Count(APPDLG_CONNECT_MSG), 1);
    // The connect message is the first one recorded, and its wParam points to the text that goes
    // with it.
    EXPECT_EQ(reinterpret_cast<const char*>(m_parent.messages.front().wParam),
              std::string(" Downloading..."));
    EXPECT_TRUE(m_parent.messages.front().hasIdentity);
    FreeAppImage(image);
}

TEST_F(DebugDownloadTest, ImagesAreCutIntoBlocksOfAtMost1023Bytes)
{
    // 1023 bytes fill one block exactly, with no empty block after it. One byte more needs a
    // second block of length 1. 3000 = 1023 + 1023 + 954 shows a full block in the middle, with
    // the total running along.
    const struct {
        size_t size;
        std::vector<std::string> blocks;
        const char* count;
    } cases[] = {
        {1023, {"download block 0 len=1023 total=1023"}, "0001 of 0001"},
        {1024,
         {"download block 0 len=1023 total=1023", "download block 1 len=1 total=1024"},
         "0002 of 0002"},
        {3000,
         {"download block 0 len=1023 total=1023", "download block 1 len=1023 total=2046",
          "download block 2 len=954 total=3000"},
         "0003 of 0003"},
    };
    // Each case gets a unit on a port of its own, COM1 to COM3.
    int com = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CAppImage image;
        MakeBootImage(image, c.size);
        SimUnitProcess sim(com++, m_registry.Folder());
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(Run(sim.PortName(), image), QDialog::Accepted);
        // Blocks are numbered from 0 in the transcript, while the dialog's text counts from 1.
        EXPECT_EQ(sim.TranscriptLines("download block "), c.blocks);
        EXPECT_EQ(m_blocksText, c.count);
        std::vector<uint8_t> received;
        ASSERT_TRUE(ReadWholeFile(sim.SavedImagePath(), received));
        EXPECT_EQ(received.size(), c.size);
    }
}

TEST_F(DebugDownloadTest, EachFailureEndsInItsMessage)
{
    const struct {
        // For "--result-at" the number after the colon selects the report: 2 is bad data, 3
        // canceled, 5 bad model, and 9 stands for a code without a text of its own.
        std::vector<std::string> options;
        const char* caption;
        const char* text;
        unsigned icon;
        // True where the host is expected to send CMD_ABORT. A "canceled" that comes from the unit
        // by itself ends the download without one.
        bool sendsAbort;
    } cases[] = {
        {{"--result-at", "2:2"},
         "ERROR: bad data",
         "Ostrakine has received bad data.",
         MB_ICONWARNING,
         false},
        {{"--result-at", "3:3"},
         "ERROR: canceled",
         "User has canceled downloading.",
         MB_ICONWARNING,
         false},
        {{"--result-at", "2:5"},
         "ERROR: bad model",
         "This application can't run in this Ostrakine model.",
         MB_ICONWARNING,
         false},
        {{"--result-at", "4:9"}, "ERROR: unknown", "Something was wrong!", MB_ICONWARNING, false},
        // The unit's model does not fit the image: the host refuses on its own.
        {{"--model", "160"},
         "ERROR: bad model",
         "This application can't run in this Ostrakine model.",
         MB_ICONWARNING,
         false},
        // The unit asks to abort: the next step is the abort, answered by "canceled".
        {{"--abort-at", "2"},
         "ERROR: canceled",
         "User has canceled downloading.",
         MB_ICONWARNING,
         true},
        {{"--silent-from", "3"},
         "ERROR: timeout",
         "Cannot communicate with Ostrakine.",
         MB_ICONERROR,
         false},
        {{"--no-identity"},
         "ERROR: timeout",
         "Cannot communicate with Ostrakine.",
         MB_ICONERROR,
         false},
        // A result without its byte is a sign of life only: the download waits for the watchdog.
        {{"--short-reply-at", "3"},
         "ERROR: timeout",
         "Cannot communicate with Ostrakine.",
         MB_ICONERROR,
         false},
    };
    int com = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options.back());
        CAppImage image;
        // 5000 bytes make five blocks, four full ones and one of 908 bytes, so the steps named in
        // the options fall within the transfer.
        MakeBootImage(image, 5000);
        // The prompt service is shared by the cases; without this the boxes of earlier cases would
        // be counted again.
        m_prompts.Clear();
        SimUnitProcess sim(com, m_registry.Folder(), c.options);
        // Port numbers run from 1 to 8 and then start over: after 8 comes 8 % 8 + 1 = 1, which the
        // ninth case uses. Its former unit is gone by then, since it lived for one round of the
        // loop.
        com = com % 8 + 1;
        ASSERT_TRUE(sim.Started());
        QElapsedTimer clock;
        // Started ahead of the download, so opening the port is included. That can only lengthen
        // the time, and only a lower limit is checked.
        clock.start();
        EXPECT_EQ(Run(sim.PortName(), image), QDialog::Rejected);
        const qint64 elapsed = clock.elapsed();
        const auto boxes = m_prompts.MessageBoxes();
        // Asserted, not just expected, because the lines below read the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        // The watchdog: 3000 ms after the unit's last message, not earlier. The other failures
        // end at the unit's answer (their captions show it was not the watchdog), however slowly
        // a loaded machine runs them.
        if (std::string(c.caption) == "ERROR: timeout") {
            EXPECT_GE(elapsed, 2990);
        }
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].style & MB_ICONMASK, c.icon);
        EXPECT_EQ(m_prompts.BeepCount(), 1);
        const auto codes = sim.HostCodes();
        // The host's messages are counted over the whole conversation, so a second abort would
        // show as well.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), int(CMD_ABORT)), c.sendsAbort ? 1 : 0);
        // The flag stands for the dialog's Cancel button. It stays false even where the caption
        // says "canceled", because there the word comes from the unit's answer.
        EXPECT_FALSE(m_userCanceled);
    }
}

TEST_F(DebugDownloadTest, APortThatCannotBeOpenedIsReportedBeforeTheDialogShows)
{
    CAppImage image;
    MakeBootImage(image, 100);
    // No unit was started in this test, so there is no COM6 to open.
    EXPECT_EQ(Run("COM6", image), QDialog::Rejected);
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR: port unavailable");
    EXPECT_EQ(boxes[0].text, "Cannot connect with Ostrakine.");
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONERROR);
    // No port at all (the port list was empty) ends the same way.
    m_prompts.Clear();
    // The debug set-up dialog gives just such an empty name when no port is free.
    EXPECT_EQ(Run("", image), QDialog::Rejected);
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 1u);
}

TEST_F(DebugDownloadTest, CancelAbortsAtTheNextStepAndClosesWithoutAMessage)
{
    CAppImage image;
    // Exactly twenty full blocks, the number the count of sent blocks is compared with below.
    MakeBootImage(image, 20 * 1023);
    // The delayed answers stretch the transfer, which leaves time for the click to fall between
    // the first block and the last.
    SimUnitProcess sim(4, m_registry.Folder(), {"--ack-delay-ms", "3"});
    ASSERT_TRUE(sim.Started());
    const int result = Run(sim.PortName(), image, [](CDebugDownloadDlg&) {
        // Armed before exec is entered, for the dialog with id 136. Returning false asks to be
        // called again later; true ends the watching once Cancel has been clicked.
        WhenModal(136, [](QDialog* dialog) {
            // Once the first block is through, the user presses Cancel.
            if (FindControl<QProgressBar>(dialog, 1009)->value() < 1)
                return false;
            FindControl<QPushButton>(dialog, IDCANCEL)->click();
            return true;
        });
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(m_userCanceled);
    // A cancel by the user is no failure and gets no box, unlike the "canceled" that the unit
    // reports.
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    const auto codes = sim.HostCodes();
    ASSERT_FALSE(codes.empty());
    // The abort is the host's last word: no block and no end message follow it.
    EXPECT_EQ(codes.back(), int(CMD_ABORT));
    // Fewer than twenty blocks were sent, so the cancel really cut the transfer short.
    EXPECT_LT(std::count(codes.begin(), codes.end(), int(CMD_DEBUG_BLOCK)), 20);
    EXPECT_TRUE(sim.TranscriptLines("download ok").empty());
}

TEST_F(DebugDownloadTest, ThePathLabelIsTallEnoughForItsDescenders)
{
    CAppImage image;
    MakeBootImage(image, 100);
    CDebugDownloadDlg dialog("/apps/long_path/with_underscores/gjpqy.elf", "COM1", image,
                             &m_parent);
    dialog.show();
    // Lets the pending layout and show events run, so that the label has its final height when it
    // is measured.
    QApplication::processEvents();
    const auto* label = FindControl<QWidget>(&dialog, 1010);
    ASSERT_NE(label, nullptr);
    // The text is drawn one pixel in from the top and the bottom, in the dialog's font.
    EXPECT_GE(label->height(), QFontMetrics(dialog.font()).height() + 2);
    dialog.hide();
}

TEST_F(DebugDownloadTest, AUnitOfModelZeroTakesEveryImageAndAnImfsUnitItsOwn)
{
    // "160" is 0xA0 in decimal, so the third case is a match. A unit of model 0 takes both images,
    // but model 0 in the image does not work the same way: the last case is refused.
    const struct {
        const char* unitModel;
        uint16_t imageModel;
        int result;
    } cases[] = {
        {"0", 0x00, QDialog::Accepted},
        {"0", 0xA0, QDialog::Accepted},
        {"160", 0xA0, QDialog::Accepted},
        {"160", 0x00, QDialog::Rejected},
    };
    int com = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unitModel) + " " + std::to_string(c.imageModel));
        CAppImage image;
        MakeBootImage(image, 1500);
        image.m_model = c.imageModel;
        // MakeBootImage has already made a header for the old model. Without making it again,
        // header and field would disagree.
        MakeImageHeader(image, image.m_header);
        m_prompts.Clear();
        SimUnitProcess sim(com++, m_registry.Folder(), {"--model", c.unitModel});
        ASSERT_TRUE(sim.Started());
        EXPECT_EQ(Run(sim.PortName(), image), c.result);
        // A refused image must leave no completed download in the unit's transcript, and it brings
        // exactly one message box.
        EXPECT_EQ(sim.TranscriptLines("download ok").size(),
                  c.result == QDialog::Accepted ? 1u : 0u);
        EXPECT_EQ(m_prompts.MessageBoxes().size(), c.result == QDialog::Accepted ? 0u : 1u);
    }
}
