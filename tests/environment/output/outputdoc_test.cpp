// The output document in osw offscreen: the build commands' enable rules before, during and
// after a build, the Active Configuration box and dialog, a real build with the stand-in kit
// whose error line opens its file at the line, stepping through messages and hits, and Find in
// Files through its dialog.
#include "activeprofiledialog.h"
#include "app.h"
#include "buildtestsupport.h"
#include "buildview.h"
#include "commandids.h"
#include "commandmanager.h"
#include "controlid.h"
#include "cygwinmounts.h"
#include "doctemplate.h"
#include "findinfilesdialog.h"
#include "grepview.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "mrucombobox.h"
#include "newprojectwriter.h"
#include "options.h"
#include "ostrakineproject.h"
#include "outputbar.h"
#include "outputdoc.h"
#include "profilemap.h"
#include "projectcommands.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace
{

const std::string kCancelLine = "Building process cancelled by the user";

class OutputDocTest : public ::testing::Test, protected RunningOsw
{
  protected:
    OutputDocTest() : RunningOsw(TestDocuments()) {}
    ~OutputDocTest() override
    {
        // The configurations are emptied once the application that used them is down.
        Stop();
        g_profiles.RemoveAll();
    }

    // osw as start-up makes it, with "/Ostrakine.sdk" mounted on kit (none when empty).
    void Start(const std::string& kit)
    {
        const std::string mounts = CYGWIN_MOUNTS_KEY;
        registry::SetString(RegHive::CurrentUser, mounts, "cygdrive prefix", "/cygdrive");
        registry::SetString(RegHive::CurrentUser, mounts + "\\/", "native", "/");
        if (!kit.empty())
            registry::SetString(RegHive::CurrentUser, mounts + "\\/Ostrakine.sdk", "native", kit);
        g_profiles.RemoveAll();
        ASSERT_TRUE(RunningOsw::Start());
        doc = frame->GetOutputDoc();
        ASSERT_NE(doc, nullptr);
        // Builds never wait for a save question here.
        theOptions.m_SaveBeforeCompilation = 0;
    }

    // A kit whose make tells how it was started and then waits to be stopped.
    std::string SleepingKit()
    {
        const std::string kit = folder.File("kit");
        buildtest::WriteFile(kit + "/bin/coldfire/make.exe",
                             "#!/bin/sh\necho \"make $* in $(pwd)\"\nexec sleep 61.25\n", true);
        return kit;
    }

    // The wizard's starter project "abc" in the test folder, opened; the project file's path.
    std::string OpenStarterProject()
    {
        COstrakineProject project;
        EXPECT_EQ(CNewProjectWriter::CreateProject(project, folder.File("abc"), "abc"),
                  CNewProjectWriter::Created);
        EXPECT_TRUE(app->OpenProject(project.GetPathName()));
        return project.GetPathName();
    }

    bool BuildEnabled()
    {
        return Enabled(ID_BUILD_BUILD) && Enabled(ID_BUILD_REBUILD_ALL) &&
               Enabled(ID_BUILD_CLEAN) && Enabled(ID_BUILD_SET_ACTIVE_CONFIGURATION) &&
               Enabled(ID_BUILD_ACTIVE_CONFIGURATION);
    }
    bool BuildDisabled()
    {
        return !Enabled(ID_BUILD_BUILD) && !Enabled(ID_BUILD_REBUILD_ALL) &&
               !Enabled(ID_BUILD_CLEAN) && !Enabled(ID_BUILD_SET_ACTIVE_CONFIGURATION) &&
               !Enabled(ID_BUILD_ACTIVE_CONFIGURATION);
    }

    static std::vector<std::string> Lines(COutputView& view)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < view.GetLineCount(); ++i)
            lines.push_back(view.GetLineText(i));
        return lines;
    }
    static bool HasLine(COutputView& view, const std::string& text)
    {
        for (const std::string& line : Lines(view))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    QComboBox* ConfigurationBox()
    {
        int position = 0;
        return qobject_cast<QComboBox*>(
            frame->FindToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, position));
    }
    CTestDoc* OpenDocument(const std::string& path)
    {
        for (CDocument* open : app->m_pTextTemplate->GetDocuments())
            if (open->GetPathName() == path)
                return dynamic_cast<CTestDoc*>(open);
        return nullptr;
    }
    static int ViewLine(CTestDoc* document)
    {
        auto* view = document ? dynamic_cast<CTestView*>(document->GetFirstView()) : nullptr;
        return view ? view->m_line : -2;
    }
    // A double click on the line of the view, as the user makes it.
    static void DoubleClick(COutputView& view, int line)
    {
        view.FlushPending();
        view.SelectLine(line, false);
        QApplication::processEvents();
        const QRect rect = view.visualRect(view.model()->index(line, 0));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    }

    testsupport::ScopedEnv output{"OSTRAKINE_OUTPUT", folder.File("output")};
    COutputDoc* doc = nullptr;
};

} // namespace

