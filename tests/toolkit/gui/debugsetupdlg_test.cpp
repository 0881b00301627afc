// The debug set-up dialog: ports, the recent application files, unusable files, the Browse buttons
// and what OK stores.
#include "appimage.h"
#include "coldfireapp.h"
#include "controlid.h"
#include "debugsetupdlg.h"
#include "flashsetupdlg.h"
#include "flatcomboboxfiles.h"
#include "midiconvertdlg.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Must agree with the names given in SetUp: the tests read and write this key directly, while the
// dialogs reach it through the registry settings.
const char* const SETTINGS_KEY = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";

// A test first stores what the dialog is to find, in the registry or as files, then builds the
// dialog, acts on it through Run, and checks the dialog's answers, the prompts and what was
// stored.
class DebugSetupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Comes first, so that the settings point to the key above before a dialog or a helper
        // uses them.
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
        // Without the cross tools both applications stay empty. The tests that need them skip
        // themselves; the port list and the test with unloadable files run regardless.
        if (!HaveColdFireTools())
            return;
        ColdFireAppOptions options;
        // The version texts below show this number as "OS build 007 imfs".
        options.osBuild = 0x0701;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "debugapp", options, m_debugApp, error))
            << error;
        // The options are used again with nothing but the kind changed, so the boot image differs
        // from the debug one in the point that makes the debug dialog refuse it.
        options.kind = ColdFireAppKind::Boot;
        ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "bootapp", options, m_bootApp, error))
            << error;
    }

    void StoreRecent(const std::vector<std::string>& paths)
    {
        // The rank is part of the value's name: "app0" is the newest file, and higher numbers are
        // older.
        for (size_t rank = 0; rank < paths.size(); ++rank)
            registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app" + std::to_string(rank),
                                paths[rank]);
    }

    // Runs the dialog; action runs once the dialog has settled after opening.
    int Run(CDebugSetupDlg& dialog, std::function<void(CDebugSetupDlg&)> action)
    {
        // Arranged before exec, which blocks until the dialog closes. The callback then runs
        // inside the dialog's own event loop.
        WhenModal(CDebugSetupDlg::IDD, [&dialog, action](QDialog*) {
            // The newest recent file loads 100 ms after opening.
            QTimer::singleShot(250, &dialog, [&dialog, action] {
                action(dialog);
                // An action that clicked OK has closed the dialog already, and its Accepted must
                // stand. Otherwise the dialog is closed here, so that exec returns.
                if (dialog.isVisible())
                    dialog.reject();
            });
            // Tells WhenModal that the dialog was found and dealt with; the rest is up to the
            // timer.
            return true;
        });
        return dialog.exec();
    }

    static std::string Text(QWidget* dialog, int id)
    {
        return FindControl<QLabel>(dialog, id)->text().toStdString();
    }

    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
    ColdFireApp m_debugApp;
    ColdFireApp m_bootApp;
};

} // namespace

TEST_F(DebugSetupTest, ThePortListHoldsTheFreePortsAndTheStoredPosition)
{
    // Units on ports 2 and 5 leave a gap in the numbers, so a position in the list cannot be
    // mistaken for a port number.
    SimUnitProcess com2(2, m_registry.Folder());
    SimUnitProcess com5(5, m_registry.Folder());
    ASSERT_TRUE(com2.Started() && com5.Started());
    // What is stored is a position: 1 selects the second entry, COM5. 7 lies beyond the two
    // entries and falls back to the first, COM2.
    const struct {
        int stored;
        const char* selected;
    } cases[] = {{1, "COM5"}, {7, "COM2"}, {0, "COM2"}};
    for (const auto& c : cases) {
        // Must precede the construction, as the selection is checked on a dialog that has not been
        // shown.
        SavePortIndex(c.stored);
        CAppImage image;
        CDebugSetupDlg dialog(image);
        auto* ports = FindControl<CFlatComboBoxFiles>(&dialog, CDebugSetupDlg::IDC_PORTS);
        ASSERT_EQ(ports->count(), 2);
        EXPECT_EQ(ports->GetItemText(0), "COM2");
        EXPECT_EQ(ports->GetItemText(1), "COM5");
        EXPECT_EQ(dialog.PortName(), c.selected);
    }
}

