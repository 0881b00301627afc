// What osw's application joins together, offscreen: the project tree in the navigator bar and its
// root menu's build commands, the New Project wizard and File New, Tools Options and the timer,
// the splash window and the tip of the day at start-up, files dropped on the main window, the
// recent projects, and Cancel at the project's question.
#include "app.h"
#include "commandids.h"
#include "controlid.h"
#include "documentnewdialog.h"
#include "explorerview.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "optiondialog.h"
#include "options.h"
#include "profilemap.h"
#include "project.h"
#include "projectcommands.h"
#include "projectnewdialog.h"
#include "projectview.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "splashwnd.h"
#include "testdocument.h"
#include "testsupport.h"
#include "workspacebar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// A project as the wizard writes it (CR LF), with a folder and two files.
std::string WriteProject(const testsupport::TempFolder& folder, const std::string& name)
{
    // The name may hold a subfolder, as in "prj/demo.osp", which must exist by then. main.c goes
    // to the top of the test's folder in either case, and dsp/main.asm is only listed in the
    // project, not written.
    const std::string path = folder.File(name);
    testsupport::WriteWholeFile(path, "[FormatInfo]\r\nType=OstrakineProjectInformation\r\n"
                                      "Version=1\r\n\r\n[ProjectInfo]\r\nItemCount=4\r\n\r\n"
                                      "[Item1]\r\nType=1\r\nPath=/dsp\r\nFile=dsp\r\n\r\n"
                                      "[Item2]\r\nType=2\r\nPath=/dsp/main.asm\r\n"
                                      "File=dsp\\main.asm\r\n\r\n"
                                      "[Item3]\r\nType=2\r\nPath=/main.c\r\nFile=main.c\r\n");
    testsupport::WriteWholeFile(folder.File("main.c"), "int main(void) { return 0; }\n");
    return path;
}

// Each test calls Start() itself, so it can store options first or start several times. The
// helpers below reach through the main frame or the application and so need a successful Start().
class AppWiringTest : public ::testing::Test, protected RunningOsw
{
  protected:
    AppWiringTest() : RunningOsw(TestDocuments())
    {
        // Stored before the start, because the application reads its options from the store as it
        // starts. With this folder set, the wizard proposes places inside the test's own folder.
        theOptions.m_ProjectDir = folder.Path();
        theOptions.LoadSaveOptions(true);
    }

    QTabWidget* NavigatorTabs() const { return frame->GetNavigatorBar()->GetTabWnd(); }
    CProjectView* ProjectTree() const
    {
        // The Project tab exists only while a project is open, so the count is checked before the
        // tab is fetched. Without the tab, or with another kind of widget in it, the result is
        // null, which the tests assert against before using the tree.
        return NavigatorTabs()->count() > CWorkspaceBar::ProjectTab
                   ? dynamic_cast<CProjectView*>(NavigatorTabs()->widget(1))
                   : nullptr;
    }
    std::vector<std::string> OpenDocumentPaths() const
    {
        // Only the text template's documents are listed: an open project does not appear here,
        // which the drop test relies on.
        std::vector<std::string> paths;
        for (CDocument* doc : app->m_pTextTemplate->GetDocuments())
            paths.push_back(doc->GetPathName());
        return paths;
    }
};

} // namespace

