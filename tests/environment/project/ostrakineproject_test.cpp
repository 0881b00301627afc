// Tests of the Ostrakine project: its project file and session file against whole expected files,
// malformed and hostile files, save failures, and what opening, creating and closing do.
#include "ostrakineproject.h"

#include "inifile.h"
#include "options.h"
#include "projectcommands.h"
#include "projecttesthost.h"
#include "singleprojecttemplate.h"

#include "testsupport.h"

#include <climits>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A fixture that can't be read is recorded as a failure and comes back as an empty string, so the
// test goes on and its comparison fails too.
std::string Fixture(const std::string& name)
{
    auto bytes = testsupport::ReadWholeFile(std::string(OSTRAKINE_TEST_DATA) + "/" + name);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or("");
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty one is found at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The wizard's items of the starter project "abc".
std::vector<CProjectItem> StarterItems()
{
    return {
        {CProjectItem::Root, "/", "abc.osp"},
        {CProjectItem::Folder, "/dsp", "..\\dsp"},
        {CProjectItem::File, "/dsp/makefile", "..\\dsp\\makefile"},
        {CProjectItem::File, "/dsp/main.asm", "..\\dsp\\main.asm"},
        {CProjectItem::File, "/makefile", "..\\makefile"},
        {CProjectItem::File, "/main.c", "..\\main.c"},
    };
}

// Every test works on the project m_dir/prj/abc.osp and its session file abc.oss beside it, opened
// through a real project manager, while a scripted host and a fake workspace stand in for the user
// interface and record what is asked of them.
class OstrakineProjectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_dir = m_folder.Path();
        // The project file lies one level down because its items are stored relative to its
        // folder: "..\dsp" seen from prj means m_dir/dsp.
        ASSERT_EQ(mkdir((m_dir + "/prj").c_str(), 0755), 0);
        m_path = m_dir + "/prj/abc.osp";
        m_session = m_dir + "/prj/abc.oss";
        m_template = new CSingleProjectTemplate(130, &COstrakineProject::CreateObject, 2);
        m_manager.AddTemplate(m_template);
        m_host.m_manager = &m_manager;
        // A marker no project path could equal. It lets a test tell a last project that was never
        // touched from one that was cleared to an empty string.
        theOptions.m_LastProject = "unchanged";
    }
    // Closing a project writes its session and calls on the workspace, so it is done here, while
    // the folder, the host and the workspace still exist.
    void TearDown() override { m_manager.CloseAllProjects(false); }

    void Write(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(path, bytes)) << path;
    }
    std::string Read(const std::string& path)
    {
        return testsupport::ReadWholeFile(path).value_or("<missing>");
    }
    // Returns null when the project does not open; the cast keeps a null pointer null. The cast
    // down is valid because the template registered in SetUp creates its projects with
    // COstrakineProject::CreateObject.
    COstrakineProject* Open(const std::string& path)
    {
        return static_cast<COstrakineProject*>(m_manager.OpenProjectFile(path));
    }
    // Copies the items in the map's walk order, which need not be the order of the sections in the
    // file. The copies stay valid after the project and its map are gone.
    static std::vector<CProjectItem> MapItems(const COstrakineProject& project)
    {
        std::vector<CProjectItem> items;
        for (const CProjectItem* item : project.GetItemMap().GetItems())
            items.push_back(*item);
        return items;
    }

    // Members are destroyed in reverse order, so the manager goes before the workspace and the
    // host, and the folder goes last.
    testsupport::TempFolder m_folder{"ostrakineproject"};
    std::string m_dir;
    std::string m_path;
    std::string m_session;
    CScriptedProjectHost m_host;
    CFakeWorkspace m_workspace;
    CProjectManager m_manager;
    CSingleProjectTemplate* m_template = nullptr;
};

} // namespace

TEST_F(OstrakineProjectTest, StarterProjectFileIsWrittenAsTheWizardWritesIt)
{
    COstrakineProject project;
    project.SetPathName(m_path);
    // Set beforehand so that the last check proves something: writing the project file must clear
    // the flag itself.
    project.SetModifiedFlag(true);
    EXPECT_TRUE(project.CreateProjectFile(m_path, StarterItems()));
    EXPECT_EQ(Read(m_path), Fixture("abc.osp"));
    EXPECT_FALSE(project.IsModified());
}