TEST_F(DebugSetupTest, TheNewestRecentFileLoadsAtOnceAndOkStoresTheChoices)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // The only unit, so COM3 is at position 0 in the list. That position, not the 3, is what OK is
    // expected to store under "port".
    SimUnitProcess com3(3, m_registry.Folder());
    StoreRecent({m_debugApp.elfPath});
    SaveLogPath("/logs/old.log");
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    std::string version, code, range, time;
    bool okEnabled = false;
    // The texts and the state of OK are taken before the click, while the dialog is still open.
    const int result = Run(dialog, [&](CDebugSetupDlg& d) {
        version = Text(&d, CDebugSetupDlg::IDC_VERSION);
        code = Text(&d, CDebugSetupDlg::IDC_CODE);
        range = Text(&d, CDebugSetupDlg::IDC_RANGE);
        time = Text(&d, CDebugSetupDlg::IDC_TIME);
        auto* ok = FindControl<QPushButton>(&d, IDOK);
        okEnabled = ok->isEnabled();
        // With the box ticked LogPath gives the stored path; the test without the tick gets an
        // empty one.
        FindControl<QCheckBox>(&d, CDebugSetupDlg::IDC_LOG)->setChecked(true);
        ok->click();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(version, "D E B U G \nmodel#00 (OS build 007 imfs) ");
    char expected[64];
    // The blank at the end belongs to the label's text, as it does in the other three.
    std::snprintf(expected, sizeof expected, "%ld Bytes ", long(image.m_textSize));
    EXPECT_EQ(code, expected);
    std::snprintf(expected, sizeof expected, "0x%08X - 0x%08X ", image.m_textAddress,
                  image.m_bssEnd);
    EXPECT_EQ(range, expected);
    EXPECT_EQ(time, "0 seconds ");
    EXPECT_EQ(dialog.AppPath(), m_debugApp.elfPath);
    EXPECT_EQ(dialog.PortName(), "COM3");
    EXPECT_EQ(dialog.LogPath(), "/logs/old.log");
    // The image handed to the constructor is the one the dialog fills, so after OK the caller
    // holds the loaded application.
    EXPECT_EQ(image.m_kind, IMAGE_KIND_DEBUG);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "app0"), m_debugApp.elfPath);
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, SETTINGS_KEY, "port"), 0u);
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, UnusableFilesAreReportedAndDroppedUntilOneLoads)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // After a failure the newest entry left is tried next.
    const std::string garbage = m_registry.Folder() + "/aaa-garbage.elf";
    std::ofstream(garbage) << "not an executable";
    // The boot image is the newest, the garbage next, the usable application the oldest.
    StoreRecent({m_bootApp.elfPath, garbage, m_debugApp.elfPath});
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    std::vector<std::string> left;
    bool okEnabled = false;
    Run(dialog, [&](CDebugSetupDlg& d) {
        auto* apps = FindControl<CFlatComboBoxFiles>(&d, CDebugSetupDlg::IDC_APPLICATION);
        // Read after the dialog has tried the entries, so the list shows what the failures have
        // left.
        for (int i = 0; i < apps->count(); ++i)
            left.push_back(apps->GetItemText(i));
        okEnabled = FindControl<QPushButton>(&d, IDOK)->isEnabled();
    });
    const auto boxes = m_prompts.MessageBoxes();
    // One box for each refused file; the third one loads and adds none.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Cannot open application file.");
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONERROR);
    }
    EXPECT_EQ(left, std::vector<std::string>{m_debugApp.elfPath});
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(dialog.AppPath(), m_debugApp.elfPath);
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, AfterAnUnusableFileTheNextNewestLoadsNotTheFirstInSortedOrder)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // The oldest entry sorts first in the list; it must stay untried.
    const std::string garbage = m_registry.Folder() + "/aaa-garbage.elf";
    std::ofstream(garbage) << "not an executable";
    // By age the order is boot image, debug application, garbage. In the sorted list the garbage
    // stands first, so trying the first line after the failure would bring a second message.
    StoreRecent({m_bootApp.elfPath, m_debugApp.elfPath, garbage});
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    // The list is sorted by text, so the age is kept apart from it, as the item's number.
    std::vector<std::pair<std::string, int>> left;
    Run(dialog, [&](CDebugSetupDlg& d) {
        auto* apps = FindControl<CFlatComboBoxFiles>(&d, CDebugSetupDlg::IDC_APPLICATION);
        for (int i = 0; i < apps->count(); ++i)
            left.emplace_back(apps->GetItemText(i), apps->GetItemData(i));
    });
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialog.AppPath(), m_debugApp.elfPath);
    // Removing the boot image closes the gap in the ranks: the debug application moves from 1 to 0
    // and the garbage from 2 to 1. The lines themselves stay in sorted order.
    const std::vector<std::pair<std::string, int>> expected = {{garbage, 1},
                                                               {m_debugApp.elfPath, 0}};
    EXPECT_EQ(left, expected);
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, WhenNoEntryLoadsTheListEndsEmptyAndOkStaysOff)
{
    const std::string garbage = m_registry.Folder() + "/garbage.elf";
    std::ofstream(garbage) << "not an executable";
    // One file exists but is no application, the other does not exist. Both are reported and
    // dropped.
    StoreRecent({garbage, m_registry.Folder() + "/missing.elf"});
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    // Both start as true, so a false below can only have been read from the dialog.
    bool listEnabled = true, okEnabled = true;
    Run(dialog, [&](CDebugSetupDlg& d) {
        listEnabled = FindControl<QWidget>(&d, CDebugSetupDlg::IDC_APPLICATION)->isEnabled();
        okEnabled = FindControl<QPushButton>(&d, IDOK)->isEnabled();
    });
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 2u);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(okEnabled);
}

