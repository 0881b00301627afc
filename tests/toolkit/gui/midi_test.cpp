// Turning an application into a MIDI file: the conversion dialog, the writer on its worker thread,
// what the main dialog reports, and that a failed or cancelled write leaves no file behind.
#include "appdlg.h"
#include "appimage.h"
#include "coldfireapp.h"
#include "colorlabel.h"
#include "controlid.h"
#include "midiconvertdlg.h"
#include "midifile.h"
#include "midisavedlg.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "uitestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace
{

// Drives the MIDI conversion and saving dialogs, some through the main dialog and some directly,
// and checks the files, registry values and message boxes that result. The fixture supplies a
// temporary registry, whose folder also holds the test files, and a prompt service that answers
// file prompts with paths set beforehand and records message boxes. Registry values and answers
// must be in place before a dialog opens, because a modal dialog blocks until the callback given
// to WhenModal closes it. Tests that need a real application build one with the cross tools and
// skip without them; the others fill an image by hand.
const char* const SETTINGS_KEY = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";

// readdir promises no order, so the names are sorted and two listings can be compared with ==. A
// folder that cannot be opened gives the same empty list as an empty one.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True for folders as well as files, and a failure of stat for whatever reason counts as absent.
bool Exists(const std::string& path)
{
    struct stat st = {};
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as an empty text, so a caller that must tell missing from
// empty needs Exists too.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An application image of size bytes, as the writer takes it.
void MakeImage(CAppImage& image, size_t size)
{
    // Comes before the fields are filled, because the callers pass an image they have not given to
    // InitAppImage.
    ResetAppImage(image);
    image.m_kind = IMAGE_KIND_DEBUG;
    image.m_lowAddress = 0x40000000;
    // The address range is twice the image: 500 bytes give 0x40000000 to 0x400003E8, which is 1000
    // addresses.
    image.m_highAddress = 0x40000000 + uint32_t(size) * 2;
    image.m_entry = 0x40000010;
    image.m_imageSize = uint32_t(size);
    image.m_image = std::make_unique<uint8_t[]>(size);
    // Gives 5, 18, 31 and so on modulo 256. As 13 is odd, the pattern repeats only after 256
    // bytes, so neighbouring short stretches differ.
    for (size_t i = 0; i < size; ++i)
        image.m_image[i] = uint8_t(i * 13 + 5);
    // Must stay last: the header is made from the image, so the fields above have to be set.
    MakeImageHeader(image, image.m_header);
}

// A saving dialog whose writer takes its time over every event, so that the user can interrupt it.
class SlowSaveDlg : public CMidiSaveDlg
{
  public:
    using CMidiSaveDlg::CMidiSaveDlg;
    // Set before exec to make StartWriter report failure without calling the base, so that no
    // writer is started.
    bool failThreadStart = false;

  protected:
    // Does the write with a progress object of its own, which passes reports and cancel requests
    // through to the dialog and slows each report down.
    bool WriteFile() override
    {
        struct Slow : CMidiProgress {
            CMidiSaveDlg* dialog;
            std::function<void(uint32_t, uint32_t)> post;
            std::function<bool()> cancelled;
            void PostMidiProgress(uint32_t code, uint32_t value) override
            {
                // The report goes out before the pause, so the dialog can show the step and react
                // while the writer sleeps. With one report for each of 400 steps, a write lasts at
                // least 2 seconds.
                post(code, value);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            bool IsMidiWriteCancelled() const override { return cancelled(); }
        } slow;
        slow.post = [this](uint32_t code, uint32_t value) { PostMidiProgress(code, value); };
        // Asks the dialog's own cancel state, so rejecting the dialog also stops a write started
        // here.
        slow.cancelled = [this] { return IsMidiWriteCancelled(); };
        return WriteMidiFile(m_midiPath, m_image, &slow);
    }
    bool StartWriter() override { return failThreadStart ? false : CMidiSaveDlg::StartWriter(); }
};

class MidiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // These names must agree with the path in SETTINGS_KEY; otherwise the values the tests
        // write directly are not the ones the dialogs read.
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
    }

    // Runs the MIDI flow of the main dialog on the application: the MIDI path is chosen with the
    // Browse button, then OK. Gives the main dialog's message.
    std::string ConvertThroughTheMainDialog(const std::string& elf, const std::string& midi,
                                            std::string* version = nullptr)
    {
        // Rank 0 of the recent files. The dialog loads this application by itself, so the callback
        // below only has to choose the MIDI path.
        registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", elf);
        // Drops the boxes of an earlier call, so the count of one below holds when a test converts
        // in a loop.
        m_prompts.Clear();
        m_prompts.AnswerFile(midi);
        // Set up before the click that opens the dialog, since that click does not return until
        // the dialog ends. Returning false asks to be called again later; true means the work is
        // done.
        WhenModal(CMidiConvertDlg::IDD, [version](QDialog* convert) {
            auto* ok = FindControl<QPushButton>(convert, IDOK);
            auto* version1034 = FindControl<QLabel>(convert, CMidiConvertDlg::IDC_VERSION);
            // The version text stays empty until the application has loaded, and OK cannot be
            // enabled before that.
            if (version1034->text().isEmpty())
                return false;
            if (!ok->isEnabled())
                FindControl<QPushButton>(convert, CMidiConvertDlg::IDC_MIDI_BROWSE)->click();
            if (!ok->isEnabled())
                return false;
            // Read before OK is clicked, while the dialog still shows it.
            if (version)
                *version = version1034->text().toStdString();
            ok->click();
            return true;
        });
        CAppDlg dlg;
        // Returns only after the whole flow has ended, so the recorded boxes are complete on the
        // next line.
        FindControl<QPushButton>(&dlg, CAppDlg::IDC_MIDI)->click();
        const auto boxes = m_prompts.MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        // EXPECT_EQ does not leave the function, so this keeps back() from being called on an
        // empty list.
        if (boxes.empty())
            return {};
        return boxes.back().caption + ": " + boxes.back().text;
    }

    // Members are built in this order and destroyed in reverse, so the application instance exists
    // before the registry and the prompts and outlives them.
    AppInstance m_app;
    TempRegistry m_registry;
    CScriptedPromptService m_prompts;
};

} // namespace