TEST_F(OstrakineProjectTest, StarterProjectReadAndSavedAgainByteForByte)
{
    Write(m_path, Fixture("abc.osp"));
    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->IsOpened());
    EXPECT_FALSE(project->IsModified());
    // The root comes anew, with the project file's full path.
    const CProjectItem* root = project->GetItemMap().Lookup("/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(*root, CProjectItem(CProjectItem::Root, "/", m_path));
    EXPECT_EQ(project->GetItemMap().GetCount(), 6u);
    // The stored "..\dsp\main.asm" is resolved against the project file's folder, with backslashes
    // read as separators: prj and ".." cancel out and leave m_dir/dsp/main.asm.
    EXPECT_EQ(project->GetItemFilePath(*project->GetItemMap().Lookup("/dsp/main.asm")),
              m_dir + "/dsp/main.asm");

    // Saved, the items are numbered in the map's walk order, the root's number left out.
    ASSERT_TRUE(project->SaveProject());
    EXPECT_EQ(Read(m_path), Fixture("abc-resaved.osp"));

    // Read and saved again, the bytes stay.
    project = Open(m_path);
    ASSERT_NE(project, nullptr);
    // Marks the project changed without changing an item, so that the save has a flag to clear
    // while the bytes must come out the same.
    project->SetModifiedFlag(true);
    ASSERT_TRUE(project->DoFileSave());
    EXPECT_EQ(Read(m_path), Fixture("abc-resaved.osp"));
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(m_host.m_boxes.empty());
}

TEST_F(OstrakineProjectTest, RelativeFilesAreStoredWithBackslashes)
{
    Write(m_path, Fixture("abc.osp"));
    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);
    project->GetItemMap().Add(
        std::make_unique<CProjectItem>(CProjectItem::File, "/src.c", "../lib/src.c"));
    project->GetItemMap().Add(
        std::make_unique<CProjectItem>(CProjectItem::File, "/abs.c", "/usr/include/abs.c"));
    EXPECT_EQ(project->GetItemFilePath(*project->GetItemMap().Lookup("/src.c")),
              m_dir + "/lib/src.c");
    ASSERT_TRUE(project->SaveProject());

    // The saved file is read with a plain ini reader and not by opening the project, so the stored
    // spelling of the paths is seen before any conversion.
    CIniFile saved(m_path);
    ASSERT_TRUE(saved.Load());
    std::vector<std::string> files;
    // The section an item lands in depends on the map's walk order, so all eight numbers are
    // searched and the result is sorted. A dot sorts before a slash, which puts the relative file
    // first.
    for (int i = 0; i < 8; ++i)
        if (saved.GetString("Item" + std::to_string(i), "Path", "") == "/src.c" ||
            saved.GetString("Item" + std::to_string(i), "Path", "") == "/abs.c")
            files.push_back(saved.GetString("Item" + std::to_string(i), "File", ""));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"..\\lib\\src.c", "/usr/include/abs.c"}));
    // The six starter items and the two added make eight. The root is among them, so it is counted
    // although its number is left out when the sections are written.
    EXPECT_EQ(saved.GetInt("ProjectInfo", "ItemCount", 0), 8);
}

