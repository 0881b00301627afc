// Writing an application into the unit's flash memory against the simulated unit over a
// pseudo-terminal: the set-up's figures, the download, the question, the keep-alive cycle, the
// progress and every way the programming can end.
#include "appdlg.h"
#include "appimage.h"
#include "bitmapstatic.h"
#include "coldfireapp.h"
#include "controlid.h"
#include "flashconfirmdlg.h"
#include "flashdownloaddlg.h"
#include "flashprogramdlg.h"
#include "flashsetupdlg.h"
#include "linktestsupport.h"
#include "midifile.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "toolkitres.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

const char* const SETTINGS_KEY = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";
const char* const BURNED = "OK. FLASH memory has been succesfully burned.";

int Count(const std::vector<int>& codes, int code)
{
    return int(std::count(codes.begin(), codes.end(), code));
}

QWidget* TopLevel(int id)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QString::number(id))
            return widget;
    return nullptr;
}

// What the programming dialog showed when it ended.
struct ProgressSeen {
    int maximum = -1;
    int value = -1;
};

class FlashTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
        // The bar as it stood when the programming dialog gave its final message.
        m_prompts.OnPrompt([this](const CScriptedPromptService::Prompt& prompt) {
            if (prompt.kind != CScriptedPromptService::Kind::MessageBox)
                return;
            if (auto* bar = FindControl<QProgressBar>(TopLevel(CFlashProgramDlg::IDD),
                                                      CFlashProgramDlg::IDC_PROGRESS)) {
                m_seen.maximum = bar->maximum();
                m_seen.value = bar->value();
            }
        });
    }

    // Downloads a synthetic application for programming, as the flash download dialog does.
    bool Download(const SimUnitProcess& sim)
    {
        CAppImage image;
        InitAppImage(image);
        if (!linktest::MakeSyntheticImage(image, 6000))
            return false;
        CFlashDownloadDlg download("/apps/flash.elf", sim.PortName(), image, &m_parent);
        const bool ok = download.exec() == QDialog::Accepted;
        FreeAppImage(image);
        // What the download told the main dialog is not the programming's concern.
        WaitFor([this] { return m_parent.Count(APPDLG_DISCONNECT_MSG) > 0; }, 3000);
        QApplication::processEvents();
        m_prompts.Clear();
        m_parent.messages.clear();
        return ok;
    }

    // Answers the question once the unit has identified itself and, when keepAlives is given,
    // once the unit has seen that many keep-alives; answer IDOK or IDCANCEL. Never answers when
    // answer is 0.
    void AnswerConfirmation(int answer, const SimUnitProcess* sim = nullptr, int keepAlives = 0)
    {
        WhenModal(CFlashConfirmDlg::IDD, [this, answer, sim, keepAlives](QDialog* dialog) {
            m_confirmShown = true;
            if (answer == 0)
                return true;
            if (m_parent.Count(APPDLG_CONNECT_MSG) == 0)
                return false;
            if (sim && Count(sim->HostCodes(), CMD_KEEPALIVE) < keepAlives)
                return false;
            FindControl<QPushButton>(dialog, answer)->click();
            return true;
        });
    }

    // Runs the programming dialog under a deadline: a dialog that never ends fails the test
    // instead of hanging it.
    int Program(const std::string& port, qint64* elapsed = nullptr)
    {
        CFlashProgramDlg program(port, &m_parent);
        bool stuck = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            stuck = true;
            if (auto* confirm = program.Confirmation())
                confirm->done(QDialog::Rejected);
            program.done(-1);
        });
        deadline.start(20000);
        QElapsedTimer clock;
        clock.start();
        const int result = program.exec();
        if (elapsed)
            *elapsed = clock.elapsed();
        EXPECT_FALSE(stuck) << "the programming dialog did not end by itself";
        m_stillOpenConfirm = program.Confirmation() != nullptr;
        return result;
    }

    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
    MessageRecorder m_parent;
    ProgressSeen m_seen;
    bool m_confirmShown = false;
    bool m_stillOpenConfirm = false;
};

} // namespace

