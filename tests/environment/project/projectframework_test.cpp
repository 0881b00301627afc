// Tests of the project framework: opening through the manager and the single-project template,
// the save question and what stops when it is refused or the save fails, saving under a name,
// the DDE open command, the project file dialogs and command routing to the open project.
#include "project.h"
#include "projectcommands.h"
#include "projectmanager.h"
#include "projecttesthost.h"
#include "singleprojecttemplate.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{

// A project whose opening and saving the test decides; it records what the framework asked.
struct TestProjectLog {
    // Each entry is pushed before the outcome is decided, so a call that then fails is listed as
    // well. The path follows the verb, as in "save " plus the path.
    std::vector<std::string> events;
    bool failOpen = false;
    bool failSave = false;
    // Raised by the constructor and lowered by the destructor. TearDown expects zero once the
    // projects are closed.
    int alive = 0;
};
// Create() takes no arguments, so a project cannot be handed a log of its own and reaches this
// global instead. SetUp replaces it before each test.
TestProjectLog g_log;

// Each override logs its call and then passes on to CProject, unless a fail flag or a failed write
// stops it. The tests can therefore compare the real framework's order of calls with a list of
// strings.
class CTestProject : public CProject
{
  public:
    CTestProject() { ++g_log.alive; }
    ~CTestProject() override { --g_log.alive; }
    static CProject* Create() { return new CTestProject; }

    bool OnOpenProject(const std::string& path) override
    {
        g_log.events.push_back("open " + path);
        // With failOpen set the base class is not reached, so the failure comes from the project
        // itself and not from the file.
        return !g_log.failOpen && CProject::OnOpenProject(path);
    }
    bool OnNewProject() override
    {
        g_log.events.push_back("new");
        return CProject::OnNewProject();
    }
    bool OnSaveProject(const std::string& path) override
    {
        g_log.events.push_back("save " + path);
        if (g_log.failSave)
            return false;
        // The base class runs only after the write succeeded. The text "saved" differs from the
        // "project" that MakeFile writes, so a file's content shows whether a save reached it.
        return testsupport::WriteWholeFile(path, "saved") && CProject::OnSaveProject(path);
    }
    void OnCloseProject() override
    {
        // The path is logged before the base class runs, so the entry names the project as it was
        // when closing began.
        g_log.events.push_back("close " + GetPathName());
        CProject::OnCloseProject();
    }
};

// Gives each test a temporary folder with the files a.osp and b.osp, a scripted host, and a
// manager holding one template. Tests queue answers in the host, act through the manager, and then
// look at the host's records and g_log.
class ProjectFrameworkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log = TestProjectLog{};
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test builds paths on
        // an empty folder name.
        ASSERT_FALSE(m_folder.Path().empty());
        // The manager receives the template in the next step and the fixture does not delete it.
        // The pointer is kept so that tests can ask which project is open.
        m_template = new CSingleProjectTemplate(130, &CTestProject::Create, 2);
        m_manager.AddTemplate(m_template);
        m_host.m_manager = &m_manager;
        m_a = MakeFile("a.osp");
        m_b = MakeFile("b.osp");
    }
    void TearDown() override
    {
        // Closing must come before the count is checked, or a project that a test left open would
        // be reported as leaked.
        m_manager.CloseAllProjects(true);
        EXPECT_EQ(g_log.alive, 0) << "a project object was leaked";
        EXPECT_EQ(m_host.m_waitDepth, 0) << "a wait cursor was not ended";
    }
    // Uses EXPECT because GoogleTest's fatal assertions work only in functions that return void. A
    // failed write is reported, but the path is still returned.
    std::string MakeFile(const std::string& name)
    {
        const std::string path = m_folder.File(name);
        EXPECT_TRUE(testsupport::WriteWholeFile(path, "project"));
        return path;
    }
    CProject* OpenProject() const { return m_template->GetOpenProject(); }

    // Members are destroyed in reverse order, so the manager goes first, while the scripted host
    // is still installed and the folder still exists.
    testsupport::TempFolder m_folder{"projectframework"};
    CScriptedProjectHost m_host;
    CProjectManager m_manager;
    CSingleProjectTemplate* m_template = nullptr;
    std::string m_a;
    std::string m_b;
};

} // namespace