TEST_F(AppWiringTest, AnOpenProjectIsTheNavigatorsProjectTabUntilItCloses)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(NavigatorTabs()->count(), 1);
    EXPECT_EQ(NavigatorTabs()->tabText(0).toStdString(), "Explorer");

    const std::string path = WriteProject(folder, "demo.osp");
    ASSERT_TRUE(app->OpenProject(path));
    ASSERT_EQ(NavigatorTabs()->count(), 2);
    EXPECT_EQ(NavigatorTabs()->tabText(1).toStdString(), "Project");
    EXPECT_EQ(NavigatorTabs()->currentIndex(), 1);
    CProjectView* tree = ProjectTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetRootNode(), nullptr);
    // Three items make two children: "/dsp/main.asm" hangs below "/dsp", so the root itself holds
    // only the folder and the one file beside it.
    EXPECT_EQ(tree->GetRootNode()->childCount(), 2); // "dsp" and "main.c"
    EXPECT_NE(tree->FindNode("/dsp/main.asm"), nullptr);
    EXPECT_EQ(app->GetProjectMRU()[0], path);
    // "Activate navigator bar" with its Explorer tab, "Activate file view" with the tree.
    EXPECT_TRUE(ExecuteCommand(*frame, ID_ACTIVATE_NAVIGATOR_PROJECT));
    EXPECT_EQ(NavigatorTabs()->currentIndex(), 0);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_ACTIVATE_FILE_VIEW));
    EXPECT_EQ(NavigatorTabs()->currentIndex(), 1);

    // Closed by hand: the tab goes, the Explorer stays, the session keeps the active tab.
    EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_CLOSE));
    EXPECT_EQ(NavigatorTabs()->count(), 1);
    EXPECT_EQ(NavigatorTabs()->tabText(0).toStdString(), "Explorer");
    // The session file lies beside the project with the same base name, demo.osp giving demo.oss.
    // A missing file reads as empty text, so the search below fails with a message. The stored tab
    // is 1 because the file view was activated last.
    const std::string session = testsupport::ReadWholeFile(folder.File("demo.oss")).value_or("");
    EXPECT_NE(session.find("ActiveTab=1\r\n"), std::string::npos) << session;

    // Opened again with the Explorer tab active at its close: the Project tab is active again
    // once the tree is filled.
    ASSERT_TRUE(app->OpenProject(path));
    NavigatorTabs()->setCurrentIndex(0);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_CLOSE));
    // Shows that the session really holds 0. Otherwise the Project tab found active after the next
    // opening could come from the stored value and not from the filling of the tree.
    EXPECT_NE(
        testsupport::ReadWholeFile(folder.File("demo.oss")).value_or("").find("ActiveTab=0\r\n"),
        std::string::npos);
    ASSERT_TRUE(app->OpenProject(path));
    EXPECT_EQ(NavigatorTabs()->currentIndex(), 1);
}

TEST_F(AppWiringTest, ExplorerOpensFilesThroughTheApplication)
{
    ASSERT_TRUE(Start());
    const std::string file = folder.File("notes.txt");
    ASSERT_TRUE(testsupport::WriteWholeFile(file, "x\n"));
    EXPECT_TRUE(frame->GetNavigatorBar()->GetExplorer()->OpenInEditor(file));
    EXPECT_EQ(OpenDocumentPaths(), std::vector<std::string>{file});
    // Again: the open document is reused, not loaded twice.
    EXPECT_TRUE(frame->GetNavigatorBar()->GetExplorer()->OpenInEditor(file));
    EXPECT_EQ(OpenDocumentPaths().size(), 1u);
}

// The menu is opened twice, first with no build configuration and then with an active one, and its
// first three entries are compared between the two.
TEST_F(AppWiringTest, TheRootMenusBuildCommandsAskTheMainFramesRoute)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->OpenProject(WriteProject(folder, "demo.osp")));
    CProjectView* tree = ProjectTree();
    ASSERT_NE(tree, nullptr);
    frame->show();
    tree->setFocus();
    // The rectangle is in viewport coordinates, so the event goes to the viewport and its global
    // position is mapped from there.
    const QRect root = tree->visualItemRect(tree->GetRootNode());
    // The menu's entries as the route leaves them: the tree itself knows no build command, the
    // output document (further up the main frame's route) allows a build with a configuration.
    auto menuStates = [&] {
        std::vector<std::pair<std::string, bool>> states;
        // Set before the event is sent, because sendEvent does not return while the menu is open.
        // The timer fires inside the menu's own event loop, where the entries can be read. They go
        // into a local of the enclosing lambda, which is still alive then.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open the list stays empty, and the size checks further down fail before
            // any entry is indexed.
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    states.emplace_back(action->text().toStdString(), action->isEnabled());
            // Ends the menu's event loop; without it the sendEvent below would not come back.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, root.center(),
                                tree->viewport()->mapToGlobal(root.center()));
        QApplication::sendEvent(tree->viewport(), &event);
        return states;
    };
    // The configurations are global to the test program, so they are emptied here for the first
    // case and again at the end, so that later tests do not find "Test" active.
    g_profiles.RemoveAll();
    auto states = menuStates();
    ASSERT_GE(states.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(states[i].second) << states[i].first << ": no configuration";
    CProfile profile;
    // The program named here is not created. The test only reads the state of the entries and
    // starts no build.
    profile.SetCommandLine(folder.File("make"), "");
    ASSERT_TRUE(g_profiles.AddProfile("Test", profile));
    ASSERT_TRUE(g_profiles.SetActiveProfile("Test"));
    states = menuStates();
    ASSERT_GE(states.size(), 3u);
    const char* texts[] = {"&Build", "&Rebuild All", "&Clean"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(states[i].first, texts[i]);
        EXPECT_TRUE(states[i].second) << states[i].first;
    }
    g_profiles.RemoveAll();
}

