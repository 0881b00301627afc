// Renders the main dialog (idle, connected, and with a console session), the debug and flash
// set-ups, the download, confirmation and programming dialogs, the MIDI conversion and saving
// dialogs and the About box to PNG files in the build folder, for people to look at. Nothing here
// compares pixels.
#include "appaboutdlg.h"
#include "appdlg.h"
#include "appimage.h"
#include "coldfireapp.h"
#include "controlid.h"
#include "debugdownloaddlg.h"
#include "debugsetupdlg.h"
#include "flashconfirmdlg.h"
#include "flashdownloaddlg.h"
#include "flashprogramdlg.h"
#include "flashsetupdlg.h"
#include "linktestsupport.h"
#include "midiconvertdlg.h"
#include "midisavedlg.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "terminalwnd.h"
#include "uitestsupport.h"
#include "windowmessage.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using testsupport::SaveScreenshot;

// A real application in the recent-file list, when the cross tools are there to build one.
bool RecentApplication(const std::string& folder, ColdFireAppKind kind = ColdFireAppKind::Debug)
{
    // False both without the tools and after a failed build. The callers then skip waiting for a
    // loaded application and still take their pictures.
    if (!HaveColdFireTools())
        return false;
    ColdFireApp app;
    ColdFireAppOptions options;
    options.kind = kind;
    options.osBuild = 0x0701;
    options.padBytes = 20000;
    std::string error;
    if (!BuildColdFireApp(folder, "application", options, app, error))
        return false;
    // app0 is the newest recent file, the one the set-up and conversion dialogs load by themselves
    // when shown. It has to be written before such a dialog is built.
    registry::SetString(RegHive::CurrentUser, "Software\\Pellwick\\Ostrakine Toolkit\\Settings",
                        "app0", app.elfPath);
    return true;
}

class ScreenshotTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The settings path is made from these names, so they must agree with the key that the
        // tests write to directly.
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
    }
    // Built first and destroyed last, so the application object outlives the other members and the
    // dialogs of each test.
    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
};

} // namespace

TEST_F(ScreenshotTest, MainDialogIdleAndConnected)
{
    CAppDlg dialog;
    // A fixed size keeps the pictures comparable from run to run.
    dialog.resize(760, 520);
    EXPECT_TRUE(SaveScreenshot(dialog, "appdlg-idle"));
    LinkIdentity identity;
    // Made-up identity bytes stand in for a unit's answer, so the connected state can be drawn
    // without a link.
    identity.bytes = {0xA0, 0x01, 0x07, 'O', 'S', '2', '0', '2', '6', '1', '2', 'A', 'B'};
    // Posting only queues the message. processEvents below delivers it, and without that call the
    // second picture would still show the idle dialog.
    PostMessage(&dialog, RegisterWindowMessage(APPDLG_CONNECT_MSG),
                reinterpret_cast<intptr_t>(STATUS_DOWNLOADING), 0, identity);
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(dialog, "appdlg-connected"));
}

TEST_F(ScreenshotTest, DebugSetupWithAnApplication)
{
    if (HaveColdFireTools()) {
        ColdFireApp app;
        ColdFireAppOptions options;
        options.osBuild = 0x0701;
        options.padBytes = 20000;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "application", options, app, error));
        registry::SetString(RegHive::CurrentUser, "Software\\Pellwick\\Ostrakine Toolkit\\Settings",
                            "app0", app.elfPath);
    }
    // Stored before the dialog is built, so that the dialog can pick the path up from the
    // settings.
    SaveLogPath("/home/developer/logs/console.log");
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    dialog.show();
    // The newest recent file loads 100 ms after the dialog shows.
    if (HaveColdFireTools())
        WaitFor([&dialog] {
            return !FindControl<QLabel>(&dialog, CDebugSetupDlg::IDC_VERSION)->text().isEmpty();
        });
    EXPECT_TRUE(SaveScreenshot(dialog, "debugsetup"));
    FreeAppImage(image);
}