TEST_F(OutputDocTest, WithoutTheSdkStartUpSaysWhatToRunAndTheBuildEntriesSayWhyTheyAreOff)
{
    // A machine never set up: no mounts at all. Start-up's message names the set-up program
    // beside osw.
    g_profiles.RemoveAll();
    FreeCygwinMounts();
    ASSERT_TRUE(RunningOsw::Start());
    const auto boxes = prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("is not installed on this machine"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("scripts/run.sh"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("/ostrasetup --machine"), std::string::npos) << boxes[0].text;

    // Each disabled entry's status bar text tells why, and the menu shows it as it opens.
    QAction* build = frame->GetCommandManager()->FindAction(ID_BUILD_BUILD);
    ASSERT_NE(build, nullptr);
    EXPECT_FALSE(Enabled(ID_BUILD_BUILD));
    EXPECT_EQ(build->statusTip().toStdString(),
              "No project is open: open one, or make one with Project, New Project.");
    OpenStarterProject();
    for (UINT id : {ID_BUILD_BUILD, ID_BUILD_REBUILD_ALL, ID_BUILD_CLEAN}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
        const std::string tip =
            frame->GetCommandManager()->FindAction(id)->statusTip().toStdString();
        EXPECT_EQ(tip.find("The Ostrakine SDK is not installed, so there is no build "
                           "configuration. To set it up, run"),
                  0u)
            << tip;
        EXPECT_NE(tip.find("/ostrasetup --machine"), std::string::npos) << tip;
    }
    QMenu* menu = nullptr;
    for (QAction* entry : frame->menuBar()->actions())
        if (entry->text() == "&Build")
            menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    // Opened from the menu bar with its key, as the user does.
    frame->show();
    QApplication::setActiveWindow(frame);
    frame->statusBar()->clearMessage();
    QTest::keyClick(frame, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(frame->statusBar()->currentMessage(), build->statusTip());
    menu->hide();

    // With a configuration the entries are on and their own prompt is back.
    g_profiles.AddProfile("Ostrakine Debug", CProfile());
    EXPECT_TRUE(Enabled(ID_BUILD_BUILD));
    EXPECT_EQ(build->statusTip().toStdString(), "Builds the project");
}

TEST_F(OutputDocTest, BuildCommandsFollowTheProjectTheConfigurationAndARunningBuild)
{
    Start(SleepingKit());
    // No project: nothing to build, nothing to stop, no message to step through.
    EXPECT_TRUE(BuildDisabled());
    EXPECT_FALSE(Enabled(ID_BUILD_STOP));
    EXPECT_FALSE(Enabled(ID_NEXT_ERROR));
    EXPECT_FALSE(Enabled(ID_PREVIOUS_ERROR));
    EXPECT_TRUE(Enabled(ID_NEXT_ITEM_LIST));
    EXPECT_TRUE(Enabled(ID_FIND_IN_FILES));
    EXPECT_EQ(Checked(ID_FIND_IN_FILES), 0);

    const std::string projectPath = OpenStarterProject();
    const std::string prj = fs::path(projectPath).parent_path().string();
    EXPECT_TRUE(BuildEnabled());
    EXPECT_FALSE(Enabled(ID_BUILD_STOP));

    // A project but no active configuration.
    const CProfile make = *g_profiles.GetActiveProfile();
    g_profiles.RemoveAll();
    EXPECT_TRUE(BuildDisabled());
    g_profiles.AddProfile("Ostrakine Debug", make);
    EXPECT_TRUE(BuildEnabled());

    frame->SetActiveOutputTab(2);
    CBuildView& view = *doc->GetBuildView();
    view.AddLine("left from before");
    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_REBUILD_ALL));
    EXPECT_EQ(frame->GetOutputBar()->GetTabWnd()->currentIndex(), 0);
    EXPECT_TRUE(doc->IsBuildRunning());
    // make runs in the project file's folder, with the goal of the command; the earlier lines
    // are gone.
    ASSERT_TRUE(WaitFor([&] { return HasLine(view, "make "); }, 30000));
    EXPECT_EQ(view.GetLineText(0),
              "--------------------Configuration: Ostrakine Debug--------------------");
    EXPECT_EQ(view.GetLineText(1), "make -r -R -s debug rebuild in " + prj);
    EXPECT_EQ(doc->GetCurrentOutputInfo(), -1);

    // While it runs: no second build, no other configuration; Stop Build only.
    EXPECT_TRUE(BuildDisabled());
    EXPECT_TRUE(Enabled(ID_BUILD_STOP));
    EXPECT_FALSE(ExecuteCommand(*frame, ID_BUILD_BUILD));
    // The tool bar's box follows the command.
    frame->GetCommandManager()->UpdateIdle();
    ASSERT_NE(ConfigurationBox(), nullptr);
    EXPECT_FALSE(ConfigurationBox()->isEnabled());

    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_STOP));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsBuildRunning(); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return HasLine(view, kCancelLine); }));
    EXPECT_EQ(view.GetLineText(view.GetLineCount() - 1), kCancelLine);
    EXPECT_TRUE(BuildEnabled());
    EXPECT_FALSE(Enabled(ID_BUILD_STOP));
    frame->GetCommandManager()->UpdateIdle();
    EXPECT_TRUE(ConfigurationBox()->isEnabled());

    // Closing the project disables the commands again.
    ASSERT_TRUE(ExecuteCommand(*frame, ID_PROJECT_CLOSE));
    EXPECT_TRUE(BuildDisabled());
}

