// The main dialog: the whole debug flow into a console session against the simulated unit, the
// session's end, the status line, and the keys and buttons that must do nothing.
#include "appapp.h"
#include "appdlg.h"
#include "appimage.h"
#include "coldfireapp.h"
#include "controlid.h"
#include "debugsetupdlg.h"
#include "hoverbutton.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "splashscreen.h"
#include "terminalwnd.h"
#include "uitestsupport.h"
#include "windowmessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// Drives a CAppDlg through its buttons, keys and handlers and checks what its labels, buttons and
// message boxes then show. Modal dialogs are met by WhenModal callbacks, and questions by answers
// given to m_prompts; both must be in place before the call that opens the dialog or asks, because
// that call comes back only when the dialog or question is done. The session tests build an
// application, start a simulated unit, confirm the debug set-up and then wait for the dialog to
// follow; they are skipped without the cross tools.
const char* const SETTINGS_KEY = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";
// ButtonStates gives its flags in this order, so {true, false, false, true, false} means that
// Debug and Exit are enabled and that Flash, MIDI and About are not.
const int BUTTONS[] = {CAppDlg::IDC_DEBUG, CAppDlg::IDC_FLASH, CAppDlg::IDC_MIDI, CAppDlg::IDC_EXIT,
                       CAppDlg::IDC_ABOUT};

class AppDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // These two names are the middle of the path in SETTINGS_KEY and must stay in step with
        // it, since the tests also write to that key directly. SetUp runs after the members are
        // built, so m_dlg already exists here.
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
    }

    bool Enabled(int id) { return FindControl<QWidget>(&m_dlg, id)->isEnabled(); }
    std::string Label(int id) { return FindControl<QLabel>(&m_dlg, id)->text().toStdString(); }
    std::vector<bool> ButtonStates()
    {
        std::vector<bool> states;
        for (int id : BUTTONS)
            states.push_back(Enabled(id));
        return states;
    }

    // Builds an application and makes it the newest recent file; false without the cross tools.
    bool PrepareApplication()
    {
        if (!HaveColdFireTools())
            return false;
        ColdFireApp app;
        std::string error;
        // ASSERT_TRUE needs a function that returns void, so a failed build is only recorded here,
        // with its error, and the function still gives true. False is kept for the missing tools,
        // which skip the test.
        EXPECT_TRUE(BuildColdFireApp(m_registry.Folder(), "app", {}, app, error)) << error;
        m_appPath = app.elfPath;
        // ConfirmSetup depends on this entry: it chooses no application itself and only waits
        // until OK is enabled.
        registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", m_appPath);
        return true;
    }

    // Presses OK in the debug set-up once the application has loaded.
    static void ConfirmSetup()
    {
        WhenModal(CDebugSetupDlg::IDD, [](QDialog* dialog) {
            auto* ok = FindControl<QPushButton>(dialog, IDOK);
            if (!ok->isEnabled())
                return false;
            ok->click();
            return true;
        });
    }

    // Members are built in this order and destroyed in reverse, so the QApplication, the registry
    // and the prompt service are there before the dialog and outlast it.
    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
    CAppDlg m_dlg;
    std::string m_appPath;
};

} // namespace

TEST(AppDlgFormat, TheStatusLineShowsModelBuildAndName)
{
    // The model number is not the raw byte: 0xA0 is shown as 1 and 0x01 as 0, both after the # and
    // as the first part of the build. The build bytes appear as two hex digits each, so 0x12 and
    // 0x05 give 12.05. The ten name characters are split 2-6-2, and a name that ends after two
    // characters keeps only the first hyphen.
    const struct {
        uint8_t model, buildHigh, buildLow;
        const char* name;
        const char* connection;
        const char* identity;
    } cases[] = {
        {0xA0, 0x12, 0x05, "AB12345678", " Connected to Ostrakine model#01 (build 1.12.05)",
         "AB-123456-78"},
        {0x00, 0x12, 0x05, "SIMULATED ", " Connected to Ostrakine model#00 (build 0.12.05)",
         "SI-MULATE-D "},
        {0x01, 0xFF, 0x00, "XY\0\0\0\0\0\0\0\0", " Connected to Ostrakine model#00 (build 0.FF.00)",
         "XY-"},
    };
    for (const auto& c : cases) {
        LinkIdentity identity;
        identity.bytes = {c.model, c.buildHigh, c.buildLow};
        // The name fills bytes 3 to 12. Copying by index carries the zero bytes of the third case
        // along, where a string copy would stop at the first; each name must therefore hold ten
        // characters.
        for (int i = 0; i < 10; ++i)
            identity.bytes[3 + i] = uint8_t(c.name[i]);
        EXPECT_EQ(CAppDlg::ConnectionText(identity), c.connection);
        EXPECT_EQ(CAppDlg::IdentityText(identity), c.identity);
    }
}