TEST_F(DebugSetupTest, BrowseButtonsAskWithTheirTitlesAndRememberTheFolders)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // Stored before the dialogs are asked for, as these are the folders they must open in.
    SaveLastFolder("apppath", "/start/apps");
    SaveLastFolder("logpath", "/start/logs");
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    // The answers are used up in the order of the questions: the application first, then the log
    // file.
    m_prompts.AnswerFile(m_debugApp.elfPath);
    m_prompts.AnswerFile(std::string("/var/log/unit/console.log"));
    std::string version, logLabel;
    Run(dialog, [&](CDebugSetupDlg& d) {
        // No recent file is stored in this test, so the version read next can only come from the
        // file chosen here.
        d.OnAppBrowse();
        version = Text(&d, CDebugSetupDlg::IDC_VERSION);
        d.OnLogBrowse();
        // Read through the "text" property, which works without naming the control's class.
        logLabel = FindControl<QWidget>(&d, CDebugSetupDlg::IDC_LOG_PATH)
                       ->property("text")
                       .toString()
                       .toStdString();
    });
    const auto& prompts = m_prompts.Prompts();
    // Asserted because the checks below index the first two prompts.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].kind, CScriptedPromptService::Kind::OpenFile);
    EXPECT_EQ(prompts[0].request.title, "Select application file");
    EXPECT_EQ(prompts[0].request.initialFolder, "/start/apps");
    ASSERT_EQ(prompts[0].request.filters.size(), 3u);
    EXPECT_EQ(prompts[0].request.filters[0].label, "Ostrakine executable applications (*.elf)");
    EXPECT_EQ(prompts[0].request.filters[1].pattern, "*.mid");
    EXPECT_EQ(prompts[1].kind, CScriptedPromptService::Kind::SaveFile);
    EXPECT_EQ(prompts[1].request.title, "Create log file");
    EXPECT_EQ(prompts[1].request.initialFolder, "/start/logs");
    EXPECT_EQ(prompts[1].request.defaultExtension, ".log");
    EXPECT_TRUE(prompts[1].request.confirmOverwrite);

    EXPECT_EQ(version, "D E B U G \nmodel#00 (OS build 007 imfs) ");
    EXPECT_EQ(logLabel, "/var/log/unit/console.log");
    std::string folder;
    // What is kept is the folder of the chosen file: "/var/log/unit/console.log" leaves
    // "/var/log/unit". The dialog was closed without OK, so the folders are stored when a file is
    // picked.
    LoadLastFolder("apppath", folder);
    EXPECT_EQ(folder, m_registry.Folder());
    LoadLastFolder("logpath", folder);
    EXPECT_EQ(folder, "/var/log/unit");
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, RemoveAllEmptiesTheListAndTurnsOkOff)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    StoreRecent({m_debugApp.elfPath});
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    // The starting values differ from the expected results, so a value that was never read would
    // fail the checks.
    int count = -1;
    bool listEnabled = true, okEnabled = true;
    std::string version = "x";
    std::string item;
    Run(dialog, [&](CDebugSetupDlg& d) {
        // Has to be arranged before the click: the menu opens within sendEvent and would otherwise
        // wait for a choice.
        ChooseFromNextMenu(&item);
        // A right click on the list: the list passes it to the dialog, which offers the menu.
        auto* list = FindControl<QWidget>(&d, CDebugSetupDlg::IDC_APPLICATION);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                list->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list, &click);
        // sendEvent returns after the menu has been answered and the list emptied, so the state
        // can be read at once.
        count = FindControl<CFlatComboBoxFiles>(&d, CDebugSetupDlg::IDC_APPLICATION)->count();
        listEnabled = FindControl<QWidget>(&d, CDebugSetupDlg::IDC_APPLICATION)->isEnabled();
        okEnabled = FindControl<QPushButton>(&d, IDOK)->isEnabled();
        version = Text(&d, CDebugSetupDlg::IDC_VERSION);
    });
    EXPECT_EQ(item, "Remove all items");
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(okEnabled);
    // The details of the loaded application go along with the list, or they would describe a file
    // that can no longer be chosen.
    EXPECT_EQ(version, "");
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, WithoutTheLogTickedTheLogPathIsEmptyButTheTextIsStored)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    StoreRecent({m_debugApp.elfPath});
    SaveLogPath("/logs/kept.log");
    CAppImage image;
    InitAppImage(image);
    CDebugSetupDlg dialog(image);
    // No unit was started in this test. An empty port list does not keep OK from being accepted.
    ASSERT_EQ(Run(dialog, [](CDebugSetupDlg& d) { FindControl<QPushButton>(&d, IDOK)->click(); }),
              QDialog::Accepted);
    // An empty path tells the caller that no log is wanted, while the text itself is kept for the
    // next time.
    EXPECT_EQ(dialog.LogPath(), "");
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "log"), "/logs/kept.log");
    // No port is free: the stored position is the list's -1.
    EXPECT_EQ(dialog.PortName(), "");
    FreeAppImage(image);
}