TEST_F(FlashTest, TheFlashButtonRunsSetUpDownloadAndProgramming)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    ColdFireApp app;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "flashapp", {}, app, error)) << error;
    registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", app.elfPath);
    CAppImage image;
    InitAppImage(image);
    ASSERT_TRUE(LoadAppFile(app.elfPath, image, MidiFiles::Allowed));

    SimUnitProcess sim(2, m_registry.Folder(), {"--flash-steps", "10", "--flash-step-ms", "20"});
    ASSERT_TRUE(sim.Started());
    CAppDlg dlg;
    dlg.show();
    std::string used, free;
    WhenModal(CFlashSetupDlg::IDD, [&](QDialog* setup) {
        auto* ok = FindControl<QPushButton>(setup, IDOK);
        if (!ok->isEnabled())
            return false;
        EXPECT_EQ(setup->windowTitle(), "Application to FLASH setup");
        used = FindControl<QLabel>(setup, CFlashSetupDlg::IDC_FLASH_USED)->text().toStdString();
        free = FindControl<QLabel>(setup, CFlashSetupDlg::IDC_FLASH_FREE)->text().toStdString();
        ok->click();
        return true;
    });
    // The question comes while the main dialog says that the unit is being programmed.
    bool pictureShown = false;
    WhenModal(CFlashConfirmDlg::IDD, [&](QDialog* confirm) {
        const auto* state = FindControl<QLabel>(&dlg, CAppDlg::IDC_STATE);
        if (state->text() != " Programming...")
            return false;
        EXPECT_EQ(confirm->windowTitle(), "Start FLASH programming");
        const auto* picture = FindControl<CBitmapStatic>(confirm, CFlashConfirmDlg::IDC_PICTURE);
        pictureShown = picture && !picture->GetBitmap().isNull() &&
                       picture->GetBitmap().size() == LoadBitmapResource(IDB_FLASH_WARNING).size();
        FindControl<QPushButton>(confirm, IDOK)->click();
        return true;
    });
    FindControl<QPushButton>(&dlg, CAppDlg::IDC_FLASH)->click();

    EXPECT_EQ(used, std::to_string(image.m_imageSize) + " Bytes ");
    EXPECT_EQ(free, std::to_string(GetFreeFlash(image)) + " Bytes ");
    EXPECT_TRUE(pictureShown);
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, BURNED);
    EXPECT_EQ(boxes[0].caption, "Flash Programming");
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(m_seen.maximum, 10);
    EXPECT_EQ(m_seen.value, 10);

    // The unit got the image with the flash commands, then the hello and the programming command.
    const auto codes = sim.HostCodes();
    const int blocks = int((image.m_imageSize + 1022) / 1023);
    std::vector<int> download = {CMD_HELLO, CMD_FLASH_HEADER};
    download.insert(download.end(), blocks, CMD_FLASH_BLOCK);
    download.push_back(CMD_FLASH_END);
    download.push_back(CMD_HELLO);
    ASSERT_GE(codes.size(), download.size() + 1);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + long(download.size())), download);
    EXPECT_EQ(Count(codes, CMD_FLASH_PROGRAM), 1);
    EXPECT_EQ(Count(codes, CMD_DEBUG_BLOCK), 0);
    EXPECT_EQ(sim.TranscriptLines("download ok AppD").size(), 1u);
    // The unit notes its report once the bytes have gone out, which may be just after the host
    // has read them.
    EXPECT_TRUE(WaitFor([&] { return sim.TranscriptLines("flash done").size() == 1; }, 5000));

    // Back to idle: every button, no connection.
    for (int id : {CAppDlg::IDC_DEBUG, CAppDlg::IDC_FLASH, CAppDlg::IDC_MIDI, CAppDlg::IDC_EXIT,
                   CAppDlg::IDC_ABOUT})
        EXPECT_TRUE(FindControl<QWidget>(&dlg, id)->isEnabled()) << id;
    EXPECT_TRUE(
        WaitFor([&] { return FindControl<QLabel>(&dlg, CAppDlg::IDC_STATE)->text().isEmpty(); }));
    EXPECT_FALSE(dlg.IndicatorRunning());
    FreeAppImage(image);
}