TEST_F(AppDlgTest, TheApplicationShowsTheSplashAndRunsTheDialogUntilItCloses)
{
    CAppApp app;
    bool splashShown = false;
    // InitInstance runs the dialog to its end, so the splash and the main window pointer can be
    // seen in use only from this callback.
    WhenModal(CAppDlg::IDD, [&splashShown, &app](QDialog* dialog) {
        splashShown = CSplashScreen::Instance() != nullptr;
        EXPECT_EQ(app.m_pMainWnd, dialog);
        dialog->close();
        return true;
    });
    // False is the normal result here: the dialog has already run and closed inside the call.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(splashShown);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The splash is reached through a static Instance(), so it is hidden here rather than left up
    // for a later test.
    CSplashScreen::HideSplashScreen();
    // The settings live under the names the application gave them.
    EXPECT_EQ(LoadPortIndex(), 0);
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, SETTINGS_KEY));
}

TEST_F(AppDlgTest, EscapeAndEnterDoNothingAndTheAcceleratorsOpenTheirFlows)
{
    m_dlg.show();
    // show() alone does not promise activation, and Qt matches window shortcuts only in the active
    // window.
    QApplication::setActiveWindow(&m_dlg);
    // A plain QDialog rejects itself on Escape and presses its default button on Enter, so staying
    // visible without a message box shows that both keys are held back.
    QTest::keyClick(&m_dlg, Qt::Key_Escape);
    QTest::keyClick(&m_dlg, Qt::Key_Return);
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.windowTitle(), "Ostrakine toolkit");
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());

    // Ctrl+D, Ctrl+F and Ctrl+M open the set-up of their flow; cancelling it leaves the dialog
    // idle.
    const struct {
        Qt::Key key;
        int dialog;
        const char* caption;
    } flows[] = {
        {Qt::Key_D, CDebugSetupDlg::IDD, "Application debug setup"},
        {Qt::Key_F, 137, "Application to FLASH setup"},
        {Qt::Key_M, 140, "Application to MIDI conversion"},
    };
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.caption);
        // Both results start with values that fail the checks below, so a set-up that never opens
        // cannot pass unnoticed.
        std::string shown;
        bool buttonsOff = false;
        WhenModal(flow.dialog, [&](QDialog* setup) {
            shown = setup->windowTitle().toStdString();
            buttonsOff = ButtonStates() == std::vector<bool>(5, false);
            setup->reject();
            return true;
        });
        // The set-up before took the activation with it.
        QApplication::setActiveWindow(&m_dlg);
        // The key press returns only after the callback has rejected the set-up, so shown and
        // buttonsOff are filled by the next line.
        QTest::keyClick(&m_dlg, flow.key, Qt::ControlModifier);
        EXPECT_EQ(shown, flow.caption);
        EXPECT_TRUE(buttonsOff);
        EXPECT_FALSE(m_dlg.IsSessionRunning());
        EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
        EXPECT_FALSE(Enabled(CAppDlg::IDC_CONSOLE));
    }
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
}