TEST_F(OstrakineProjectTest, MalformedProjectFiles)
{
    const std::string head = "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=1\r\n";
    // The paths are compared as a whole list, so an item too many fails as surely as a missing
    // one. An empty fileOfA means that the file of "/a" is not checked.
    struct Case {
        const char* name;
        std::string text;
        bool opens;
        std::vector<std::string> paths; // in walk order, the root included
        std::string fileOfA = {};
    };
    // The count is an upper limit for section numbers, not a promise that the sections exist. With
    // a count of 2, Item1 is taken and Item2 is not; with 2147483647, Item0, Item7 and
    // Item2000000000 are found without trying each number between. A bad item is dropped alone and
    // the project still opens, whereas a wrong type or version refuses the whole file. The length
    // limit falls between PATH_MAX - 1 characters, which are kept, and PATH_MAX, which are not.
    const std::vector<Case> cases = {
        {"type in other case",
         "[FormatInfo]\r\nType=ostrakineProjectInformation\r\nVersion=1\r\n",
         false,
         {}},
        {"version 2",
         "[FormatInfo]\r\nType=OstrakineProjectInformation\r\nVersion=2\r\n",
         false,
         {}},
        {"no format section", "[ProjectInfo]\r\nItemCount=0\r\n", false, {}},
        {"empty file", "", false, {}},
        {"count 0 ignores the items",
         head + "[ProjectInfo]\r\nItemCount=0\r\n[Item0]\r\nType=1\r\nPath=/a\r\n",
         true,
         {"/"}},
        {"no count", head + "[Item0]\r\nType=1\r\nPath=/a\r\n", true, {"/"}},
        {"huge count visits the sections that exist",
         head + "[ProjectInfo]\r\nItemCount=2147483647\r\n[Item7]\r\nType=2\r\nPath=/b\r\n"
                "[Item0]\r\nType=1\r\nPath=/a\r\n[Item2000000000]\r\nType=2\r\nPath=/c\r\n",
         true,
         {"/b", "/c", "/", "/a"}},
        {"items at or above the count are ignored",
         head + "[ProjectInfo]\r\nItemCount=2\r\n[Item1]\r\nType=1\r\nPath=/a\r\n"
                "[Item2]\r\nType=1\r\nPath=/b\r\n",
         true,
         {"/", "/a"}},
        {"other types and empty paths are dropped",
         head +
             "[ProjectInfo]\r\nItemCount=9\r\n[Item0]\r\nType=3\r\nPath=/x\r\n"
             "[Item1]\r\nType=2\r\nPath=\r\n[Item2]\r\nPath=/y\r\n[Item3]\r\nType=0\r\nPath=/z\r\n"
             "[Item4]\r\nType=2\r\nPath=/a\r\n",
         true,
         {"/", "/a"}},
        {"a carriage return inside a path or file cannot be saved again",
         head + "[ProjectInfo]\r\nItemCount=3\r\n[Item0]\r\nType=1\r\nPath=/x\ry\r\n"
                "[Item1]\r\nType=2\r\nPath=/z\r\nFile=..\\z\rw\r\n"
                "[Item2]\r\nType=2\r\nPath=/a\r\nFile=second\r\n",
         true,
         {"/", "/a"}},
        {"numbers only as %d writes them",
         head + "[ProjectInfo]\r\nItemCount=9\r\n[Item01]\r\nType=1\r\nPath=/x\r\n"
                "[Item-1]\r\nType=1\r\nPath=/y\r\n[Item 2]\r\nType=1\r\nPath=/z\r\n"
                "[Item99999999999]\r\nType=1\r\nPath=/w\r\n",
         true,
         {"/"}},
        {"line feeds alone",
         "[FormatInfo]\nType=OstrakineProjectInformation\nVersion=1\n"
         "[ProjectInfo]\nItemCount=1\n[Item0]\nType=1\nPath=/a\n",
         true,
         {"/", "/a"}},
        {"a path or file longer than any path names nothing; one just short of it is kept",
         head + "[ProjectInfo]\r\nItemCount=4\r\n[Item0]\r\nType=1\r\nPath=/" +
             std::string(PATH_MAX, 'p') +
             "\r\n[Item1]\r\nType=2\r\nPath=/x\r\nFile=" + std::string(PATH_MAX, 'f') +
             "\r\n[Item2]\r\nType=2\r\nPath=/a\r\nFile=" + std::string(PATH_MAX - 1, 'f') + "\r\n",
         true,
         {"/", "/a"},
         std::string(PATH_MAX - 1, 'f')},
        {"the later of two items with one path wins",
         head + "[ProjectInfo]\r\nItemCount=2\r\n[Item0]\r\nType=2\r\nPath=/a\r\nFile=first\r\n"
                "[Item1]\r\nType=2\r\nPath=/a\r\nFile=second\r\n",
         true,
         {"/", "/a"},
         "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(m_path, c.text);
        COstrakineProject* project = Open(m_path);
        EXPECT_EQ(project != nullptr, c.opens);
        if (!project)
            continue;
        std::vector<std::string> paths;
        for (const CProjectItem& item : MapItems(*project))
            paths.push_back(item.m_path);
        EXPECT_EQ(paths, c.paths);
        if (!c.fileOfA.empty()) {
            ASSERT_NE(project->GetItemMap().Lookup("/a"), nullptr);
            EXPECT_EQ(project->GetItemMap().Lookup("/a")->m_file, c.fileOfA);
        }
    }
    EXPECT_TRUE(m_host.m_boxes.empty()) << "a project file that fails to open shows nothing";
}

TEST_F(OstrakineProjectTest, OnlyRegularFilesAreRead)
{
    // A FIFO in the project file's place, then in the session file's place: neither may block.
    ASSERT_EQ(mkfifo(m_path.c_str(), 0644), 0);
    // The function under test returns 0 for the expected outcome and 1 for a wrong one, and the
    // helper gives -1 when the deadline passes. A blocked open thus shows up as a failed check and
    // does not hang the test program.
    const int fifoProject =
        testsupport::RunWithDeadline([&] { return Open(m_path) == nullptr ? 0 : 1; });
    EXPECT_EQ(fifoProject, 0) << "-1: opening blocked on the FIFO";

    // The FIFO must go before the real project file is written under its name, since opening a
    // FIFO for writing normally waits for a reader.
    ASSERT_EQ(unlink(m_path.c_str()), 0);
    Write(m_path, Fixture("abc.osp"));
    ASSERT_EQ(mkfifo(m_session.c_str(), 0644), 0);
    // A session that can't be read counts as no session: the project must still open, and no frame
    // may be restored.
    const int fifoSession = testsupport::RunWithDeadline([&] {
        COstrakineProject* project = Open(m_path);
        return project && m_workspace.m_restoreSections.empty() ? 0 : 1;
    });
    EXPECT_EQ(fifoSession, 0) << "-1: opening blocked on the session FIFO";

    // A folder is no project file either.
    EXPECT_EQ(Open(m_dir + "/prj"), nullptr);
}

TEST_F(OstrakineProjectTest, SessionRestoresTheFramesWhoseFilesExist)
{
    Write(m_path, Fixture("abc.osp"));
    Write(m_dir + "/one.c", "one");
    Write(m_dir + "/three.c", "three");
    // The session names its documents by full path, which differs in each run, so the fixture
    // carries @DIR@ in place of the folder. There is no two.c on the disk, so Frame1 is tried but
    // gets no window: three sections, two frames.
    Write(m_session, ReplaceAll(Fixture("session-three-frames.oss"), "@DIR@", m_dir));

    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(m_workspace.m_restoreSections,
              (std::vector<std::string>{"Frame0", "Frame1", "Frame2"}));
    ASSERT_EQ(m_workspace.m_frames.size(), 2u);
    EXPECT_EQ(m_workspace.m_frames[0]->m_document, m_dir + "/one.c");
    EXPECT_EQ(m_workspace.m_frames[1]->m_document, m_dir + "/three.c");
    // The stored tab is the one the tab window starts on; the Project tab is active after.
    EXPECT_EQ(m_workspace.m_tabAtCreation, 0);
    EXPECT_EQ(m_workspace.m_activeTab, 1);
    ASSERT_NE(m_workspace.m_view, nullptr);
    // One opening must build the tree once, after the items have been read.
    EXPECT_EQ(m_workspace.m_view->m_rebuilds, 1);
    EXPECT_EQ(m_workspace.m_view->GetProject(), project);
}

TEST_F(OstrakineProjectTest, MalformedSessionFilesOpenTheProjectAlone)
{
    Write(m_path, Fixture("abc.osp"));
    Write(m_dir + "/one.c", "one");
    const std::string session = ReplaceAll(Fixture("session-three-frames.oss"), "@DIR@", m_dir);
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> sections;
        int tabAtCreation;
    };
    // A session is never a reason to refuse the project. A wrong type, even by the case of one
    // letter, or a wrong version drops the session as a whole. A frame count that is too high ends
    // at the frames that exist, and one that is too low leaves the rest out. Tabs 0 and 1 are
    // valid, and a stored 2 falls back to 0.
    const std::vector<Case> cases = {
        {"foreign type", ReplaceAll(session, "OstrakineSession", "Ostrakinesession"), {}, 0},
        {"version 2", ReplaceAll(session, "Version=1", "Version=2"), {}, 0},
        {"huge count",
         ReplaceAll(session, "FrameCount=3", "FrameCount=2147483647"),
         {"Frame0", "Frame1", "Frame2"},
         0},
        {"count 1", ReplaceAll(session, "FrameCount=3", "FrameCount=1"), {"Frame0"}, 0},
        {"no frame count", ReplaceAll(session, "FrameCount=3", "Other=3"), {}, 0},
        {"tab 2 names no tab",
         ReplaceAll(session, "ActiveTab=0", "ActiveTab=2"),
         {"Frame0", "Frame1", "Frame2"},
         0},
        {"tab 1",
         ReplaceAll(session, "ActiveTab=0", "ActiveTab=1"),
         {"Frame0", "Frame1", "Frame2"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing writes a session file, so the project of the previous case has to be closed
        // before this case's text is written; the other way round the text would be overwritten.
        // The records are cleared after it for the same reason.
        m_manager.CloseAllProjects(false);
        m_workspace.m_restoreSections.clear();
        m_workspace.m_frames.clear();
        Write(m_session, c.text);
        ASSERT_NE(Open(m_path), nullptr);
        EXPECT_EQ(m_workspace.m_restoreSections, c.sections);
        EXPECT_EQ(m_workspace.m_tabAtCreation, c.tabAtCreation);
        EXPECT_EQ(m_workspace.m_activeTab, 1);
    }
}

TEST_F(OstrakineProjectTest, ClosingWritesTheSessionAndRecordsTheLastProject)
{
    Write(m_path, Fixture("abc.osp"));
    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);
    // Added after the opening, so these frames come from no session and must reach the file
    // through the closing alone.
    m_workspace.m_frames.push_back(std::make_unique<CFakeFrame>(m_dir + "/one.c", 2));
    m_workspace.m_frames.push_back(std::make_unique<CFakeFrame>(m_dir + "/three.c", 1));
    m_workspace.m_activeTab = 1;

    // Closed by hand: the session is written whole, the documents close, no last project.
    m_manager.CloseAllProjects(false);
    EXPECT_EQ(Read(m_session), ReplaceAll(Fixture("session-written.oss"), "@DIR@", m_dir));
    EXPECT_EQ(m_workspace.m_documentCloses, 1);
    EXPECT_EQ(m_workspace.m_destroyedViews, 1);
    // Empty, not "unchanged": closing by hand clears the last project, so the one set before does
    // not linger.
    EXPECT_EQ(theOptions.m_LastProject, "");

    // Closed with the application: the project's path is kept; a project without document
    // windows and without a tab window still writes its session.
    ASSERT_NE(Open(m_path), nullptr);
    // The closing application is announced twice, by the workspace and by the argument below, as
    // the path is to be kept just in this case.
    m_workspace.m_closing = true;
    m_workspace.m_hasTabs = false;
    m_manager.CloseAllProjects(true);
    EXPECT_EQ(theOptions.m_LastProject, m_path);
    // Neither one.c nor three.c was ever put on the disk, so the session saved above restores no
    // frame and the count is 0. Without a tab window the active tab is left out altogether, not
    // written as 0.
    EXPECT_EQ(Read(m_session), "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n"
                               "\r\n[SessionInfo]\r\nFrameCount=0\r\n\r\n");
}

// A frame whose document load the user stopped while the session came back is not lost: the
// session written next keeps its sections (after the frames that have windows) until its
// document gets a window of its own.
TEST_F(OstrakineProjectTest, FramesWhoseLoadWasStoppedStayInTheSession)
{
    Write(m_path, Fixture("abc.osp"));
    for (const char* name : {"/one.c", "/two.c", "/three.c"})
        Write(m_dir + name, "text");
    // Gives Frame1 a cursor position and a row section of its own. These values can only reach the
    // next session if the sections are carried over from the old one, since two.c never gets a
    // window to supply them.
    Write(m_session, ReplaceAll(ReplaceAll(Fixture("session-three-frames.oss"), "@DIR@", m_dir),
                                "[Frame1_View0,0]\r\nCursor.row=0\r\n",
                                "[Frame1_View0,0]\r\nCursor.row=7\r\nCursor.column=3\r\n\r\n"
                                "[Frame1_Row0]\r\ncyCur=55\r\n"));
    // The file exists, unlike in the test of missing files. The workspace reports its load as
    // stopped, which is what makes the project keep the frame.
    m_workspace.m_stoppedDocuments = {m_dir + "/two.c"};
    ASSERT_NE(Open(m_path), nullptr);
    ASSERT_EQ(m_workspace.m_frames.size(), 2u);
    m_manager.CloseAllProjects(false);
    const std::string written = Read(m_session);
    EXPECT_NE(written.find("FrameCount=3\r\n"), std::string::npos) << written;
    // The frames with windows are numbered first, one.c as 0 and three.c as 1, so the kept frame
    // moves from 1 to 2. The number changes in each of its section names, Frame1_View0,0 becoming
    // Frame2_View0,0, while keys and values stay as they were.
    const std::string kept = "[Frame2]\r\nRows=1\r\nDocument=" + m_dir +
                             "/two.c\r\n\r\n[Frame2_View0,0]\r\nCursor.row=7\r\nCursor.column=3"
                             "\r\n\r\n[Frame2_Row0]\r\ncyCur=55\r\n";
    EXPECT_NE(written.find(kept), std::string::npos) << written;

    // Stopped again, it stays again; opened by the user meanwhile, it is written once.
    m_workspace.m_frames.clear();
    ASSERT_NE(Open(m_path), nullptr);
    // The load of two.c was stopped again, so its sections are being kept when this window
    // appears. The window takes their place: with one.c and three.c that makes three frames, and a
    // Frame3 would mean two.c was written twice.
    m_workspace.m_frames.push_back(std::make_unique<CFakeFrame>(m_dir + "/two.c"));
    m_manager.CloseAllProjects(false);
    const std::string once = Read(m_session);
    EXPECT_NE(once.find("FrameCount=3\r\n"), std::string::npos) << once;
    EXPECT_EQ(once.find("[Frame3]"), std::string::npos) << once;

    // Not stopped, it comes back with the others.
    m_workspace.m_stoppedDocuments.clear();
    m_workspace.m_frames.clear();
    m_workspace.m_restoreSections.clear();
    ASSERT_NE(Open(m_path), nullptr);
    // The kept sections were good enough to restore from: after two rounds of saving, two.c opens
    // again beside the other two.
    EXPECT_EQ(m_workspace.m_frames.size(), 3u);
}

TEST_F(OstrakineProjectTest, FailedOpeningClosesNothingAndKeepsTheSession)
{
    // The version is wrong but the session beside the project is good, so any trace of the session
    // being used or rewritten would show that the opening went too far before it failed.
    Write(m_path, ReplaceAll(Fixture("abc.osp"), "Version=1", "Version=2"));
    const std::string session = ReplaceAll(Fixture("session-three-frames.oss"), "@DIR@", m_dir);
    Write(m_session, session);
    m_workspace.m_frames.push_back(std::make_unique<CFakeFrame>(m_dir + "/loose.c"));

    EXPECT_EQ(Open(m_path), nullptr);
    EXPECT_EQ(Read(m_session), session) << "the session of a project that did not open";
    EXPECT_EQ(m_workspace.m_documentCloses, 0) << "documents opened without a project stay";
    EXPECT_EQ(m_workspace.m_frames.size(), 1u);
    // The marker from SetUp is still there, so a failed opening neither records nor clears the
    // last project.
    EXPECT_EQ(theOptions.m_LastProject, "unchanged");
    EXPECT_EQ(m_template->GetOpenProject(), nullptr);
}

TEST_F(OstrakineProjectTest, FailedSavesAreFailures)
{
    Write(m_path, Fixture("abc.osp"));
    Write(m_dir + "/plain", "a regular file");
    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);

    // Targets that cannot be written whoever runs the test: a folder that does not exist, and
    // a path below a regular file.
    const std::vector<std::string> targets = {m_dir + "/missing/abc.osp", m_dir + "/plain/abc.osp"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // Cleared for each target so that the count of one below means one message per failed
        // save.
        m_host.m_boxes.clear();
        project->SetModifiedFlag(true);
        EXPECT_FALSE(project->DoSave(target, true));
        EXPECT_TRUE(project->IsModified());
        EXPECT_EQ(project->GetPathName(), m_path) << "not renamed after a failed save";
        ASSERT_EQ(m_host.m_boxes.size(), 1u);
        EXPECT_NE(m_host.m_boxes[0].text.find("Cannot save the project file " + target + "."),
                  std::string::npos)
            << m_host.m_boxes[0].text;
        EXPECT_EQ(m_host.m_boxes[0].style, PROJECT_MB_OK | PROJECT_MB_ICONERROR);
    }
    EXPECT_EQ(Read(m_dir + "/plain"), "a regular file");

    // The project's own folder goes away: the save question's Yes fails, so the opening of
    // another project that asked stops and this one stays open and modified.
    const std::string moved = m_dir + "/moved";
    // After these steps no folder named prj is left, so the open project's path leads nowhere. The
    // flag set in the loop above is still up, because both saves failed, and so the next opening
    // has to ask about saving.
    ASSERT_EQ(rename((m_dir + "/prj").c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir((m_dir + "/prj").c_str(), 0755), 0);
    ASSERT_EQ(rename((m_dir + "/prj").c_str(), (m_dir + "/prj2").c_str()), 0);
    Write(m_dir + "/other.osp", Fixture("abc.osp"));
    m_host.m_boxes.clear();
    // Answers are given ahead of the call that will ask for them: Yes to the save question here,
    // then the file name below.
    m_host.AnswerBox(PROJECT_IDYES);
    // The file is missing, so a name is asked; the name given lies in a missing folder.
    m_host.AnswerFile(m_dir + "/prj/abc.osp");
    // The other file is a good project, so null can only come from the failed save. The two boxes
    // expected are the save question and then the error that names the file.
    EXPECT_EQ(Open(m_dir + "/other.osp"), nullptr);
    EXPECT_EQ(m_template->GetOpenProject(), project);
    EXPECT_TRUE(project->IsModified());
    ASSERT_EQ(m_host.m_boxes.size(), 2u);
    EXPECT_NE(m_host.m_boxes[1].text.find(m_dir + "/prj/abc.osp"), std::string::npos);
    EXPECT_FALSE(project->SaveProject());

    // A project without a file has nothing to save: no failure, no message.
    COstrakineProject unnamed;
    // The boxes of the failed saves are removed first, otherwise the check for no message would
    // see them.
    m_host.m_boxes.clear();
    EXPECT_TRUE(unnamed.SaveProject());
    EXPECT_TRUE(m_host.m_boxes.empty());
}

TEST_F(OstrakineProjectTest, TheTreeFollowsTheModifiedFlag)
{
    Write(m_path, Fixture("abc.osp"));
    COstrakineProject* project = Open(m_path);
    ASSERT_NE(project, nullptr);
    ASSERT_NE(m_workspace.m_view, nullptr);
    // Drops the hints sent while the project was opening, so that the list holds just what the
    // modified flag causes.
    m_workspace.m_view->m_hints.clear();
    project->SetModifiedFlag(true);
    EXPECT_EQ(m_workspace.m_view->m_hints, std::vector<int>{PROJECT_HINT_MODIFIED});

    // The project's question first, then the documents'; a refusal of either stops.
    m_host.AnswerBox(PROJECT_IDNO);
    // No to the project's question means go on without saving, not stop, so the documents are
    // asked next. It is their refusal that makes SaveModified return false here.
    m_workspace.m_documentsAnswer = false;
    EXPECT_FALSE(project->SaveModified());
    EXPECT_EQ(m_workspace.m_documentQuestions, 1);
    m_host.AnswerBox(PROJECT_IDCANCEL);
    EXPECT_FALSE(project->SaveModified());
    EXPECT_EQ(m_workspace.m_documentQuestions, 1) << "Cancel at the project asks no more";
}

TEST_F(OstrakineProjectTest, NewProjectThroughTheWizard)
{
    // Cancel: no project.
    m_manager.OnFileNew();
    // No wizard function is set yet, which counts as a cancelled wizard: it ran once, and neither
    // a project nor an entry in the recent files may remain.
    EXPECT_EQ(m_workspace.m_wizardRuns, 1);
    EXPECT_EQ(m_template->GetOpenProject(), nullptr);
    EXPECT_TRUE(m_workspace.m_recent.empty());

    // Does the part of the wizard that matters here: it gives the project its path, writes the
    // file and returns whether that worked. The project becomes the open one when this returns
    // true.
    m_workspace.m_wizard = [&](COstrakineProject& project) {
        project.SetPathName(m_path);
        return project.CreateProjectFile(m_path, StarterItems());
    };
    m_manager.OnFileNew();
    auto* project = static_cast<COstrakineProject*>(m_template->GetOpenProject());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Read(m_path), Fixture("abc.osp"));
    EXPECT_EQ(m_workspace.m_recent, std::vector<std::string>{m_path});
    EXPECT_EQ(project->GetItemMap().GetCount(), 6u);
    // The wizard's root item held the bare name "abc.osp". The full path here shows that the root
    // is made anew, just as when a project is opened from its file.
    EXPECT_EQ(project->GetItemMap().Lookup("/")->m_file, m_path);
    EXPECT_EQ(m_workspace.m_activeTab, 1);
    EXPECT_FALSE(project->IsModified());
    ASSERT_TRUE(project->SaveProject());
    // The wizard writes its items in its own order, so the first save after it already renumbers
    // them, and the result equals that of a project opened and saved.
    EXPECT_EQ(Read(m_path), Fixture("abc-resaved.osp"));
}