TEST(ProjectPathTest, FullPathsAreAbsoluteAndNormalised)
{
    struct Case {
        std::string path;
        std::string full;
    };
    // In the first case "." and the empty part are dropped and ".." takes away "z", which leaves
    // "/x/y". Backslashes count as separators, ".." cannot climb above the root, and letter case
    // is kept.
    const std::vector<Case> cases = {
        {"/x/./y//z/..", "/x/y"},
        {"\\x\\y\\a.osp", "/x/y/a.osp"},
        {"/../..", "/"},
        {"/p/Main.osp", "/p/Main.osp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFullProjectPath(c.path), c.full) << c.path;
    // The full form depends on the directory the test runs in, so only its shape is checked: a
    // leading slash, the last six characters "/a.osp", and no "..".
    const std::string relative = MakeFullProjectPath("sub/../a.osp");
    ASSERT_FALSE(relative.empty());
    EXPECT_EQ(relative.front(), '/');
    EXPECT_EQ(relative.substr(relative.size() - 6), "/a.osp");
    EXPECT_EQ(relative.find(".."), std::string::npos);
}

TEST_F(ProjectFrameworkTest, TemplateDescribesTheProjectType)
{
    std::string text;
    // False means that the template has no such string. The window title and the registry file
    // type are the two expected to be missing here.
    EXPECT_FALSE(m_template->GetProjectString(text, CProjectTemplate::windowTitle));
    const std::vector<std::pair<CProjectTemplate::DocStringIndex, std::string>> strings = {
        {CProjectTemplate::docName, "Project"},
        {CProjectTemplate::fileNewName, "Ostrakine Project"},
        {CProjectTemplate::filterName, "Ostrakine Projects (*.osp)"},
        {CProjectTemplate::filterExt, ".osp"},
    };
    for (const auto& [index, expected] : strings) {
        EXPECT_TRUE(m_template->GetProjectString(text, index));
        EXPECT_EQ(text, expected);
    }
    EXPECT_FALSE(m_template->GetProjectString(text, CProjectTemplate::regFileTypeId));

    // A project must be open before the rating, or the first case could not be yesAlreadyOpen.
    ASSERT_NE(m_manager.OpenProjectFile(m_a), nullptr);
    struct Case {
        std::string path;
        CProjectTemplate::Confidence confidence;
    };
    // The test creates none of the last three files, so their rating comes from the name alone.
    // The extension is compared without regard to case (OTHER.OSP is native), but the path with
    // regard to it (A.osp is not the open a.osp).
    const std::vector<Case> cases = {
        {m_a, CProjectTemplate::yesAlreadyOpen},
        {m_folder.File("OTHER.OSP"), CProjectTemplate::yesAttemptNative},
        {m_folder.File("main.c"), CProjectTemplate::yesAttemptForeign},
        {m_folder.File("A.osp"), CProjectTemplate::yesAttemptNative}, // another file here
    };
    for (const Case& c : cases) {
        // The pointer starts as a non-null dummy that is only compared. If RateProjectFile left it
        // untouched when no project matches, the null expectation below would fail.
        CProject* open = reinterpret_cast<CProject*>(1);
        EXPECT_EQ(m_template->RateProjectFile(c.path, open), c.confidence) << c.path;
        EXPECT_EQ(open, c.confidence == CProjectTemplate::yesAlreadyOpen ? OpenProject() : nullptr);
    }
}

TEST_F(ProjectFrameworkTest, OpeningAnotherProjectClosesTheOpenOneAfterItsQuestion)
{
    // The name is taken from between the quotes and the text after the closing quote is dropped,
    // so the path name equals m_a.
    CProject* a = m_manager.OpenProjectFile("\"" + m_a + "\" trailing");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPathName(), m_a);
    EXPECT_EQ(a->GetTitle(), "a.osp");
    EXPECT_FALSE(a->IsModified());
    a->SetModifiedFlag(true);

    // Cancel: nothing changes.
    m_host.AnswerBox(PROJECT_IDCANCEL);
    EXPECT_EQ(m_manager.OpenProjectFile(m_b), nullptr);
    EXPECT_EQ(OpenProject(), a);
    ASSERT_EQ(m_host.m_boxes.size(), 1u);
    EXPECT_EQ(m_host.m_boxes[0].text, "Save changes to a.osp?");
    EXPECT_EQ(m_host.m_boxes[0].style, PROJECT_MB_YESNOCANCEL | PROJECT_MB_ICONEXCLAMATION);

    // Yes, but the save fails: the open that asked stops and the project stays modified.
    g_log.failSave = true;
    // Each answer serves one question. The Cancel queued before has been used up, so this Yes goes
    // to the question of the next open.
    m_host.AnswerBox(PROJECT_IDYES);
    EXPECT_EQ(m_manager.OpenProjectFile(m_b), nullptr);
    EXPECT_EQ(OpenProject(), a);
    EXPECT_TRUE(a->IsModified());

    // Yes with a working save: saved, closed, the other one opened.
    g_log.failSave = false;
    // The failed attempt has already logged a "save" entry. Clearing the list lets the comparison
    // below cover just the successful switch.
    g_log.events.clear();
    m_host.AnswerBox(PROJECT_IDYES);
    CProject* b = m_manager.OpenProjectFile(m_b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(OpenProject(), b);
    EXPECT_EQ(g_log.events,
              (std::vector<std::string>{"save " + m_a, "close " + m_a, "open " + m_b}));
    // One live object is right whether the framework reuses the old project object or replaces it,
    // which is why b is not compared with a.
    EXPECT_EQ(g_log.alive, 1);
}

TEST_F(ProjectFrameworkTest, ReopeningTheOpenProjectAndFailedOpenings)
{
    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    g_log.events.clear();
    // The open project is closed and read again from its file.
    ASSERT_NE(m_manager.OpenProjectFile(m_folder.Path() + "/./a.osp"), nullptr);
    // The "/./" in the requested path is gone from the log, so the path was normalised before the
    // project saw it. Closing comes before opening even though it is the same file.
    EXPECT_EQ(g_log.events, (std::vector<std::string>{"close " + m_a, "open " + m_a}));

    // A project that cannot be opened leaves none open: the open one was closed before.
    g_log.failOpen = true;
    EXPECT_EQ(m_manager.OpenProjectFile(m_b), nullptr);
    EXPECT_EQ(OpenProject(), nullptr);
    EXPECT_EQ(m_manager.GetOpenProjectCount(), 0);
    // Neither the closed project nor the one that failed to open may survive.
    EXPECT_EQ(g_log.alive, 0);

    // An empty name opens nothing (and makes no new project).
    g_log.failOpen = false;
    EXPECT_EQ(m_manager.OpenProjectFile("\"\""), nullptr);
    EXPECT_EQ(OpenProject(), nullptr);
    ASSERT_FALSE(m_host.m_boxes.empty());
    // Looks at the last box because the failed opening above may have shown boxes of its own.
    EXPECT_EQ(m_host.m_boxes.back().text, "Failed to open document.");
}

TEST_F(ProjectFrameworkTest, NewProjectAsksFirstAndNamesTheProject)
{
    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    a->SetModifiedFlag(true);
    m_host.AnswerBox(PROJECT_IDCANCEL);
    m_manager.OnFileNew();
    EXPECT_EQ(OpenProject(), a) << "Cancel leaves the open project";

    // No drops the changes and lets the new project take the place of the open one. The pointer a
    // must not be used after this.
    m_host.AnswerBox(PROJECT_IDNO);
    m_manager.OnFileNew();
    ASSERT_NE(OpenProject(), nullptr);
    // The title of an unnamed project is the template's docName string, and its path stays empty
    // until it is saved under a name.
    EXPECT_EQ(OpenProject()->GetTitle(), "Project");
    EXPECT_TRUE(OpenProject()->GetPathName().empty());
    EXPECT_EQ(g_log.events.back(), "new");

    // A manager without templates has nothing to create a project from, so the command ends in a
    // message. The boxes are cleared first because the two save questions are still recorded.
    CProjectManager empty;
    m_host.m_boxes.clear();
    empty.OnFileNew();
    ASSERT_EQ(m_host.m_boxes.size(), 1u);
    EXPECT_EQ(m_host.m_boxes[0].text, "Failed to create empty document.");
}

TEST_F(ProjectFrameworkTest, DoFileSaveAsksForANameOnlyWhenTheFileCannotBeWritten)
{
    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    g_log.events.clear();

    // The file exists and can be written, so the save goes straight to it without a dialog.
    EXPECT_TRUE(a->DoFileSave());
    EXPECT_TRUE(m_host.m_dialogs.empty());
    EXPECT_EQ(g_log.events, (std::vector<std::string>{"save " + m_a}));

    // Made read-only (no write permission at all, which holds for root too): a new name.
    ASSERT_EQ(chmod(m_a.c_str(), 0444), 0);
    const std::string other = m_folder.File("other.osp");
    m_host.AnswerFile(other);
    EXPECT_TRUE(a->DoFileSave());
    ASSERT_EQ(m_host.m_dialogs.size(), 1u);
    const CProjectFileDialog& dialog = m_host.m_dialogs[0];
    EXPECT_FALSE(dialog.open);
    EXPECT_EQ(dialog.title, "Save As");
    // The dialog proposes the full current path, not just the title.
    EXPECT_EQ(dialog.fileName, m_a);
    EXPECT_EQ(dialog.defaultExtension, "osp");
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].label, "Ostrakine Projects (*.osp)");
    EXPECT_EQ(dialog.filters[0].pattern, "*.osp");
    EXPECT_EQ(dialog.filters[1].pattern, "*.*");
    // The flags are a bit set, so the test masks the one bit it needs and leaves the others open.
    EXPECT_NE(dialog.flags & CProjectFileDialog::OverwritePrompt, 0u);
    EXPECT_EQ(a->GetPathName(), other);
    EXPECT_EQ(a->GetTitle(), "other.osp");

    // The file is gone: a name is asked; cancelling the dialog fails the save.
    ASSERT_EQ(unlink(other.c_str()), 0);
    a->SetModifiedFlag(true);
    // No file answer is queued, so the host returns no name, which counts as Cancel. The modified
    // flag must survive, or the unsaved changes would be lost without a question later.
    EXPECT_FALSE(a->DoFileSave());
    EXPECT_EQ(m_host.m_dialogs.size(), 2u);
    EXPECT_TRUE(a->IsModified());

    // Without a path name nothing is written and the save counts as done.
    m_host.AnswerBox(PROJECT_IDNO);
    // The project is still modified, so this asks to save. Without the No queued above, the
    // scripted host would answer Yes and start another save.
    m_manager.OnFileNew();
    ASSERT_NE(OpenProject(), nullptr);
    g_log.events.clear();
    EXPECT_TRUE(OpenProject()->DoFileSave());
    EXPECT_TRUE(g_log.events.empty());
}