TEST_F(OutputDocTest, ClosingDuringABuildEndsTheBuildFirst)
{
    Start(SleepingKit());
    OpenStarterProject();
    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_BUILD));
    ASSERT_TRUE(WaitFor([&] { return HasLine(*doc->GetBuildView(), "make "); }, 30000));
    // The frame goes with the build still running: the document stops it and waits, while the
    // view still takes the build's last lines.
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete frame;
    frame = nullptr;
    doc = nullptr;
    const auto sleeping = [] {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const auto text = testsupport::ReadWholeFile(entry.path().string() + "/cmdline");
            if (text && text->find("sleep") == 0 && text->find("61.25") != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor([&] { return !sleeping(); }, 10000));
}

TEST_F(OutputDocTest, ClosingTheMainWindowEndsASilentBuildAndItsChildren)
{
    // A make that prints nothing and waits for a program it started: no broken pipe ends
    // either of them. The program exits with its main window closed, never deleted.
    const std::string kit = folder.File("kit");
    buildtest::WriteFile(kit + "/bin/coldfire/make.exe", "#!/bin/sh\nsleep 61.75 &\nwait\n", true);
    Start(kit);
    OpenStarterProject();
    const auto sleeping = [] {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const auto text = testsupport::ReadWholeFile(entry.path().string() + "/cmdline");
            if (text && text->find("sleep") == 0 && text->find("61.75") != std::string::npos) {
                // A child that has ended but is not reaped yet no longer runs.
                const auto stat = testsupport::ReadWholeFile(entry.path().string() + "/stat");
                const size_t paren = stat ? stat->rfind(')') : std::string::npos;
                if (paren == std::string::npos || stat->compare(paren, 3, ") Z") != 0)
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_BUILD));
    ASSERT_TRUE(WaitFor(sleeping, 30000));
    ASSERT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return !sleeping(); }, 10000));
    EXPECT_FALSE(doc->IsBuildRunning());
}