TEST_F(FlashTest, TheSetUpShowsTheFlashAnApplicationLeavesAndRefusesBootCode)
{
    // An application of 40000 bytes (read back from a MIDI file, which keeps its size exact) needs
    // 40000 + 32800 bytes: the sectors up to 128 KB.
    CAppImage big;
    ASSERT_TRUE(linktest::MakeSyntheticImage(big, 100000, 0, 3, linktest::Content::Noise));
    big.m_imageSize = 40000;
    big.m_checksum = 1;
    MakeImageHeader(big, big.m_header);
    const std::string midi = m_registry.Folder() + "/big.mid";
    ASSERT_TRUE(WriteMidiFile(midi, big, nullptr));
    registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", midi);

    CAppImage image;
    InitAppImage(image);
    std::string used, free, time;
    WhenModal(CFlashSetupDlg::IDD, [&](QDialog* setup) {
        if (!FindControl<QPushButton>(setup, IDOK)->isEnabled())
            return false;
        used = FindControl<QLabel>(setup, CFlashSetupDlg::IDC_FLASH_USED)->text().toStdString();
        free = FindControl<QLabel>(setup, CFlashSetupDlg::IDC_FLASH_FREE)->text().toStdString();
        time = FindControl<QLabel>(setup, CFlashSetupDlg::IDC_TIME)->text().toStdString();
        // The debug set-up's log controls have no place here.
        EXPECT_EQ(FindControl<QWidget>(setup, 1017), nullptr);
        EXPECT_EQ(FindControl<QWidget>(setup, 1024), nullptr);
        setup->reject();
        return true;
    });
    {
        CFlashSetupDlg setup(image);
        EXPECT_EQ(setup.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(used, "40000 Bytes ");
    EXPECT_EQ(free, "917504 Bytes ");
    EXPECT_EQ(time, std::to_string(EstimateDownloadSeconds(40000)) + " seconds ");
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    FreeAppImage(big);
    FreeAppImage(image);

    if (!HaveColdFireTools())
        return;
    ColdFireApp boot;
    ColdFireAppOptions options;
    options.kind = ColdFireAppKind::Boot;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "boot", options, boot, error)) << error;
    registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", boot.elfPath);
    registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app1", "");
    bool okEnabled = true;
    WhenModal(CFlashSetupDlg::IDD, [&](QDialog* setup) {
        if (m_prompts.MessageBoxes().empty())
            return false;
        okEnabled = FindControl<QPushButton>(setup, IDOK)->isEnabled();
        setup->reject();
        return true;
    });
    CAppImage refused;
    InitAppImage(refused);
    {
        CFlashSetupDlg setup(refused);
        setup.exec();
    }
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_prompts.MessageBoxes()[0].text, "Cannot open application file.");
    EXPECT_FALSE(okEnabled);
    FreeAppImage(refused);
}

TEST_F(FlashTest, ConfirmedProgrammingKeepsTheUnitAliveAndFillsTheBar)
{
    SimUnitProcess sim(3, m_registry.Folder(), {"--flash-steps", "10", "--flash-step-ms", "30"});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(Download(sim));
    // The user takes a while: the host keeps the unit alive meanwhile, one keep-alive half a
    // second after each answer.
    AnswerConfirmation(IDOK, &sim, 3);
    EXPECT_EQ(Program(sim.PortName()), QDialog::Accepted);

    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, BURNED);
    EXPECT_EQ(boxes[0].caption, "Flash Programming");
    EXPECT_EQ(m_seen.maximum, 10);
    EXPECT_EQ(m_seen.value, 10);
    // The unit notes its report once the bytes have gone out, which may be just after the host
    // has read them.
    EXPECT_TRUE(WaitFor([&] { return sim.TranscriptLines("flash done").size() == 1; }, 5000));
    const auto codes = sim.HostCodes();
    EXPECT_GE(Count(codes, CMD_KEEPALIVE), 3);
    EXPECT_EQ(Count(codes, CMD_ABORT), 0);

    // The main dialog heard of the unit as being programmed, and of its end.
    ASSERT_TRUE(WaitFor([&] { return m_parent.Count(APPDLG_DISCONNECT_MSG) > 0; }));
    ASSERT_GE(m_parent.Count(APPDLG_CONNECT_MSG), 1);
    const auto& connect = *std::find_if(
        m_parent.messages.begin(), m_parent.messages.end(),
        [](const MessageRecorder::Message& m) { return m.name == APPDLG_CONNECT_MSG; });
    EXPECT_EQ(reinterpret_cast<const char*>(connect.wParam), std::string(" Programming..."));
    EXPECT_TRUE(connect.hasIdentity);
}

TEST_F(FlashTest, DecliningSendsTheAbortAndEndsWithoutAMessage)
{
    SimUnitProcess sim(4, m_registry.Folder());
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(Download(sim));
    AnswerConfirmation(IDCANCEL);
    EXPECT_EQ(Program(sim.PortName()), QDialog::Rejected);
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    ASSERT_TRUE(WaitFor([&] { return Count(sim.HostCodes(), CMD_ABORT) == 1; }, 3000));
    const auto codes = sim.HostCodes();
    EXPECT_EQ(codes.back(), CMD_ABORT);
    EXPECT_EQ(Count(codes, CMD_FLASH_PROGRAM), 0);
    EXPECT_TRUE(sim.TranscriptLines("flash start").empty());
}