TEST_F(ProjectFrameworkTest, FailedSaveAsKeepsEveryFile)
{
    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    g_log.failSave = true;
    m_host.AnswerFile(m_b);
    // The empty name makes DoSave ask for one, and the queued answer names a file that already
    // exists.
    EXPECT_FALSE(a->DoSave({}, true));
    // The test project refuses before it writes anything, so a change to b.osp could only come
    // from the framework's own handling of the failed save, such as removing the target.
    EXPECT_EQ(testsupport::ReadWholeFile(m_b), std::optional<std::string>("project"));
    EXPECT_EQ(testsupport::ReadWholeFile(m_a), std::optional<std::string>("project"));
    EXPECT_EQ(a->GetPathName(), m_a) << "a failed save does not rename the project";

    // An untitled project proposes its title cut at the first character a file name may not
    // hold, with the extension.
    m_manager.OnFileNew();
    ASSERT_NE(OpenProject(), nullptr);
    // The space comes before the "#", so it is the character that cuts: "My project#2" becomes
    // "My", and the extension makes it "My.osp".
    OpenProject()->SetTitle("My project#2");
    EXPECT_FALSE(OpenProject()->DoSave({}, true));
    ASSERT_EQ(m_host.m_dialogs.size(), 2u);
    EXPECT_EQ(m_host.m_dialogs[1].fileName, "My.osp");
}