TEST_F(OutputDocTest, ActiveConfigurationBoxAndDialog)
{
    Start(SleepingKit());
    QComboBox* box = ConfigurationBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ControlId(box), static_cast<int>(ID_BUILD_ACTIVE_CONFIGURATION));
    EXPECT_TRUE(frame->GetToolBar(IDR_TOOLBAR_BUILD)->isAncestorOf(box));
    // Start-up filled it, sorted, showing the active configuration.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Ostrakine Debug");
    EXPECT_EQ(box->itemText(1), "Ostrakine Release");
    EXPECT_EQ(box->currentText(), "Ostrakine Debug");

    // Without a project the choice is refused and the box shows the active one again.
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(g_profiles.GetActiveProfileName(), "Ostrakine Debug");
    EXPECT_EQ(box->currentText(), "Ostrakine Debug");

    OpenStarterProject();
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(g_profiles.GetActiveProfileName(), "Ostrakine Release");

    // A second box on another tool bar is refilled with the first.
    QToolBar* standard = frame->GetToolBar(IDR_MAINFRAME);
    frame->InsertConfigurationBox(standard, nullptr);
    app->UpdateConfigurationCombos();
    int position = 0;
    std::vector<QComboBox*> boxes;
    while (QWidget* button = frame->FindToolbarButton(ID_BUILD_ACTIVE_CONFIGURATION, position))
        boxes.push_back(qobject_cast<QComboBox*>(button));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->currentText(), "Ostrakine Release");

    // The dialog: the active one selected; choosing another and OK makes it active, and every
    // box shows it.
    bool sawActive = false;
    WhenModal("CActiveProfileDialog", [&](QDialog* dialog) {
        auto* list = FindControl<QListWidget>(dialog, CActiveProfileDialog::IDC_LIST);
        auto* ok = FindControl<QPushButton>(dialog, 1);
        if (!list || !ok)
            return false;
        sawActive = list->currentItem() && list->currentItem()->text() == "Ostrakine Release" &&
                    ok->isEnabled();
        list->setCurrentRow(0);
        ok->click();
        return true;
    });
    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_SET_ACTIVE_CONFIGURATION));
    EXPECT_TRUE(sawActive);
    EXPECT_EQ(g_profiles.GetActiveProfileName(), "Ostrakine Debug");
    for (QComboBox* each : boxes)
        EXPECT_EQ(each->currentText(), "Ostrakine Debug");

    // OK waits for a selection; OK makes the selected entry active.
    CActiveProfileDialog dialog(frame);
    auto* list = FindControl<QListWidget>(&dialog, CActiveProfileDialog::IDC_LIST);
    auto* ok = FindControl<QPushButton>(&dialog, 1);
    ASSERT_TRUE(list && ok);
    EXPECT_TRUE(ok->isEnabled());
    list->clearSelection();
    EXPECT_FALSE(ok->isEnabled());
    list->setCurrentRow(1);
    EXPECT_TRUE(ok->isEnabled());
    dialog.accept();
    EXPECT_EQ(g_profiles.GetActiveProfileName(), "Ostrakine Release");
}