// Runs the wizard twice: accepted with the name "abc", then cancelled while that project is still
// open.
TEST_F(AppWiringTest, TheWizardCreatesAndOpensTheProjectAbc)
{
    ASSERT_TRUE(Start());
    bool shown = false;
    // The handler is put in place before the command, since the modal dialog holds up
    // ExecuteCommand until it is closed. It returns false for a dialog that is not the wizard.
    WhenModal("QDialog", [&](QDialog* modal) {
        auto* dialog = dynamic_cast<CProjectNewDialog*>(modal);
        if (!dialog)
            return false;
        // The expectations in the handler count only if it ran, so the flag is checked after the
        // command.
        shown = true;
        dialog->GetNameEdit()->setText("abc");
        // Setting the name alone fills the location: the project folder from the options followed
        // by the name, here the test's folder plus "abc".
        EXPECT_EQ(dialog->GetLocationEdit()->text().toStdString(), folder.File("abc"));
        dialog->GetOkButton()->click();
        return true;
    });
    EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_NEW));
    EXPECT_TRUE(shown);
    // The location gets a "prj" subfolder for the project file, so the name appears twice in the
    // path: abc/prj/abc.osp.
    const std::string path = folder.File("abc/prj/abc.osp");
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    CProject* project = app->GetOpenProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetPathName(), path);
    EXPECT_EQ(app->GetProjectMRU()[0], path);
    CProjectView* tree = ProjectTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(NavigatorTabs()->currentIndex(), 1);
    for (const char* node : {"/dsp", "/dsp/main.asm", "/dsp/makefile", "/main.c", "/makefile"})
        EXPECT_NE(tree->FindNode(node), nullptr) << node;

    // One project at a time: the open one closes before the wizard asks; cancelled, the wizard
    // leaves no project and no tab behind.
    WhenModal("QDialog", [](QDialog* modal) {
        if (!dynamic_cast<CProjectNewDialog*>(modal))
            return false;
        modal->reject();
        return true;
    });
    ExecuteCommand(*frame, ID_PROJECT_NEW);
    EXPECT_EQ(app->GetOpenProject(), nullptr);
    EXPECT_EQ(NavigatorTabs()->count(), 1);
}