TEST_F(ProjectFrameworkTest, DdeOpenTakesOnlyProjectPaths)
{
    const std::string upper = m_folder.File("UPPER.OSP");
    // This file has to exist because the first case really opens it. The extension in capitals
    // shows that the check ignores case.
    ASSERT_TRUE(testsupport::WriteWholeFile(upper, "project"));
    struct Case {
        std::string command;
        bool taken;
        std::string opened;
    };
    // The refused cases each break one rule: a foreign extension, a missing closing quote and
    // bracket, a command other than open, and a path without quotes.
    const std::vector<Case> cases = {
        {"[open(\"" + upper + "\")]", true, upper},
        {"[open(\"" + m_folder.File("main.c") + "\")]", false, ""},
        {"[open(\"" + m_a, false, ""},
        {"[goto(\"" + m_a + "\",\"3\")]", false, ""},
        {"[open(" + m_a + ")]", false, ""},
    };
    for (const Case& c : cases) {
        // Each case starts with no project open, so a path found afterwards was opened by that
        // command.
        m_manager.CloseAllProjects(false);
        m_host.m_ddeShows = 0;
        EXPECT_EQ(m_manager.OnDDECommand(c.command), c.taken) << c.command;
        EXPECT_EQ(m_host.m_ddeShows, c.taken ? 1 : 0) << c.command;
        EXPECT_EQ(OpenProject() ? OpenProject()->GetPathName() : "", c.opened) << c.command;
    }
}