// Real builds of the wizard's project with the stand-in kit under "/Ostrakine.sdk".
class OutputDocBuildTest : public OutputDocTest
{
  protected:
    static void SetUpTestSuite() { s_linkProblem = s_link.Make(OSTRAKINE_SDK_DIR); }
    static void TearDownTestSuite() { s_link.Restore(); }

    // Replaces one line (counted from 1) of a project file, keeping CR LF.
    void ReplaceLine(const std::string& name, int number, const std::string& line)
    {
        const std::string path = folder.File("abc/" + name);
        std::string text = buildtest::ReadFile(path);
        size_t begin = 0;
        for (int i = 1; i < number; ++i)
            begin = text.find('\n', begin) + 1;
        const size_t end = text.find('\n', begin);
        text.replace(begin, end - begin, line + "\r");
        buildtest::WriteFile(path, text);
    }

    static buildtest::CKitLink s_link;
    static std::string s_linkProblem;
};

buildtest::CKitLink OutputDocBuildTest::s_link;
std::string OutputDocBuildTest::s_linkProblem;

TEST_F(OutputDocBuildTest, ErrorLineOfARealBuildOpensItsFileAtTheLine)
{
    if (!s_linkProblem.empty())
        GTEST_SKIP() << s_linkProblem;
    Start(OSTRAKINE_SDK_DIR);
    OpenStarterProject();
    ReplaceLine("main.c", 21, "\tint panel, dsp, unused;");
    ReplaceLine("main.c", 27, "\tpanel = panel_init()");
    const std::string source = folder.File("abc/main.c");

    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_BUILD));
    CBuildView& view = *doc->GetBuildView();
    ASSERT_TRUE(WaitFor([&] { return !doc->IsBuildRunning(); }, 120000));
    ASSERT_TRUE(WaitFor([&] { return HasLine(view, "Results: 1 Error(s), 1 Warning(s)"); }));

    // The compiler reports the error first, then the warning; each marks its line.
    const std::vector<COutputInfo> infos = doc->GetOutputInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].kind, OUTPUT_KIND_ERROR);
    EXPECT_EQ(infos[0].line, 27);
    EXPECT_EQ(infos[0].file, source);
    EXPECT_EQ(infos[1].kind, OUTPUT_KIND_WARNING);
    EXPECT_EQ(infos[1].line, 21);
    EXPECT_EQ(view.GetLineImage(infos[0].item), BUILD_IMAGE_ERROR);
    EXPECT_EQ(view.GetLineImage(infos[1].item), BUILD_IMAGE_WARNING);
    EXPECT_TRUE(Enabled(ID_NEXT_ERROR));
    EXPECT_TRUE(Enabled(ID_PREVIOUS_ERROR));

    // A double click on the error's line opens main.c at line 27, marked.
    DoubleClick(view, infos[0].item);
    CTestDoc* opened = OpenDocument(source);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_markedLine, 27);
    EXPECT_EQ(ViewLine(opened), 26);
    EXPECT_EQ(doc->GetCurrentOutputInfo(), 0);
    // A line without a message does nothing.
    DoubleClick(view, 0);
    EXPECT_EQ(doc->GetCurrentOutputInfo(), 0);

    // Stepping wraps at both ends and selects each message's line at the top of the view.
    struct Step {
        UINT command;
        int message;
    };
    const Step steps[] = {{ID_NEXT_ITEM_LIST, 1},     {ID_NEXT_ITEM_LIST, 0},
                          {ID_NEXT_ITEM_LIST, 1},     {ID_PREVIOUS_ITEM_LIST, 0},
                          {ID_PREVIOUS_ITEM_LIST, 1}, {ID_NEXT_ERROR, 0},
                          {ID_PREVIOUS_ERROR, 1}};
    frame->SetActiveOutputTab(0);
    for (const Step& step : steps) {
        ASSERT_TRUE(ExecuteCommand(*frame, step.command));
        EXPECT_EQ(doc->GetCurrentOutputInfo(), step.message);
        EXPECT_EQ(opened->m_markedLine, infos[static_cast<size_t>(step.message)].line);
        EXPECT_EQ(view.GetSelectedLine(), infos[static_cast<size_t>(step.message)].item);
    }

    // The next build starts with an empty list.
    ASSERT_TRUE(ExecuteCommand(*frame, ID_BUILD_CLEAN));
    EXPECT_EQ(doc->GetCurrentOutputInfo(), -1);
    EXPECT_TRUE(doc->GetOutputInfos().empty());
    ASSERT_TRUE(WaitFor([&] { return !doc->IsBuildRunning(); }, 120000));
}