// Loads the ELF file and the MIDI file made from it separately, then compares header, size and
// content, so a loss in either the writer or the reader shows.
TEST_F(MidiTest, ApplicationsAndBootCodeConvertAndReadBackTheSame)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    const struct {
        const char* name;
        ColdFireAppKind kind;
        const char* versionStart;
    } cases[] = {
        {"release", ColdFireAppKind::Release, "R E L E A S E \nmodel#00 (OS build "},
        {"boot", ColdFireAppKind::Boot, "B O O T \nmodel#00 (0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColdFireApp app;
        ColdFireAppOptions options;
        options.kind = c.kind;
        options.padBytes = 3000;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), c.name, options, app, error)) << error;
        const std::string midi = m_registry.Folder() + "/" + c.name + ".mid";
        std::string version;
        EXPECT_EQ(ConvertThroughTheMainDialog(app.elfPath, midi, &version),
                  "MIDI file: OK. File saved successfully.");
        // rfind with position 0 can match only at the start, so 0 means that the text begins with
        // versionStart. The rest depends on the build and is not compared here.
        EXPECT_EQ(version.rfind(c.versionStart, 0), 0u) << version;

        CAppImage fromElf, fromMidi;
        InitAppImage(fromElf);
        InitAppImage(fromMidi);
        ASSERT_TRUE(LoadAppFile(app.elfPath, fromElf, MidiFiles::Refused));
        ASSERT_TRUE(LoadAppFile(midi, fromMidi, MidiFiles::Allowed));
        // The explicit lengths compare the whole header arrays, including what follows a zero
        // byte.
        EXPECT_EQ(std::string(fromMidi.m_header, sizeof fromMidi.m_header),
                  std::string(fromElf.m_header, sizeof fromElf.m_header));
        // Has to stop the test on a difference, because memcmp below would read past the end of
        // the shorter image.
        ASSERT_EQ(fromMidi.m_imageSize, fromElf.m_imageSize);
        EXPECT_EQ(std::memcmp(fromMidi.m_image.get(), fromElf.m_image.get(), fromElf.m_imageSize),
                  0);
        if (c.kind == ColdFireAppKind::Boot) {
            char size[16];
            // Boot code shows its image size where a release shows the OS build. A size of 0x1234
            // becomes "(0x00001234)", 12 characters plus the terminator, which fits the 16 bytes.
            std::snprintf(size, sizeof size, "(0x%08X)", fromElf.m_imageSize);
            EXPECT_NE(version.find(size), std::string::npos) << version;
        }
        FreeAppImage(fromElf);
        FreeAppImage(fromMidi);
    }
    // Only the two MIDI files are new: no file of the writer's own is left over.
    for (const std::string& name : FolderEntries(m_registry.Folder()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(MidiTest, OkWaitsForBothTheApplicationAndTheMidiPathInEitherOrder)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    ColdFireApp app;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "app", {}, app, error)) << error;
    const std::string midi = m_registry.Folder() + "/out.mid";

    for (const bool pathFirst : {true, false}) {
        SCOPED_TRACE(pathFirst ? "MIDI path first" : "application first");
        // An empty app0 leaves the dialog no recent application to load by itself, so OK depends
        // only on the two choices below, in the second pass as in the first.
        registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", "");
        CAppImage image;
        InitAppImage(image);
        CMidiConvertDlg convert(image);
        convert.show();
        auto* ok = FindControl<QPushButton>(&convert, IDOK);
        auto* path = FindControl<CColorLabel>(&convert, CMidiConvertDlg::IDC_MIDI_PATH);
        EXPECT_TRUE(path->text().isEmpty());
        // Collects whether OK is enabled at the start, after the first choice and after the
        // second. Only the last may be true, in either order.
        std::vector<bool> states{ok->isEnabled()};
        auto choosePath = [&] {
            // The answer must be waiting before the call, because the prompt is asked for inside
            // it.
            m_prompts.AnswerFile(midi);
            convert.OnMidiBrowse();
        };
        auto chooseApp = [&] {
            m_prompts.AnswerFile(app.elfPath);
            convert.OnAppBrowse();
        };
        if (pathFirst) {
            choosePath();
            states.push_back(ok->isEnabled());
            chooseApp();
        } else {
            chooseApp();
            states.push_back(ok->isEnabled());
            choosePath();
        }
        states.push_back(ok->isEnabled());
        EXPECT_EQ(states, (std::vector<bool>{false, false, true}));
        EXPECT_EQ(path->text().toStdString(), midi);

        // "Remove all items" takes the application away again.
        convert.OnRemoveAll();
        EXPECT_FALSE(ok->isEnabled());
        const auto saves = m_prompts.Prompts();
        // Searched by kind, since the save prompt comes before or after the application prompt
        // depending on the pass.
        const auto save = std::find_if(saves.begin(), saves.end(), [](const auto& p) {
            return p.kind == CScriptedPromptService::Kind::SaveFile;
        });
        // Stops the test before the end iterator would be dereferenced.
        ASSERT_NE(save, saves.end());
        EXPECT_EQ(save->request.title, "Create MIDI file");
        EXPECT_TRUE(save->request.confirmOverwrite);
        EXPECT_EQ(save->request.defaultExtension, ".mid");
        m_prompts.Clear();
        FreeAppImage(image);
    }
    // The MIDI folder is remembered for the next time.
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "midipath"),
              m_registry.Folder());
}