TEST_F(DebugSetupTest, AnApplicationThatTurnsUnusableTurnsOkOffInEverySetUp)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    // The only recent file loads, then is no longer an application when it is picked again.
    const std::string path = m_registry.Folder() + "/changing.elf";
    const std::string midi = m_registry.Folder() + "/out.mid";
    enum class Kind { Debug, Flash, Midi };
    // The three dialogs have a common base class, and the same steps are applied to each through a
    // pointer to it.
    for (Kind kind : {Kind::Debug, Kind::Flash, Kind::Midi}) {
        SCOPED_TRACE(int(kind));
        // Overwriting is needed from the second round on, because the round before has left the
        // file as plain text.
        std::filesystem::copy_file(m_debugApp.elfPath, path,
                                   std::filesystem::copy_options::overwrite_existing);
        StoreRecent({path});
        m_prompts.Clear();
        CAppImage image;
        InitAppImage(image);
        std::unique_ptr<CSetupDlgBase> dialog;
        if (kind == Kind::Debug)
            dialog = std::make_unique<CDebugSetupDlg>(image);
        else if (kind == Kind::Flash)
            dialog = std::make_unique<CFlashSetupDlg>(image);
        else
            dialog = std::make_unique<CMidiConvertDlg>(image);
        // Shown with show and not run with exec, so the test itself keeps control between the
        // steps.
        dialog->show();
        // The recent file loads with a delay after opening; a version text that is no longer empty
        // shows that it has loaded.
        ASSERT_TRUE(
            WaitFor([&] { return !Text(dialog.get(), CSetupDlgBase::IDC_VERSION).empty(); }));
        // For the MIDI dialog an output file is chosen as well before OK is expected to be on.
        if (kind == Kind::Midi) {
            m_prompts.AnswerFile(midi);
            static_cast<CMidiConvertDlg*>(dialog.get())->OnMidiBrowse();
        }
        auto* ok = FindControl<QPushButton>(dialog.get(), IDOK);
        EXPECT_TRUE(ok->isEnabled());

        // The unnamed stream is closed at the end of the statement, so the new content is on disk
        // before the dialog reads the file again.
        std::ofstream(path, std::ios::trunc) << "no longer an application";
        // Called directly, as if the entry had been picked from the list once more.
        dialog->OnAppSelected();
        ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
        EXPECT_EQ(m_prompts.MessageBoxes()[0].text, "Cannot open application file.");
        // OK was on a moment ago, so the failed load must actively turn it off and clear the
        // version text. Otherwise the dialog could be accepted for a file that is no longer
        // usable.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(Text(dialog.get(), CSetupDlgBase::IDC_VERSION).empty());
        // The dialog was given the image, so it has to be destroyed before the image is freed.
        dialog.reset();
        FreeAppImage(image);
    }
}