TEST_F(ScreenshotTest, DownloadAndAbout)
{
    CAppImage image;
    InitAppImage(image);
    // Neither dialog is run with exec in this test; each is only built and drawn. The path and the
    // port name are there for the picture.
    CDebugDownloadDlg download("/home/developer/projects/demo/build/debug/demo.elf", "COM1", image);
    EXPECT_TRUE(SaveScreenshot(download, "debugdownload"));
    CAppAboutDlg about;
    EXPECT_TRUE(SaveScreenshot(about, "about"));
}

TEST_F(ScreenshotTest, ConsoleSessionWithColouredText)
{
    // The doubled backslashes hand the process the characters \r, \n and \t as written, not as
    // control bytes.
    SimUnitProcess sim(3, m_registry.Folder(),
                       {"--name", "OS2026A1B2", "--build", "0x0107", "--console",
                        "Ostrakine demo application 1.0\\r\\n\\tready.\\r\\n> "});
    ASSERT_TRUE(sim.Started());
    CAppDlg dialog;
    dialog.show();
    // A widget gets the keyboard focus only in an active window, so this comes before setFocus.
    QApplication::setActiveWindow(&dialog);
    CTerminalWnd* console = dialog.Console();
    ASSERT_TRUE(console->OpenSession(sim.PortName()));
    console->setFocus();
    console->RequestIdentity();
    // The prompt character is the last visible one of the greeting, so finding it means that the
    // text before it has arrived too.
    ASSERT_TRUE(WaitFor([console] { return console->Text().find(">") != std::string::npos; }));
    // What the user types comes back as the unit's echo.
    QTest::keyClicks(console, "help");
    QTest::keyClick(console, Qt::Key_Return);
    // The greeting does not contain "help", so finding it proves that the typed keys went out and
    // came back.
    ASSERT_TRUE(WaitFor([console] { return console->Text().find("help") != std::string::npos; }));

    // The unit writes black on white; cells written with other colour bytes show the palette.
    CTerminalBuffer& buffer = console->Buffer();
    CTerminalScreen& screen = console->Screen();
    const char* const names[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan"};
    // The caret is hidden, the drawing context set up and the buffer locked, in this order. The
    // end of the block undoes them in reverse: unlock, release, show.
    screen.HideCaret();
    screen.InitDC();
    buffer.Lock();
    // write moves the cursor, so its place is kept here and restored below; otherwise the caret
    // would end up behind the last colour sample and not at the prompt.
    const int cursorX = buffer.CursorX(), cursorY = buffer.CursorY();
    auto write = [&buffer](int column, int line, const std::string& text, uint8_t colour) {
        buffer.MoveCursor(column, line);
        for (char c : text) {
            buffer.PutChar(uint8_t(c), 0, colour);
            buffer.MoveRight();
        }
        // Ends the run of characters before the next word starts at another place in another
        // colour.
        buffer.FlushRun();
    };
    // Words start 11 columns apart, from 2 to 68. The longest, "magenta", takes 9 columns with its
    // two spaces, so neighbours do not touch and the row stays within 80 columns.
    for (int i = 0; i < 7; ++i) {
        // The low half of the byte selects the text colour and the high half the background. For
        // red, i is 1 and the byte is 0xF9.
        write(2 + i * 11, 8, names[i], uint8_t(0xF0 | 0x08 | i)); // on white
        // Here the index goes into the background half and the text half stays 0xF: red gives 0x9F
        // and cyan, with i at 6, gives 0xEF.
        write(2 + i * 11, 9, std::string(" ") + names[i] + " ", uint8_t(0x88 | (i << 4) | 7));
    }
    buffer.MoveCursor(cursorX, cursorY);
    buffer.UpdateScreen();
    buffer.Unlock();
    screen.ReleaseDC();
    screen.ShowCaretAtCursor();
    EXPECT_TRUE(screen.IsCaretVisible());
    EXPECT_TRUE(SaveScreenshot(dialog, "console-session"));
    // Ends the session while the simulated unit is still running, before dialog and sim are
    // destroyed.
    console->CloseSession();
}

// Each dialog has a block of its own, so it is gone before the next one is built and before the
// shared image is freed at the end.
TEST_F(ScreenshotTest, FlashSetupDownloadConfirmAndProgramming)
{
    // One free port to choose.
    linktest::Pty port;
    ASSERT_TRUE(port.Ok());
    // Gives port number 1 to the pseudo terminal for as long as this object lives, so it must stay
    // in scope while the set-up dialog is open.
    linktest::ScopedPortName name(1, port.Device());
    const bool loaded = RecentApplication(m_registry.Folder());
    CAppImage image;
    InitAppImage(image);
    {
        CFlashSetupDlg setup(image);
        setup.show();
        if (loaded) {
            // The free-flash text appears only once the application has loaded, so waiting for it
            // keeps a half-filled dialog out of the picture.
            EXPECT_TRUE(WaitFor([&setup] {
                return !FindControl<QLabel>(&setup, CFlashSetupDlg::IDC_FLASH_FREE)
                            ->text()
                            .isEmpty();
            }));
        }
        EXPECT_TRUE(SaveScreenshot(setup, "flashsetup"));
    }
    {
        CFlashDownloadDlg download("/home/developer/projects/demo/build/release/demo.elf", "COM1",
                                   image);
        auto* progress = FindControl<QProgressBar>(&download, CDownloadDlgBase::IDC_PROGRESS);
        // No transfer runs here, so the bar is set by hand. The range comes first because
        // QProgressBar checks a value against its current range; 13 of 40 draws as 32 percent and
        // matches the block text below.
        progress->setRange(0, 40);
        progress->setValue(13);
        FindControl<QLabel>(&download, CDownloadDlgBase::IDC_BLOCKS)->setText("0013 of 0040");
        EXPECT_TRUE(SaveScreenshot(download, "flashdownload"));
    }
    {
        CFlashConfirmDlg confirm;
        EXPECT_TRUE(SaveScreenshot(confirm, "flashconfirm"));
    }
    {
        CFlashProgramDlg program("COM1");
        auto* progress = FindControl<QProgressBar>(&program, CFlashProgramDlg::IDC_PROGRESS);
        progress->setRange(0, 10);
        progress->setValue(4);
        EXPECT_TRUE(SaveScreenshot(program, "flashprogram"));
    }
    FreeAppImage(image);
}

TEST_F(ScreenshotTest, MidiConvertAndSave)
{
    // Boot code this time, so the version text of the conversion dialog shows the boot form.
    const bool loaded = RecentApplication(m_registry.Folder(), ColdFireAppKind::Boot);
    CAppImage image;
    InitAppImage(image);
    {
        CMidiConvertDlg convert(image);
        convert.show();
        if (loaded) {
            EXPECT_TRUE(WaitFor([&convert] {
                return !FindControl<QLabel>(&convert, CMidiConvertDlg::IDC_VERSION)
                            ->text()
                            .isEmpty();
            }));
        }
        // Queued before the browse call that asks for it. OK is not pressed in this test, so the
        // path is only displayed.
        m_prompts.AnswerFile("/home/developer/projects/demo/boot.mid");
        convert.OnMidiBrowse();
        EXPECT_TRUE(SaveScreenshot(convert, "midiconvert"));
    }
    {
        // Not run with exec, so no writer is started; the bar is put at 62 percent by hand.
        CMidiSaveDlg save("/home/developer/projects/demo/boot.mid", image);
        auto* progress = FindControl<QProgressBar>(&save, CMidiSaveDlg::IDC_PROGRESS);
        progress->setRange(0, 100);
        progress->setValue(62);
        EXPECT_TRUE(SaveScreenshot(save, "midisave"));
    }
    // Freed after both blocks have ended, since the dialogs in them were given this image.
    FreeAppImage(image);
}