TEST_F(AppDlgTest, EachButtonShowsItsNameBelowItsIconAndTellsItsKey)
{
    const struct {
        int id;
        const char* name;
        const char* tip;
    } buttons[] = {
        {CAppDlg::IDC_DEBUG, "Debug", "Debug (Ctrl+D)"},
        {CAppDlg::IDC_FLASH, "Flash", "Flash (Ctrl+F)"},
        {CAppDlg::IDC_MIDI, "MIDI", "MIDI (Ctrl+M)"},
        {CAppDlg::IDC_EXIT, "Exit", "Exit"},
        {CAppDlg::IDC_ABOUT, "About", "About"},
    };
    m_dlg.show();
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.name);
        auto* button = FindControl<CHoverButton>(&m_dlg, expected.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), expected.name);
        EXPECT_EQ(button->toolTip().toStdString(), expected.tip);
        EXPECT_FALSE(button->Icon().isNull());
        // The icon lies inside the button, with room for the name below it, and the name is
        // drawn there: the rows below the icon are not all of the button's face colour.
        const QRect icon = button->IconRect();
        EXPECT_TRUE(button->rect().contains(icon));
        // QRect::bottom() is the icon's last row, not the one after it. An icon at y 4 that is 32
        // high has its bottom at 35, so the search for the name starts at row 37 and leaves row 36
        // as a gap.
        const int nameTop = icon.bottom() + 2;
        EXPECT_LE(nameTop + QFontMetrics(QApplication::font("QMessageBox")).ascent(),
                  button->height());
        const QImage image = button->grab().toImage();
        // The face colour is taken just inside the lower left corner, a spot that must stay free
        // of the icon and the name.
        const QRgb face = image.pixel(1, image.height() - 2);
        bool drawn = false;
        // The outermost pixels are left out, as a frame drawn there would count as a name. The
        // first pixel that differs ends both loops.
        for (int y = nameTop; y < image.height() - 1 && !drawn; ++y)
            for (int x = 1; x < image.width() - 1 && !drawn; ++x)
                drawn = image.pixel(x, y) != face;
        EXPECT_TRUE(drawn) << "no name below the icon";
        EXPECT_GE(button->width(),
                  QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(expected.name));
    }
}

TEST_F(AppDlgTest, AboutShowsTheVersionAndComesBackWithTheButtonsEnabled)
{
    bool sawVersion = false, buttonsOff = false;
    WhenModal(100, [&](QDialog* about) {
        // The |= keeps a hit whichever label carries the version, so the order of the labels does
        // not matter.
        for (QLabel* label : about->findChildren<QLabel*>())
            sawVersion |= label->text() == "Version 1.4.2";
        buttonsOff = !Enabled(CAppDlg::IDC_DEBUG);
        EXPECT_EQ(about->windowTitle(), "About Ostrakine toolkit");
        EXPECT_NE(FindControl<QWidget>(about, 1000), nullptr);
        EXPECT_NE(FindControl<QWidget>(about, 1002), nullptr);
        about->accept();
        return true;
    });
    // click() returns only after the callback has accepted the box, so both flags are final when
    // they are checked.
    FindControl<QPushButton>(&m_dlg, CAppDlg::IDC_ABOUT)->click();
    EXPECT_TRUE(sawVersion);
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
}