// The project is put one level down in "prj", so that the proposed location can be told apart from
// the project's own folder.
TEST_F(AppWiringTest, FileNewMakesTheFileBesideTheProjectAndOpensIt)
{
    ASSERT_TRUE(Start());
    // WriteProject creates no folders, so "prj" has to be there first.
    std::filesystem::create_directories(folder.File("prj"));
    const std::string path = WriteProject(folder, "prj/demo.osp");
    ASSERT_TRUE(app->OpenProject(path));
    std::string location;
    WhenModal("QDialog", [&](QDialog* modal) {
        auto* dialog = dynamic_cast<CDocumentNewDialog*>(modal);
        if (!dialog)
            return false;
        // Read before anything is entered, so it is the dialog's own proposal.
        location = dialog->GetLocationEdit()->text().toStdString();
        dialog->GetList()->setCurrentRow(0);
        dialog->GetNameEdit()->setText("notes");
        dialog->GetOkButton()->click();
        return true;
    });
    EXPECT_TRUE(ExecuteCommand(*frame, ID_FILE_NEW));
    // The folder above the project's "prj" folder.
    EXPECT_EQ(location, folder.Path());
    const std::vector<std::string> open = OpenDocumentPaths();
    ASSERT_EQ(open.size(), 1u);
    // A test for a prefix: rfind with position 0 can match only at the start. The name was typed
    // without an extension, and the test leaves open what follows "notes" in the created file's
    // name.
    EXPECT_EQ(open.front().rfind(folder.File("notes"), 0), 0u) << open.front();
    EXPECT_TRUE(testsupport::ReadWholeFile(open.front()).has_value());
}

TEST_F(AppWiringTest, OptionsOkStoresTheOptionsAndRestartsTheTimerCancelChangesNothing)
{
    // These must be stored before Start(), which sets up the timer from them. The interval is in
    // minutes and the timer's period in milliseconds: 5 * 60000 = 300000.
    theOptions.m_SaveAutomatic = 1;
    theOptions.m_SaveInterval = 5;
    theOptions.LoadSaveOptions(true);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(frame->IsAutoSaveRunning());
    EXPECT_EQ(frame->AutoSaveInterval(), 300000);

    // The cases build on each other: the cancelled one must still find the 5 stored at the start.
    // For OK, "2" gives 2 * 60000 = 120000, while "0" is stored as 0 but the timer runs at one
    // minute, 60000.
    struct Case {
        bool ok;
        const char* interval;
        int period; // after the dialog; 1234 is the period set before it
        int stored;
    } cases[] = {{false, "9", 1234, 5}, {true, "2", 120000, 2}, {true, "0", 60000, 0}};
    for (const Case& c : cases) {
        // No whole number of minutes gives 1234, so the value survives only if the dialog leaves
        // the timer alone. Any restart replaces it.
        frame->SetAutoSavePeriodForTest(1234);
        WhenModal("COptionDialog", [&](QDialog* modal) {
            // The handler is registered for this class name, so a static cast is enough here,
            // unlike in the tests that wait for a plain "QDialog".
            auto* dialog = static_cast<COptionDialog*>(modal);
            dialog->Tabs()->setCurrentIndex(1);
            FindControl<QLineEdit>(&dialog->FilePage(), 1087)->setText(c.interval);
            FindControl<QPushButton>(modal, c.ok ? IDOK : IDCANCEL)->click();
            return true;
        });
        EXPECT_TRUE(ExecuteCommand(*frame, ID_TOOLS_OPTIONS));
        EXPECT_TRUE(frame->IsAutoSaveRunning()) << c.interval;
        EXPECT_EQ(frame->AutoSaveInterval(), c.period) << c.interval;
        // What the next start reads.
        COptions stored;
        // Loaded into an object of its own, so the check sees what was written to the store and
        // not the values theOptions holds in memory.
        stored.LoadSaveOptions(false);
        EXPECT_EQ(stored.m_SaveInterval, c.stored) << c.interval;
    }
}

TEST_F(AppWiringTest, SplashAndTipAtStartUpFollowTheirOptions)
{
    struct Case {
        int splash;
        int tip;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        // Starts each round from default options, so nothing but the two switches differs between
        // the rounds.
        theOptions = COptions();
        theOptions.m_ShowSplash = c.splash;
        theOptions.m_StartUp = c.tip;
        theOptions.LoadSaveOptions(true);
        // The beep count runs on through all four rounds, so each round compares against its own
        // starting value.
        const int beeps = prompts.BeepCount();
        ASSERT_TRUE(Start());
        EXPECT_EQ(CSplashWnd::Instance() != nullptr, c.splash != 0) << c.splash << c.tip;
        // The test program has no tips file beside it: a wanted tip is a beep.
        EXPECT_EQ(prompts.BeepCount() - beeps, c.tip) << c.splash << c.tip;
        // Help, Tip of the Day asks for the tips whatever the start-up option says.
        EXPECT_TRUE(ExecuteCommand(*frame, ID_HELP_TIP));
        // The menu command adds one beep to that of the start: two in all with the start-up tip
        // wanted, one without.
        EXPECT_EQ(prompts.BeepCount() - beeps, c.tip + 1) << c.splash << c.tip;
        // The splash window is reached through a static instance. Hidden here, it cannot be
        // mistaken for one shown by the next round, such as {0, 1} after {1, 0}.
        if (CSplashWnd::Instance())
            CSplashWnd::HideSplash();
        // Each round needs a new start, because both options act only while the application
        // starts.
        Stop();
    }
}