TEST_F(MidiTest, UnusableFilesAreRefusedAndLeaveOkDisabled)
{
    // A MIDI application file is what the dialog makes, not what it converts; a file that is no
    // application at all is refused the same way.
    CAppImage source;
    MakeImage(source, 500);
    const std::string midi = m_registry.Folder() + "/app.mid";
    ASSERT_TRUE(WriteMidiFile(midi, source, nullptr));
    const std::string junk = m_registry.Folder() + "/junk.elf";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // dialog reads it.
    std::ofstream(junk) << "not an application";
    const std::string out = m_registry.Folder() + "/out.mid";

    for (const std::string& file : {midi, junk}) {
        SCOPED_TRACE(file);
        registry::SetString(RegHive::CurrentUser, SETTINGS_KEY, "app0", "");
        m_prompts.Clear();
        CAppImage image;
        InitAppImage(image);
        CMidiConvertDlg convert(image);
        convert.show();
        // The MIDI path is chosen first, so the refused application is the only thing left that
        // keeps OK disabled.
        m_prompts.AnswerFile(out);
        convert.OnMidiBrowse();
        m_prompts.AnswerFile(file);
        convert.OnAppBrowse();
        const auto boxes = m_prompts.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Cannot open application file.");
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_FALSE(FindControl<QPushButton>(&convert, IDOK)->isEnabled());
        // A refused file must not enter the recent-file list either.
        EXPECT_EQ(FindControl<QComboBox>(&convert, CMidiConvertDlg::IDC_APPLICATION)->count(), 0);
        EXPECT_TRUE(FindControl<QLabel>(&convert, CMidiConvertDlg::IDC_VERSION)->text().isEmpty());
        FreeAppImage(image);
    }
    FreeAppImage(source);
}