TEST_F(AppDlgTest, TheDialogsMenuCarriesTheAboutCommand)
{
    m_dlg.show();
    std::string item;
    bool aboutShown = false;
    // Both helpers are planted before the menu opens: one picks the item and notes its text, the
    // other accepts the box that the item leads to.
    ChooseFromNextMenu(&item);
    WhenModal(100, [&aboutShown](QDialog* about) {
        aboutShown = true;
        about->accept();
        return true;
    });
    m_dlg.ShowContextMenu(m_dlg.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(item, "&About Ostrakine Toolkit...");
    // The box may come up only after ShowContextMenu has returned, so the events are processed
    // until it has been seen.
    EXPECT_TRUE(WaitFor([&aboutShown] { return aboutShown; }, 3000));
}

TEST_F(AppDlgTest, DebugFlowRunsTheApplicationInTheConsoleUntilTheUnitRestarts)
{
    if (!PrepareApplication())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // The doubled backslashes pass the line end to the unit's process as the written characters
    // \r\n, not as control characters.
    SimUnitProcess sim(1, m_registry.Folder(), {"--console", "Hello from the unit\\r\\n"});
    ASSERT_TRUE(sim.Started());
    m_dlg.show();
    ConfirmSetup();
    // OnDebug returns with the session running. From here on the session moves only while events
    // are processed, which is why the checks on its progress go through WaitFor.
    m_dlg.OnDebug();

    ASSERT_TRUE(m_dlg.IsSessionRunning());
    // Debug stays enabled because pressing it during a session finishes that session; Exit stays
    // enabled because it asks first.
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_TRUE(Enabled(CAppDlg::IDC_CONSOLE));
    ASSERT_TRUE(WaitFor([&] {
        return m_dlg.Console()->Text().find("Hello from the unit") != std::string::npos &&
               Label(CAppDlg::IDC_STATE) == " Running...";
    }));
    EXPECT_EQ(Label(CAppDlg::IDC_CONNECTION), " Connected to Ostrakine model#00 (build 0.01.00)");
    EXPECT_EQ(Label(CAppDlg::IDC_IDENTITY), "SI-MULATE-D ");
    EXPECT_EQ(Label(CAppDlg::IDC_APPLICATION), m_appPath);
    EXPECT_TRUE(m_dlg.IndicatorRunning());
    EXPECT_EQ(m_dlg.ToolTipFor(FindControl<QWidget>(&m_dlg, CAppDlg::IDC_INDICATOR)), "Connected");
    // The console started the application and keeps the unit alive.
    ASSERT_TRUE(WaitFor([&] {
        // The transcript grows while the unit runs, so it is fetched again on each try, and one
        // matching line anywhere in it is enough.
        for (const std::string& line : sim.TranscriptLines("host message "))
            if (line.find(" 8 len=1 08") != std::string::npos)
                return true;
        return false;
    }));

    // Flash and MIDI do nothing during a session; Exit asks first, and No keeps it running.
    const size_t before = m_prompts.Prompts().size();
    // The handlers are called directly because a disabled button would swallow the click. The keys
    // then go to the console window, and the unchanged number of prompts shows that neither way
    // got through.
    m_dlg.OnFlash();
    m_dlg.OnMidi();
    QTest::keyClick(m_dlg.Console(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(m_dlg.Console(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(m_prompts.Prompts().size(), before);
    EXPECT_TRUE(m_dlg.IsSessionRunning());
    // The answer has to be there before OnExit, which asks and reads it within the call.
    m_prompts.AnswerMessageBox(IDNO);
    m_dlg.OnExit();
    ASSERT_TRUE(m_dlg.IsSessionRunning());
    const auto question = m_prompts.MessageBoxes().back();
    EXPECT_EQ(question.text, "Are you sure you want to finish the current application?");
    EXPECT_EQ(question.caption, "Finish the debugging");
    EXPECT_EQ(question.style, MB_ICONQUESTION | MB_YESNO);
    // Closing the window must ask as well, and No must leave the dialog visible.
    m_prompts.AnswerMessageBox(IDNO);
    m_dlg.close();
    EXPECT_TRUE(m_dlg.isVisible());

    // The unit restarts: the session ends with its message and every button comes back.
    PostMessage(&m_dlg, RegisterWindowMessage(APPDLG_TERMINAL_EXIT_MSG), TERMINAL_EXIT_RESTARTED,
                0);
    // The message was posted, not sent, so nothing happens until WaitFor processes events. The
    // test itself plays the restart; the simulated unit is still running.
    ASSERT_TRUE(WaitFor([&] { return !m_dlg.IsSessionRunning(); }));
    const auto reset = m_prompts.MessageBoxes().back();
    EXPECT_EQ(reset.text, "System has been restarted.");
    EXPECT_EQ(reset.caption, "ERROR: reset");
    EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
    EXPECT_FALSE(Enabled(CAppDlg::IDC_CONSOLE));
    ASSERT_TRUE(WaitFor([&] { return Label(CAppDlg::IDC_CONNECTION).empty(); }));
    EXPECT_FALSE(m_dlg.IndicatorRunning());
    EXPECT_EQ(m_dlg.ToolTipFor(FindControl<QWidget>(&m_dlg, CAppDlg::IDC_INDICATOR)),
              "Not connected");
}

TEST_F(AppDlgTest, TheSessionWritesTheConsoleLogWhenAsked)
{
    if (!PrepareApplication())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    SimUnitProcess sim(4, m_registry.Folder(), {"--console", "ab\\r\\n"});
    ASSERT_TRUE(sim.Started());
    const std::string log = m_registry.Folder() + "/session.log";
    // The path is stored before the set-up opens, so the callback only has to tick the box.
    SaveLogPath(log);
    m_dlg.show();
    WhenModal(CDebugSetupDlg::IDD, [](QDialog* dialog) {
        auto* ok = FindControl<QPushButton>(dialog, IDOK);
        if (!ok->isEnabled())
            return false;
        FindControl<QCheckBox>(dialog, CDebugSetupDlg::IDC_LOG)->setChecked(true);
        ok->click();
        return true;
    });
    m_dlg.OnDebug();
    ASSERT_TRUE(m_dlg.IsSessionRunning());
    ASSERT_TRUE(WaitFor([&] { return m_dlg.Console()->Text().find("ab") != std::string::npos; }));
    m_prompts.AnswerMessageBox(IDYES);
    // With a session running, the same handler asks whether to finish it, and Yes ends it before
    // the call returns. The log is read only after that.
    m_dlg.OnDebug();
    ASSERT_FALSE(m_dlg.IsSessionRunning());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(log, bytes));
    // The unit sends ab\r\n. In the log the \n is written as \r\n and the unit's own \r stays in
    // front of it, hence two \r.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab\r\r\n");
}

TEST_F(AppDlgTest, FinishingTheSessionWithYesReturnsToIdle)
{
    if (!PrepareApplication())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    SimUnitProcess sim(2, m_registry.Folder());
    ASSERT_TRUE(sim.Started());
    registry::SetDword(RegHive::CurrentUser, SETTINGS_KEY, "port", 0);
    m_dlg.show();
    ConfirmSetup();
    m_dlg.OnDebug();
    ASSERT_TRUE(m_dlg.IsSessionRunning());
    m_prompts.AnswerMessageBox(IDYES);
    QApplication::setActiveWindow(&m_dlg);
    // The key that opens the flow finishes a running session. The question is answered and the
    // session ended within the key press, so the checks need no wait.
    QTest::keyClick(&m_dlg, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(m_dlg.IsSessionRunning());
    EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
}

TEST_F(AppDlgTest, APortLostBetweenDownloadAndSessionIsReportedAndTheDialogIsIdle)
{
    if (!PrepareApplication())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // Slow acknowledgements give the test time to see the download dialog.
    SimUnitProcess sim(1, m_registry.Folder(), {"--ack-delay-ms", "20"});
    ASSERT_TRUE(sim.Started());
    int holder = -1;
    // The callbacks take a copy of the device path but a reference to holder, because the test
    // must close that descriptor at the end.
    const std::string device = sim.Device();
    m_dlg.show();
    ConfirmSetup();
    // This watcher waits beside the one from ConfirmSetup, and each takes only the dialog with its
    // own number. It leaves the download alone: it hangs a handler on its end and returns true at
    // once, which ends the polling.
    WhenModal(136, [&holder, device](QDialog* download) {
        // Another program takes the port as soon as the download has closed it.
        QObject::connect(download, &QDialog::finished, [&holder, device] {
            holder = open(device.c_str(), O_RDWR | O_NOCTTY);
            // LOCK_NB makes flock fail instead of wait, so a port that is still locked cannot hang
            // the test.
            flock(holder, LOCK_EX | LOCK_NB);
        });
        return true;
    });
    m_dlg.OnDebug();
    EXPECT_FALSE(m_dlg.IsSessionRunning());
    const auto box = m_prompts.MessageBoxes().back();
    EXPECT_EQ(box.text, "Cannot connect with Ostrakine.");
    EXPECT_EQ(box.caption, "ERROR: port unavailable");
    EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
    EXPECT_FALSE(Enabled(CAppDlg::IDC_CONSOLE));
    // The descriptor is still -1 when the download dialog was never seen or the open failed.
    // Closing it also gives up the lock.
    if (holder >= 0)
        close(holder);
}

TEST_F(AppDlgTest, ASilentUnitEndsTheSessionAsLost)
{
    if (!PrepareApplication())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    SimUnitProcess sim(3, m_registry.Folder());
    ASSERT_TRUE(sim.Started());
    m_dlg.show();
    ConfirmSetup();
    m_dlg.OnDebug();
    ASSERT_TRUE(m_dlg.IsSessionRunning());
    // The unit may be stopped only once it has received host messages and the state reads as
    // running; stopped earlier, it would test a failed start instead of a lost session.
    ASSERT_TRUE(WaitFor([&] {
        return !sim.TranscriptLines("host message ").empty() &&
               Label(CAppDlg::IDC_STATE) == " Running...";
    }));
    // The unit goes away: no more acknowledgements of the keep-alives.
    sim.Stop();
    // Nothing tells the dialog that the unit has gone: it has to notice the silence itself, within
    // 5 seconds.
    ASSERT_TRUE(WaitFor([&] { return !m_dlg.IsSessionRunning(); }, 5000));
    const auto box = m_prompts.MessageBoxes().back();
    EXPECT_EQ(box.text, "TIMEOUT: Communication lost with Ostrakine.");
    EXPECT_EQ(box.caption, "ERROR: timeout");
    EXPECT_EQ(ButtonStates(), std::vector<bool>(5, true));
}