TEST_F(AppWiringTest, FilesDroppedOnTheMainWindowOpenAsDocumentsOrTheProject)
{
    ASSERT_TRUE(Start());
    const std::string project = WriteProject(folder, "dropped.osp");
    const std::string text = folder.File("main.c");
    const std::string pipe = folder.File("pipe");
    // Opening a FIFO for reading blocks until something writes to it, so the application has to
    // tell it from a regular file before opening it, or the test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(text)),
                  QUrl::fromLocalFile(QString::fromStdString(folder.Path())),
                  QUrl::fromLocalFile(QString::fromStdString(pipe)),
                  QUrl("https://example.com/x.c"),
                  QUrl::fromLocalFile(QString::fromStdString(project))});
    // A drop is preceded by a drag-enter event that the window must accept, so both are sent, with
    // the same data.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // Waiting lets the test hold even if the files are opened only after the drop event has
    // returned.
    ASSERT_TRUE(WaitFor([&] { return app->GetOpenProject() != nullptr; }));
    EXPECT_EQ(app->GetOpenProject()->GetPathName(), project);
    // The FIFO, the folder and the web address are not opened.
    EXPECT_EQ(OpenDocumentPaths(), std::vector<std::string>{text});

    QMimeData nothing;
    nothing.setUrls({QUrl::fromLocalFile(QString::fromStdString(pipe))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &nothing, Qt::LeftButton,
                            Qt::NoModifier);
    // Starts the event as ignored, so it ends up accepted only if the window accepts it
    // explicitly.
    refused.ignore();
    QApplication::sendEvent(frame, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Only the application's own opening adds to the recent projects; a project another start hands
// over opens without joining them.
TEST_F(AppWiringTest, AProjectOpenedByAnotherStartOpensOutsideTheRecentProjects)
{
    ASSERT_TRUE(Start());
    const std::string path = WriteProject(folder, "handed.osp");
    EXPECT_TRUE(app->OnDDECommand("[open(\"" + path + "\")]"));
    ASSERT_NE(app->GetOpenProject(), nullptr);
    // The whole list is searched, as the path must be missing from it and not merely from its
    // first place.
    for (int i = 0; i < app->GetProjectMRU().GetSize(); ++i)
        EXPECT_NE(app->GetProjectMRU()[i], path);
    EXPECT_EQ(NavigatorTabs()->count(), 2);
}

TEST_F(AppWiringTest, WindowMenuArrangesTheDocumentWindows)
{
    ASSERT_TRUE(Start());
    // Arranging needs free document windows; with document tabs the commands are disabled, as the
    // end of this test checks.
    frame->SetMDITabs(false);
    frame->resize(900, 700);
    frame->show();
    std::vector<QMdiSubWindow*> windows;
    for (const char* name : {"a.c", "b.c", "c.c"}) {
        ASSERT_TRUE(testsupport::WriteWholeFile(folder.File(name), "x\n"));
        CDocument* doc = app->OpenDocumentAtLine(folder.File(name), false, -1, false);
        ASSERT_NE(doc, nullptr);
        // Kept in the order of opening, which is also the order of the strips expected below:
        // window i takes strip i.
        windows.push_back(doc->GetFirstView()->GetParentFrame());
    }
    // Taken once the frame is shown and sized, since the expected positions are worked out from
    // this area.
    const QRect space = frame->GetMDIClient()->viewport()->rect();

    EXPECT_TRUE(ExecuteCommand(*frame, ID_WINDOW_TILE_HORZ));
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->geometry().width(), space.width()) << i;
        // Multiplied before it is divided, so rounding does not add up: a height of 500 gives tops
        // at 0, 166 and 333.
        EXPECT_EQ(windows[i]->geometry().top(), space.height() * int(i) / 3) << i;
    }
    EXPECT_TRUE(ExecuteCommand(*frame, ID_WINDOW_TILE_VERT));
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->geometry().height(), space.height()) << i;
        EXPECT_EQ(windows[i]->geometry().left(), space.width() * int(i) / 3) << i;
    }
    EXPECT_TRUE(ExecuteCommand(*frame, ID_WINDOW_CASCADE));
    EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());

    windows[0]->showMinimized();
    windows[1]->showMinimized();
    EXPECT_TRUE(ExecuteCommand(*frame, ID_WINDOW_ARRANGE));
    // The minimized windows line up along the lower edge. QRect's right() is the last column
    // inside the rectangle, so the neighbour begins one further on.
    EXPECT_EQ(windows[0]->geometry().bottom(), space.bottom());
    EXPECT_EQ(windows[1]->geometry().left(), windows[0]->geometry().right() + 1);

    // With document tabs there is nothing to arrange.
    frame->SetMDITabs(true);
    CCmdUI ui(ID_WINDOW_CASCADE, CCmdUI::Kind::MenuItem);
    UpdateCommandState(*frame, ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

// One sequence in which each step starts from the recent list the step before left behind, so the
// order of the blocks matters.
TEST_F(AppWiringTest, ProjectMenuOpensSavesClosesAndKeepsTheRecentProjects)
{
    ASSERT_TRUE(Start());
    const std::string first = WriteProject(folder, "first.osp");
    const std::string second = WriteProject(folder, "second.osp");
    EXPECT_FALSE(Enabled(ID_PROJECT_SAVE));
    EXPECT_FALSE(Enabled(ID_PROJECT_CLOSE));

    for (const std::string& path : {first, second}) {
        // The answer is queued before the command, which asks for a file. On the second pass the
        // first project is still open and has to give way.
        prompts.AnswerFile(path);
        EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_OPEN));
        ASSERT_NE(app->GetOpenProject(), nullptr);
        EXPECT_EQ(app->GetOpenProject()->GetPathName(), path);
    }
    EXPECT_EQ(app->GetProjectMRU()[0], second);
    EXPECT_EQ(app->GetProjectMRU()[1], first);
    EXPECT_EQ(NavigatorTabs()->count(), 2) << "one Project tab for the one open project";

    // Save Project writes the tree's items and clears the marker.
    EXPECT_TRUE(Enabled(ID_PROJECT_SAVE));
    // The changed flag shows as " *" in the tree's root label, and saving has to clear both the
    // flag and the label.
    app->GetOpenProject()->SetModifiedFlag(true);
    EXPECT_NE(ProjectTree()->GetRootLabel().find(" *"), std::string::npos);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_SAVE));
    EXPECT_FALSE(app->GetOpenProject()->IsModified());
    EXPECT_EQ(ProjectTree()->GetRootLabel().find(" *"), std::string::npos);

    // The second recent entry opens and comes first; one whose file is gone leaves the list.
    EXPECT_TRUE(ExecuteCommand(*frame, ID_FILE_MRU_PROJECT1 + 1));
    EXPECT_EQ(app->GetOpenProject()->GetPathName(), first);
    EXPECT_EQ(app->GetProjectMRU()[0], first);
    // Deleted only now, while it is the entry at offset 1, so that choosing that entry meets a
    // missing file.
    ASSERT_EQ(std::remove(second.c_str()), 0);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_FILE_MRU_PROJECT1 + 1));
    EXPECT_EQ(app->GetProjectMRU()[0], first);
    EXPECT_TRUE(app->GetProjectMRU()[1].empty());
    // One project at a time: the open one closed before the missing one was tried.
    EXPECT_EQ(app->GetOpenProject(), nullptr);
    EXPECT_EQ(NavigatorTabs()->count(), 1);

    EXPECT_TRUE(ExecuteCommand(*frame, ID_FILE_MRU_PROJECT1));
    ASSERT_NE(app->GetOpenProject(), nullptr);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_PROJECT_CLOSE));
    EXPECT_EQ(app->GetOpenProject(), nullptr);
    EXPECT_EQ(NavigatorTabs()->count(), 1);
    EXPECT_FALSE(Enabled(ID_PROJECT_SAVE));
}