TEST_F(OutputDocTest, FindInFilesThroughTheDialogListsItsHits)
{
    Start({});
    const std::string tree = folder.File("tree");
    buildtest::WriteFile(tree + "/a.c", "int x;\nprint y;\nint z;\n");
    buildtest::WriteFile(tree + "/sub/b.h", "\tint w;\n");
    buildtest::WriteFile(tree + "/c.txt", "int q;\n");

    auto fill = [&](const std::string& text, int output) {
        WhenModal("CFindInFilesDialog", [=](QDialog* dialog) {
            auto* what = FindControl<QComboBox>(dialog, CFindInFilesDialog::IDC_FIND);
            auto* types = FindControl<QComboBox>(dialog, CFindInFilesDialog::IDC_FILE_TYPES);
            auto* where = FindControl<QComboBox>(dialog, CFindInFilesDialog::IDC_DIRECTORY);
            if (!what || !types || !where)
                return false;
            what->setEditText(QString::fromStdString(text));
            types->setEditText("*.c;*.h");
            where->setEditText(QString::fromStdString(tree));
            FindControl<QCheckBox>(dialog, CFindInFilesDialog::IDC_WHOLE_WORD)->setChecked(true);
            FindControl<QCheckBox>(dialog, CFindInFilesDialog::IDC_SUBFOLDERS)->setChecked(true);
            FindControl<QRadioButton>(dialog, output == 1 ? CFindInFilesDialog::IDC_OUTPUT_2
                                                          : CFindInFilesDialog::IDC_OUTPUT_1)
                ->setChecked(true);
            FindControl<QPushButton>(dialog, 1)->click();
            return true;
        });
    };

    fill("int", 1);
    ASSERT_TRUE(ExecuteCommand(*frame, ID_FIND_IN_FILES));
    ASSERT_TRUE(WaitFor([&] { return doc->IsSearchAllowed(); }));
    CGrepView& find2 = *doc->GetGrepView(1);
    ASSERT_TRUE(WaitFor([&] { return HasLine(find2, "Match(es)"); }));
    EXPECT_EQ(frame->GetOutputBar()->GetTabWnd()->currentIndex(), 2);
    // Whole words: "print" is no hit; the tab shows as two blanks; path order.
    EXPECT_EQ(Lines(find2),
              (std::vector<std::string>{"Finding \"int\"...", tree + "/a.c(1): int x;",
                                        tree + "/a.c(3): int z;", tree + "/sub/b.h(1):   int w;",
                                        "3 Match(es) has been found."}));
    EXPECT_EQ(doc->GetGrepHits(1).size(), 3u);
    EXPECT_EQ(doc->GetCurrentGrepHit(1), -1);

    // A double click on a hit opens its file at its line.
    DoubleClick(find2, 2);
    CTestDoc* a = OpenDocument(tree + "/a.c");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_markedLine, 3);
    EXPECT_EQ(ViewLine(a), 2);
    EXPECT_EQ(doc->GetCurrentGrepHit(1), 1);
    // The "Finding" and the summary lines do nothing.
    DoubleClick(find2, 0);
    DoubleClick(find2, 4);
    EXPECT_EQ(doc->GetCurrentGrepHit(1), 1);
    // Next Item List follows the Find view that is shown.
    ASSERT_TRUE(ExecuteCommand(*frame, ID_NEXT_ITEM_LIST));
    EXPECT_EQ(doc->GetCurrentGrepHit(1), 2);
    CTestDoc* b = OpenDocument(tree + "/sub/b.h");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_markedLine, 1);
    EXPECT_EQ(find2.GetSelectedLine(), 3);
    ASSERT_TRUE(ExecuteCommand(*frame, ID_NEXT_ITEM_LIST));
    EXPECT_EQ(doc->GetCurrentGrepHit(1), 0);

    // A search into Find 1 leaves Find 2 alone; nothing found says so.
    fill("nowhere", 0);
    ASSERT_TRUE(ExecuteCommand(*frame, ID_FIND_IN_FILES));
    CGrepView& find1 = *doc->GetGrepView(0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(find1, "String not found."); }));
    // The engine is free a moment after its last line: until then the command is off.
    ASSERT_TRUE(WaitFor([&] { return doc->IsSearchAllowed(); }));
    EXPECT_EQ(Lines(find1),
              (std::vector<std::string>{"Finding \"nowhere\"...", "String not found."}));
    EXPECT_EQ(find2.GetLineCount(), 5);
    EXPECT_EQ(doc->GetGrepHits(1).size(), 3u);
    EXPECT_EQ(doc->GetActiveFindPane(), 0);

    // The dialog opens again with the last text and folder and the options it was left with.
    std::string shownText, shownFolder;
    bool wholeWord = false;
    WhenModal("CFindInFilesDialog", [&](QDialog* dialog) {
        shownText = FindControl<QComboBox>(dialog, CFindInFilesDialog::IDC_FIND)
                        ->currentText()
                        .toStdString();
        shownFolder = FindControl<QComboBox>(dialog, CFindInFilesDialog::IDC_DIRECTORY)
                          ->currentText()
                          .toStdString();
        wholeWord = FindControl<QCheckBox>(dialog, CFindInFilesDialog::IDC_WHOLE_WORD)->isChecked();
        dialog->reject();
        return true;
    });
    ASSERT_TRUE(ExecuteCommand(*frame, ID_FIND_IN_FILES));
    EXPECT_EQ(shownText, "nowhere");
    EXPECT_EQ(shownFolder, tree);
    EXPECT_TRUE(wholeWord);
    EXPECT_EQ(find1.GetLineCount(), 2);
}