TEST_F(ProjectFrameworkTest, OpenCommandShowsAnOpenDialogForEveryTemplate)
{
    // Only one answer is queued. The second OnFileOpen below finds none and is therefore
    // cancelled.
    m_host.AnswerFile(m_b);
    m_manager.OnFileOpen();
    ASSERT_EQ(m_host.m_dialogs.size(), 1u);
    EXPECT_TRUE(m_host.m_dialogs[0].open);
    EXPECT_EQ(m_host.m_dialogs[0].title, "Open");
    EXPECT_NE(m_host.m_dialogs[0].flags & CProjectFileDialog::FileMustExist, 0u);
    ASSERT_NE(OpenProject(), nullptr);
    EXPECT_EQ(OpenProject()->GetPathName(), m_b);

    // Cancelled: the open project stays.
    m_manager.OnFileOpen();
    EXPECT_EQ(OpenProject()->GetPathName(), m_b);
}

TEST_F(ProjectFrameworkTest, CommandsReachTheOpenProject)
{
    CCmdUI probe(ID_PROJECT_SAVE);
    EXPECT_FALSE(m_manager.RouteCmdMsg(ID_PROJECT_SAVE, CN_UPDATE_COMMAND_UI, &probe))
        << "no project, no answer";

    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    // UpdateCommandState and ExecuteCommand are given a command target, while the manager is
    // reached through RouteCmdMsg. This adapter forwards one to the other.
    struct RouteOnManager : CCmdTarget {
        CProjectManager* manager;
        bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
        {
            return manager->RouteCmdMsg(id, code, ui);
        }
    } route;
    // The pointer has no initial value, so it must be set before the first command is routed.
    route.manager = &m_manager;

    CCmdUI save(ID_PROJECT_SAVE);
    UpdateCommandState(route, save);
    EXPECT_FALSE(save.m_bEnabled) << "Save Project is enabled only while modified";
    // A disabled command is not carried out, and the return value says so.
    EXPECT_FALSE(ExecuteCommand(route, ID_PROJECT_SAVE));
    a->SetModifiedFlag(true);
    // A fresh object is used because save already holds the disabled state from the earlier query.
    CCmdUI saveModified(ID_PROJECT_SAVE);
    UpdateCommandState(route, saveModified);
    EXPECT_TRUE(saveModified.m_bEnabled);
    g_log.events.clear();
    EXPECT_TRUE(ExecuteCommand(route, ID_PROJECT_SAVE));
    EXPECT_EQ(g_log.events, (std::vector<std::string>{"save " + m_a}));
    EXPECT_FALSE(a->IsModified());

    // Close Project with Cancel at the question keeps the project; with No it goes.
    a->SetModifiedFlag(true);
    m_host.AnswerBox(PROJECT_IDCANCEL);
    // True means that the command was handled, not that the project closed. The Cancel shows only
    // in the project still being open.
    EXPECT_TRUE(ExecuteCommand(route, ID_PROJECT_CLOSE));
    EXPECT_EQ(OpenProject(), a);
    m_host.AnswerBox(PROJECT_IDNO);
    EXPECT_TRUE(ExecuteCommand(route, ID_PROJECT_CLOSE));
    EXPECT_EQ(OpenProject(), nullptr);
    EXPECT_EQ(g_log.alive, 0);
}

TEST_F(ProjectFrameworkTest, ViewsAreToldAndDetachedButNotOwned)
{
    CProject* a = m_manager.OpenProjectFile(m_a);
    ASSERT_NE(a, nullptr);
    // The views live on the stack, so a project that deleted its views would break the test.
    CFakeProjectView first;
    CFakeProjectView second;
    a->AddView(&first);
    a->AddView(&second);
    EXPECT_EQ(first.GetProject(), a);
    a->UpdateAllViews(&first, PROJECT_HINT_MODIFIED);
    EXPECT_TRUE(first.m_hints.empty()) << "the sender is not told";
    EXPECT_EQ(second.m_hints, std::vector<int>{PROJECT_HINT_MODIFIED});
    a->RemoveView(&second);
    EXPECT_EQ(second.GetProject(), nullptr);

    // The project must be closed here, while the views still exist. They end with the test body,
    // before TearDown closes what is left.
    m_manager.CloseAllProjects(false);
    EXPECT_EQ(first.m_closings, 1);
    EXPECT_EQ(first.GetProject(), nullptr);
    // A removed view is no longer told anything, so its count stays at zero while first is told
    // once.
    EXPECT_EQ(second.m_closings, 0);
}