TEST_F(AppWiringTest, CancelAtTheProjectsQuestionStopsTheOpenOrExitThatAsked)
{
    ASSERT_TRUE(Start());
    frame->show();
    const std::string first = WriteProject(folder, "first.osp");
    const std::string second = WriteProject(folder, "second.osp");
    // Opened in this order, the first project is open and heads the recent list, and the entry at
    // offset 1 is the second one, which the "recent project" way tries to open.
    ASSERT_TRUE(app->OpenProject(second));
    ASSERT_TRUE(app->OpenProject(first));
    app->GetOpenProject()->SetModifiedFlag(true);

    // Open Project, the recent project, and Exit: each asks once, and Cancel keeps everything
    // as it was.
    struct Way {
        const char* how;
        std::function<void()> run;
    };
    const std::vector<Way> ways = {
        {"Open Project",
         [&] {
             prompts.AnswerFile(second);
             ExecuteCommand(*frame, ID_PROJECT_OPEN);
         }},
        {"recent project", [&] { ExecuteCommand(*frame, ID_FILE_MRU_PROJECT1 + 1); }},
        {"Exit", [&] { ExecuteCommand(*frame, ID_APP_EXIT); }},
    };
    // An ASSERT that fails in here leaves only this lambda, so the rest of the test still runs.
    auto cancelEach = [&](const std::string& question, bool projectModified) {
        for (const Way& way : ways) {
            // Drops the boxes recorded for the previous way and any answer it left unused, such as
            // the file queued for Open Project, so exactly one box is expected each time.
            prompts.Clear();
            prompts.AnswerMessageBox(IDCANCEL); // a question asked again gets the first button
            way.run();
            // Gives anything the command has posted its turn before the state is judged; a
            // cancelled exit must still leave the window standing afterwards.
            QApplication::processEvents();
            const auto boxes = prompts.MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << way.how << ": " << question;
            EXPECT_EQ(boxes[0].text, question) << way.how;
            ASSERT_NE(app->GetOpenProject(), nullptr) << way.how;
            EXPECT_EQ(app->GetOpenProject()->GetPathName(), first) << way.how;
            EXPECT_EQ(app->GetOpenProject()->IsModified(), projectModified) << way.how;
            EXPECT_TRUE(frame->isVisible()) << way.how;
            // A flag left set after a cancelled exit would leave the application believing that it
            // is shutting down.
            EXPECT_FALSE(app->m_bClosing) << way.how;
            EXPECT_EQ(app->GetProjectMRU()[0], first) << way.how;
        }
    };
    cancelEach("Save changes to first.osp?", true);
    // The same where the question is a changed document's, asked by the project's close.
    ASSERT_TRUE(app->GetOpenProject()->DoSave(first, true));
    CDocument* doc = app->OpenDocumentAtLine(folder.File("main.c"), false, -1, false);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    cancelEach("Save changes to main.c?", false);
    EXPECT_TRUE(doc->IsModified());
    // Moves the change back from the document to the project, so the last step again meets just
    // one question, this time answered with No.
    doc->SetModifiedFlag(false);
    app->GetOpenProject()->SetModifiedFlag(true);

    // No at the question goes on: the other project opens.
    prompts.Clear();
    prompts.AnswerMessageBox(IDNO);
    ExecuteCommand(*frame, ID_FILE_MRU_PROJECT1 + 1);
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);
    ASSERT_NE(app->GetOpenProject(), nullptr);
    EXPECT_EQ(app->GetOpenProject()->GetPathName(), second);
}