TEST_F(OutputDocTest, FindInFilesIsPressedAndRefusedWhileASearchRuns)
{
    Start({});
    const std::string tree = folder.File("many");
    std::string text;
    for (int i = 0; i < 6000; ++i)
        text += "hit " + std::to_string(i) + "\n";
    buildtest::WriteFile(tree + "/many.txt", text);

    // The search hands its lines to the view and waits for it once many are queued; this
    // thread shows none until it processes events, so the search cannot end before that.
    ASSERT_TRUE(doc->StartSearch(0, "hit", "*.txt", tree, CFileGrep::kThread));
    EXPECT_FALSE(Enabled(ID_FIND_IN_FILES));
    EXPECT_EQ(Checked(ID_FIND_IN_FILES), 1);
    EXPECT_FALSE(doc->StartSearch(1, "hit", "*.txt", tree, CFileGrep::kThread));
    EXPECT_EQ(doc->GetGrepView(1)->GetLineCount(), 0);

    ASSERT_TRUE(WaitFor([&] { return doc->IsSearchAllowed(); }));
    CGrepView& find1 = *doc->GetGrepView(0);
    ASSERT_TRUE(WaitFor([&] { return find1.GetLineCount() == 6002; }));
    EXPECT_EQ(find1.GetLineText(6001), "6000 Match(es) has been found.");
    EXPECT_EQ(doc->GetGrepHits(0).back().item, 6000);
    EXPECT_TRUE(Enabled(ID_FIND_IN_FILES));
    EXPECT_EQ(Checked(ID_FIND_IN_FILES), 0);

    // An expression the engine refuses: "Failed", and searching is allowed again.
    EXPECT_FALSE(doc->StartSearch(1, "(", "*.txt", tree,
                                  CFileGrep::kThread | CFileGrep::kRegularExpression));
    EXPECT_EQ(Lines(*doc->GetGrepView(1)),
              (std::vector<std::string>{"Finding \"(\"...", "Failed"}));
    EXPECT_TRUE(doc->IsSearchAllowed());
}