TEST_F(FlashTest, DecliningASilentUnitEndsWithinTheDeadlineAndKeepsTheWindowsAlive)
{
    // The unit identifies itself, then answers nothing: the abort stays behind the keep-alive
    // that the unit never acknowledges.
    SimUnitProcess sim(6, m_registry.Folder(), {"--silent-from", "2"});
    ASSERT_TRUE(sim.Started());
    QElapsedTimer declined;
    bool eventsRan = false;
    QObject context;
    WhenModal(CFlashConfirmDlg::IDD, [&](QDialog* dialog) {
        if (m_parent.Count(APPDLG_CONNECT_MSG) == 0)
            return false;
        FindControl<QPushButton>(dialog, IDCANCEL)->click();
        declined.start();
        // Fires only when the application's events run while the abort waits.
        QTimer::singleShot(50, &context, [&] { eventsRan = true; });
        return true;
    });
    EXPECT_EQ(Program(sim.PortName()), QDialog::Rejected);
    ASSERT_TRUE(declined.isValid());
    const qint64 waited = declined.elapsed();
    EXPECT_TRUE(eventsRan) << "the user-interface thread stood still while the abort waited";
    // The abort had its half second, and no more.
    EXPECT_GE(waited, 400);
    EXPECT_LT(waited, 2500);
    // The keep-alive's time-out does not report a lost unit after the user said no.
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    const auto codes = sim.HostCodes();
    EXPECT_EQ(Count(codes, CMD_ABORT), 0);
    EXPECT_EQ(Count(codes, CMD_FLASH_PROGRAM), 0);
    ASSERT_TRUE(WaitFor([&] { return m_parent.Count(APPDLG_DISCONNECT_MSG) > 0; }));
}

TEST_F(FlashTest, EachFailureClosesTheQuestionAndEndsInItsMessage)
{
    const struct {
        std::vector<std::string> options;
        int answer; // how the user answers the question (0: not at all)
        const char* caption;
        const char* text;
        unsigned icon;
        int minimumMs; // the time-outs end no earlier than this
    } cases[] = {
        // The unit never says who it is: 3000 ms after the hello.
        {{"--no-identity"},
         0,
         "ERROR: timeout",
         "Cannot communicate with Ostrakine.",
         MB_ICONERROR,
         2990},
        // The first keep-alive is never acknowledged: 500 ms after it went out.
        {{"--silent-from", "2"},
         0,
         "ERROR: timeout",
         "TIMEOUT: Communication lost with Ostrakine.",
         MB_ICONERROR,
         490},
        // Failing results of the programming command (with nothing downloaded, the unit says
        // bad data).
        {{}, IDOK, "ERROR: bad data", "Ostrakine has received bad data.", MB_ICONWARNING, 0},
        {{"--program-result", "5"},
         IDOK,
         "ERROR: bad model",
         "This application can't run in this Ostrakine model.",
         MB_ICONWARNING,
         0},
        {{"--program-result", "7"},
         IDOK,
         "ERROR: unknown",
         "Something was wrong!",
         MB_ICONWARNING,
         0},
        // The unit asks to abort while the user thinks: the host aborts at once, and the unit's
        // "canceled" is reported here although the user pressed nothing.
        {{"--abort-at", "1"},
         0,
         "ERROR: canceled",
         "User has canceled downloading.",
         MB_ICONWARNING,
         0},
    };
    int com = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SimUnitProcess sim(com, m_registry.Folder(), c.options);
        com = com % 8 + 1;
        ASSERT_TRUE(sim.Started());
        m_prompts.Clear();
        m_confirmShown = false;
        AnswerConfirmation(c.answer);
        qint64 elapsed = 0;
        EXPECT_EQ(Program(sim.PortName(), &elapsed), QDialog::Rejected);
        // A unit that asks to abort at once may close the question before anyone saw it.
        if (c.minimumMs > 0 || c.answer != 0) {
            EXPECT_TRUE(m_confirmShown);
        }
        EXPECT_FALSE(m_stillOpenConfirm);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const auto boxes = m_prompts.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].style & MB_ICONMASK, c.icon);
        EXPECT_GE(elapsed, c.minimumMs);
        EXPECT_TRUE(sim.TranscriptLines("flash done").empty());
        ASSERT_TRUE(WaitFor([&] { return m_parent.Count(APPDLG_DISCONNECT_MSG) > 0; }));
        m_parent.messages.clear();
    }
}

TEST_F(FlashTest, APortThatCannotBeOpenedIsReportedWithoutAQuestion)
{
    AnswerConfirmation(IDOK);
    EXPECT_EQ(Program("COM7"), QDialog::Rejected);
    EXPECT_FALSE(m_confirmShown);
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR: port unavailable");
    EXPECT_EQ(boxes[0].text, "Cannot connect with Ostrakine.");
}