TEST_F(MidiTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools are not installed";
    ColdFireApp app;
    std::string error;
    ASSERT_TRUE(BuildColdFireApp(m_registry.Folder(), "app", {}, app, error)) << error;
    // Root writes through permissions: a folder that does not exist stops every user.
    const std::string folder = m_registry.Folder() + "/no-such-folder";
    EXPECT_EQ(ConvertThroughTheMainDialog(app.elfPath, folder + "/app.mid"),
              "ERROR: Cannot save MIDI file.");
    // The mask picks the icon bits out of the style, so the button flags do not matter here.
    EXPECT_EQ(m_prompts.MessageBoxes().back().style & MB_ICONMASK, MB_ICONERROR);
    // The writer must not create the missing folder on its way to failing.
    EXPECT_FALSE(Exists(folder));
}

TEST_F(MidiTest, CancellingTheWriterLeavesNoFileAndKeepsTheOldOne)
{
    CAppImage image;
    // 44800 bytes. The progress bar is expected to run to 400, one step for each 112 bytes.
    MakeImage(image, 112 * 400);
    const std::string fresh = m_registry.Folder() + "/fresh.mid";
    const std::string old = m_registry.Folder() + "/old.mid";
    std::ofstream(old) << "the file the user had";
    // Taken after old.mid is written and compared after each run, so a leftover under whatever
    // name makes the lists differ.
    const auto before = FolderEntries(m_registry.Folder());

    for (const std::string& target : {fresh, old}) {
        SCOPED_TRACE(target);
        SlowSaveDlg save(target, image);
        // No real maximum is negative, so the check below also fails if the callback never reached
        // the bar.
        int seenMaximum = -1;
        WhenModal(CMidiSaveDlg::IDD, [&seenMaximum](QDialog* dialog) {
            auto* bar = FindControl<QProgressBar>(dialog, CMidiSaveDlg::IDC_PROGRESS);
            // Waits until a few steps are done, so the cancel hits a write that is under way and
            // not one that has yet to begin.
            if (bar->value() < 3)
                return false;
            seenMaximum = bar->maximum();
            // Esc, as the user presses it.
            dialog->reject();
            return true;
        });
        EXPECT_EQ(save.exec(), QDialog::Rejected);
        EXPECT_EQ(seenMaximum, 400);
        // The writer has stopped: nothing appears later either.
        QApplication::processEvents();
        EXPECT_EQ(FolderEntries(m_registry.Folder()), before);
    }
    EXPECT_FALSE(Exists(fresh));
    EXPECT_EQ(ReadText(old), "the file the user had");

    // Left alone, the same writer replaces the old file with the whole MIDI file.
    {
        SlowSaveDlg save(old, image);
        EXPECT_EQ(save.exec(), QDialog::Accepted);
    }
    CAppImage back;
    InitAppImage(back);
    ASSERT_TRUE(LoadAppFile(old, back, MidiFiles::Allowed));
    EXPECT_EQ(back.m_imageSize, image.m_imageSize);
    // The finished file took the old name and no helper file stayed beside it, so the list of
    // names has not changed.
    EXPECT_EQ(FolderEntries(m_registry.Folder()), before);
    FreeAppImage(back);
    FreeAppImage(image);
}

TEST_F(MidiTest, WithoutAThreadTheSavingDialogSaysSoAndEnds)
{
    CAppImage image;
    MakeImage(image, 100);
    SlowSaveDlg save(m_registry.Folder() + "/x.mid", image);
    // Must be set before exec, which is where the dialog tries to start its writer.
    save.failThreadStart = true;
    EXPECT_EQ(save.exec(), QDialog::Rejected);
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't create thread");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    // Compares the whole style, buttons and modality included, unlike the masked check for a
    // failed write.
    EXPECT_EQ(boxes[0].style, MB_ICONWARNING | MB_OK | MB_TASKMODAL);
    EXPECT_FALSE(Exists(m_registry.Folder() + "/x.mid"));
    FreeAppImage(image);
}