TEST_F(OutputDocTest, RelativeNamesAreTakenFromTheProjectFolder)
{
    Start({});
    // Without a project: from the current folder.
    EXPECT_EQ(doc->ResolvePath("main.c"), QDir::current().absoluteFilePath("main.c").toStdString());
    EXPECT_EQ(doc->ResolvePath("/x/y.c"), "/x/y.c");
    const std::string projectPath = OpenStarterProject();
    const std::string prj = fs::path(projectPath).parent_path().string();
    const std::string before = QDir::currentPath().toStdString();
    EXPECT_EQ(doc->GetBaseDirectory(), prj);
    EXPECT_EQ(doc->ResolvePath("main.c"), prj + "/main.c");
    EXPECT_EQ(doc->ResolvePath("../dsp/main.asm"), folder.File("abc/dsp/main.asm"));
    EXPECT_EQ(doc->ResolvePath("/x/y.c"), "/x/y.c");
    // Windows separators only where the name does not exist as written.
    EXPECT_EQ(doc->ResolvePath("..\\dsp\\main.asm"), folder.File("abc/dsp/main.asm"));
    buildtest::WriteFile(prj + "/a\\b.c", "x\n");
    EXPECT_EQ(doc->ResolvePath("a\\b.c"), prj + "/a\\b.c");
    // The process's folder stays where it was.
    EXPECT_EQ(QDir::currentPath().toStdString(), before);
}

TEST_F(OutputDocTest, MessagesOfDroppedBuildLinesAreForgotten)
{
    Start(SleepingKit());
    CBuildView& view = *doc->GetBuildView();
    view.SetLineLimit(20, 0);
    // Two messages early, one late, as the build filter records them.
    const auto message = [&](int kind, int line) {
        COutputInfo info;
        info.file = folder.File("m.c");
        info.line = line;
        info.kind = kind;
        info.item = view.AddLine("m.c(" + std::to_string(line) + ") : message");
        doc->AddOutputInfo(info);
        return info.item;
    };
    message(OUTPUT_KIND_ERROR, 1);
    message(OUTPUT_KIND_WARNING, 2);
    for (int i = 0; i < 10; ++i)
        view.AddLine("filler");
    const int late = message(OUTPUT_KIND_ERROR, 3);
    view.FlushPending();
    ASSERT_EQ(doc->GetOutputInfos().size(), 3u);
    frame->SetActiveOutputTab(0);
    ASSERT_TRUE(ExecuteCommand(*frame, ID_NEXT_ERROR));
    ASSERT_TRUE(ExecuteCommand(*frame, ID_NEXT_ERROR));
    EXPECT_EQ(doc->GetCurrentOutputInfo(), 1);

    // Both early lines are dropped: their records go, the current one with them.
    for (int i = 0; i < 15; ++i)
        view.AddLine("filler");
    view.FlushPending();
    ASSERT_GT(view.GetFirstKeptLine(), 1);
    const std::vector<COutputInfo> infos = doc->GetOutputInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].item, late);
    EXPECT_EQ(doc->GetCurrentOutputInfo(), -1);
    ASSERT_TRUE(ExecuteCommand(*frame, ID_NEXT_ERROR));
    EXPECT_EQ(doc->GetCurrentOutputInfo(), 0);
    EXPECT_EQ(view.GetSelectedLine(), late);
}
