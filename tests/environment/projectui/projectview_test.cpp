// Tests of the project tree: the sorted tree of a project, the modified marker, renaming with its
// refusals, delete, open, new folder, add files, properties, and the keys it claims.
#include "projectview.h"

#include "newfolderdialog.h"
#include "ostrakineproject.h"
#include "projecttesthost.h"
#include "scriptedpromptservice.h"
#include "winapp.h"

#include "recordingapp.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Runs the project tree against an item map held in memory and checks both sides after each
// operation: the nodes through Shape and the stored paths through Paths. The test view answers the
// folder-name question from a list and records the properties instead of showing dialogs, while
// the workspace hands the fixture's own view to the project. Load fills the map, attaches the view
// the first time and rebuilds the tree. Most operations act on the current node, so a test selects
// a node, queues its answers and then calls the handler. Real files matter only where items are
// opened, added or deleted.
class CTestProjectView : public CProjectView
{
  public:
    std::optional<std::string> AskNewFolderName() override
    {
        // An exhausted list means that no name was given; otherwise each call takes the front
        // name, so names are used in the order listed.
        if (m_names.empty())
            return std::nullopt;
        std::string name = m_names.front();
        m_names.erase(m_names.begin());
        return name;
    }
    void ShowProperties(const std::string& kind, const std::string& label, const std::string& path,
                        const std::string& file) override
    {
        // Holds only the latest call, in the order kind, label, path, file.
        m_properties = {kind, label, path, file};
    }
    std::vector<std::string> m_names;
    std::vector<std::string> m_properties;
};

// Hands the project the fixture's tree, as the navigator bar would.
class CViewWorkspace : public CFakeWorkspace
{
  public:
    CProjectViewBase* CreateProjectView(COstrakineProject&, int) override { return m_tree; }
    // The view is a member of the fixture and not a heap object, so the project's request to
    // destroy it must delete nothing.
    void DestroyProjectView(CProjectViewBase*) override {}
    CProjectViewBase* m_tree = nullptr;
};

class ProjectViewTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { testsupport::EnsureQApplication(); }
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        // The project file lies in abc/prj, so an item file such as "..\\main.c" means abc/main.c.
        // Only the folders are made here; a test writes the item files it needs.
        fs::create_directories(m_folder.File("abc/prj"));
        m_project.SetPathName(m_folder.File("abc/prj/abc.osp"));
        // The items are listed out of order, with makefile before main.asm, so a sorted tree
        // differs from the order of insertion.
        Load({{CProjectItem::Folder, "/dsp", "..\\dsp"},
              {CProjectItem::File, "/dsp/makefile", "..\\dsp\\makefile"},
              {CProjectItem::File, "/dsp/main.asm", "..\\dsp\\main.asm"},
              {CProjectItem::File, "/makefile", "..\\makefile"},
              {CProjectItem::File, "/main.c", "..\\main.c"},
              {CProjectItem::File, "/Alpha.h", "..\\Alpha.h"}});
    }
    // The project is the last member declared and is therefore destroyed before the view. Removing
    // the view here ends their connection while both still exist.
    void TearDown() override { m_project.RemoveProjectView(); }

    // Replaces the whole item map with copies of the given items. A failed assertion inside
    // returns from this helper only, and the calling test goes on.
    void Load(const std::vector<CProjectItem>& items)
    {
        m_project.GetItemMap().RemoveAll();
        for (const CProjectItem& item : items)
            m_project.GetItemMap().Add(std::make_unique<CProjectItem>(item));
        // The root item carries the project's own path as its file, which the properties test
        // reads back.
        m_project.GetItemMap().Add(
            std::make_unique<CProjectItem>(CProjectItem::Root, "/", m_project.GetPathName()));
        // Only the first call attaches the view; later calls find the project already set and just
        // rebuild. The workspace must know the view before CreateProjectView asks for it.
        if (!m_view.GetProject()) {
            m_workspace.m_tree = &m_view;
            ASSERT_TRUE(m_project.CreateProjectView());
        }
        // Cleared after the map is filled, so that the test starts unmodified and the root label
        // has no " *".
        m_project.SetModifiedFlag(false);
        m_view.RebuildTree();
    }

    // The tree as indented lines: each node's text, "[folder]" for folder images.
    std::vector<std::string> Shape(QTreeWidgetItem* node = nullptr, int depth = 0)
    {
        std::vector<std::string> lines;
        // A null node stands for the root, so Shape() gives the whole tree. A view without a root
        // gives an empty list.
        if (!node)
            node = m_view.GetRootNode();
        if (!node)
            return lines;
        // Images 1 and 2 add a trailing slash, and each level adds two spaces: dsp at depth 1
        // becomes "  dsp/" and main.asm at depth 2 becomes "    main.asm".
        const int image = m_view.GetImage(node);
        lines.push_back(std::string(depth * 2, ' ') + node->text(0).toStdString() +
                        (image == 1 || image == 2 ? "/" : ""));
        // A child's whole subtree is appended before the next sibling, so the lines read from top
        // to bottom as in an expanded tree.
        for (int i = 0; i < node->childCount(); ++i)
            for (std::string& line : Shape(node->child(i), depth + 1))
                lines.push_back(std::move(line));
        return lines;
    }
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (const CProjectItem* item : m_project.GetItemMap().GetItems())
            paths.push_back(item->m_path);
        // Sorted by character value, capitals before small letters: "/DSP" comes before "/main.c".
        // This makes the comparison independent of the map's order, but it is not the order of the
        // tree.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void Select(const std::string& path)
    {
        QTreeWidgetItem* node = m_view.FindNode(path);
        // A missing node ends only this helper, so the test would go on with the previous
        // selection.
        ASSERT_NE(node, nullptr) << path;
        m_view.setCurrentItem(node);
    }

    testsupport::TempFolder m_folder{"projectview"};
    CScriptedPromptService m_prompts;
    CViewWorkspace m_workspace;
    CTestProjectView m_view;
    COstrakineProject m_project;
};

} // namespace

TEST_F(ProjectViewTest, TreeIsSortedFoldersFirstAndFollowsTheModifiedFlag)
{
    EXPECT_EQ(Shape(),
              (std::vector<std::string>{"Project: abc", "  dsp/", "    main.asm", "    makefile",
                                        "  Alpha.h", "  main.c", "  makefile"}));
    EXPECT_TRUE(m_view.GetRootNode()->font(0).bold());
    // Setting the flag alone must change the root's label; no rebuild is called in between.
    m_project.SetModifiedFlag(true);
    EXPECT_EQ(m_view.GetRootNode()->text(0).toStdString(), "Project: abc *");
    m_view.resize(260, 240);
    m_view.expandAll();
    EXPECT_TRUE(testsupport::SaveScreenshot(m_view, "projecttree"));
    m_project.SetModifiedFlag(false);
    EXPECT_EQ(m_view.GetRootNode()->text(0).toStdString(), "Project: abc");

    // Folders named only by the paths below them; case-distinct paths share the first node;
    // names differing only in case are two files; an item whose path has no "/" is not shown.
    Load({{CProjectItem::File, "/lib/a.c", "a.c"},
          {CProjectItem::File, "/LIB/b.c", "b.c"},
          {CProjectItem::File, "/x.c", "x.c"},
          {CProjectItem::File, "/X.c", "X.c"},
          {CProjectItem::File, "stray", "stray"}});
    const std::vector<std::string> shape = Shape();
    // Six lines: the root, one shared lib folder, its two files, and x.c and X.c; "stray" is left
    // out. The fatal check also protects the indexes used below.
    ASSERT_EQ(shape.size(), 6u);
    EXPECT_TRUE(shape[1] == "  lib/" || shape[1] == "  LIB/") << shape[1];
    EXPECT_EQ(shape[2], "    a.c");
    EXPECT_EQ(shape[3], "    b.c");
    QTreeWidgetItem* folder = m_view.GetRootNode()->child(0);
    // This folder exists only because of the paths below it and has no item of its own, so there
    // is nothing to rename or delete. The "/dsp" of SetUp has an item and allows both.
    EXPECT_FALSE(m_view.CanRename(folder));
    EXPECT_FALSE(m_view.CanDelete(folder));
    EXPECT_FALSE(m_view.CanDelete(m_view.GetRootNode()));
}

TEST_F(ProjectViewTest, RenameRepathsTheSubtreeAndRefusesBadNames)
{
    QTreeWidgetItem* dsp = m_view.FindNode("/dsp");
    ASSERT_NE(dsp, nullptr);
    // "MAIN.C" clashes with the sibling main.c because case is ignored, and "makefile" clashes
    // with the one in the root, not with the one inside dsp.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "MAIN.C", "makefile"}) {
        EXPECT_FALSE(m_view.RenameNode(dsp, bad)) << bad;
        EXPECT_EQ(dsp->text(0).toStdString(), "dsp");
    }
    // One message for each of the seven refused names.
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 7u);
    EXPECT_FALSE(m_project.IsModified());

    // A folder does not clash with itself, so a change of case alone is accepted although siblings
    // are compared without case.
    EXPECT_TRUE(m_view.RenameNode(dsp, "DSP")); // only the case changes
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/", "/Alpha.h", "/DSP", "/DSP/main.asm",
                                                 "/DSP/makefile", "/main.c", "/makefile"}));
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(m_view.GetRootNode()->text(0).toStdString(), "Project: abc *");
    EXPECT_TRUE(m_view.RenameNode(dsp, "zz"));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/", "/Alpha.h", "/main.c", "/makefile", "/zz",
                                                 "/zz/main.asm", "/zz/makefile"}));
    // Files keep their files: a rename touches the project only.
    EXPECT_EQ(m_project.GetItemMap().Lookup("/zz/makefile")->m_file, "..\\dsp\\makefile");

    // Through the in-place editor: F2, a new text, Enter.
    m_view.show();
    Select("/zz");
    QTest::keyClick(&m_view, Qt::Key_F2);
    auto* editor = m_view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor starts with the old name; selecting it all makes the typed text replace "zz"
    // instead of joining it.
    editor->selectAll();
    QTest::keyClicks(editor, "src");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits and the rename follows through the event loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the result rather than a fixed time. If the rename never comes, the loop ends
    // after ten seconds and the check below fails.
    while (!m_project.GetItemMap().Lookup("/src/main.asm") &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(m_project.GetItemMap().Lookup("/src/main.asm"), nullptr);
    EXPECT_EQ(m_view.FindNode("/src")->text(0).toStdString(), "src");
}

TEST_F(ProjectViewTest, DeleteRemovesItemsButKeepsFiles)
{
    // This is the file behind "..\\main.c" seen from abc/prj; it must survive the removal of its
    // item.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("abc/main.c"), "int x;\n"));
    Select("/main.c");
    m_view.OnDelete(); // a file goes without a question
    EXPECT_TRUE(m_prompts.MessageBoxes().empty());
    EXPECT_EQ(m_project.GetItemMap().Lookup("/main.c"), nullptr);
    EXPECT_TRUE(fs::exists(m_folder.File("abc/main.c")));
    EXPECT_TRUE(m_project.IsModified());

    // The first deletion set the flag, so it is cleared to show that answering No changes nothing.
    m_project.SetModifiedFlag(false);
    Select("/dsp");
    m_prompts.AnswerMessageBox(IDNO);
    m_view.OnDelete();
    EXPECT_NE(m_project.GetItemMap().Lookup("/dsp/makefile"), nullptr);
    EXPECT_FALSE(m_project.IsModified());
    m_prompts.AnswerMessageBox(IDYES);
    // The Delete key comes to the tree before any shortcut of the application.
    QAction shortcut("global delete");
    shortcut.setShortcut(QKeySequence(Qt::Key_Delete));
    int fired = 0;
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++fired; });
    // The action belongs to the same view, so the key could trigger either of them. Qt offers a
    // key to the focused widget as a shortcut override first, and a widget that accepts it keeps
    // the shortcut from firing.
    m_view.addAction(&shortcut);
    m_view.show();
    m_view.setFocus();
    QTest::keyClick(&m_view, Qt::Key_Delete);
    EXPECT_EQ(fired, 0);
    // The boxes add up over the test: the question answered No and the one answered Yes.
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 2u);
    EXPECT_NE(m_prompts.MessageBoxes()[1].text.find("\n\n/dsp"), std::string::npos);
    // Deleting the folder takes its two files along, and "/main.c" went at the start of the test.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/", "/Alpha.h", "/makefile"}));
    // Deleting the root must have no effect, so its node is still there afterwards.
    Select("/");
    m_view.OnDelete();
    EXPECT_NE(m_view.GetRootNode(), nullptr);
}

TEST_F(ProjectViewTest, OpenCreatesAMissingFileOnlyExclusively)
{
    CRecordingApp app;
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("abc/main.c"), "keep"));
    Select("/main.c");
    m_view.OnOpen();
    // An existing file is opened without a question, and the stored backslash path arrives as an
    // absolute path with forward slashes.
    EXPECT_EQ(app.m_opened, (std::vector<std::string>{m_folder.File("abc/main.c")}));

    // Missing: No leaves it missing, Yes makes it empty and opens it.
    Select("/makefile");
    m_prompts.AnswerMessageBox(IDNO);
    m_view.OnOpen();
    EXPECT_FALSE(fs::exists(m_folder.File("abc/makefile")));
    m_prompts.AnswerMessageBox(IDYES);
    m_view.OnOpen();
    // The fallback text tells a missing file from an empty one, since both would otherwise compare
    // as "".
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("abc/makefile")).value_or("<missing>"), "");
    EXPECT_EQ(app.m_opened.size(), 2u);

    // A dangling link is not written through; a drive path is refused.
    ASSERT_EQ(symlink(m_folder.File("elsewhere").c_str(), m_folder.File("abc/Alpha.h").c_str()), 0);
    Select("/Alpha.h");
    m_prompts.Clear();
    m_prompts.AnswerMessageBox(IDYES);
    m_view.OnOpen();
    // fs::exists follows links, so the link's target is checked directly to show that nothing was
    // created through it.
    EXPECT_FALSE(fs::exists(m_folder.File("elsewhere")));
    // The link's target does not exist, so the question about creating the file comes first; the
    // failed creation then gives the second box.
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_prompts.MessageBoxes()[1].text,
              "Cannot create the file " + m_folder.File("abc/Alpha.h") + ".");
    // The drive path is put straight into the item. No answer is queued, because a single message
    // is expected and no question.
    m_project.GetItemMap().Lookup("/Alpha.h")->m_file = "C:\\src\\main.c";
    m_prompts.Clear();
    m_view.OnOpen();
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_NE(m_prompts.MessageBoxes()[0].text.find("C:\\src\\main.c"), std::string::npos);
    // Still main.c and makefile only: neither the link nor the drive path reached the application.
    EXPECT_EQ(app.m_opened.size(), 2u);
}

TEST_F(ProjectViewTest, NewFolderAndAddFiles)
{
    Select("/");
    // The first call takes "lib"; the loop below uses the other three, each of which is refused.
    m_view.m_names = {"lib", "dsp", "main.c", "a/b"};
    m_view.OnNewFolder();
    EXPECT_NE(m_project.GetItemMap().Lookup("/lib"), nullptr);
    // A new folder is a change: the project's close asks for it, and the root shows it.
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_NE(m_view.GetRootLabel().find(" *"), std::string::npos) << m_view.GetRootLabel();
    EXPECT_EQ(m_view.GetCurrentNode()->text(0).toStdString(), "lib");
    for (int i = 0; i < 3; ++i) {
        // A new folder becomes the current node, so without selecting the root again the next name
        // would be tried inside lib.
        Select("/");
        m_view.OnNewFolder();
    }
    const auto boxes = m_prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text,
              "This folder could not be added to the project because it already exists:\n/dsp");
    EXPECT_NE(boxes[1].text.find("/main.c"), std::string::npos);
    // "dsp" meets a folder and "main.c" a file of the same name, while "a/b" is refused for its
    // separator and must not create a nested path.
    EXPECT_NE(boxes[2].text.find("a/b"), std::string::npos);
    EXPECT_EQ(m_project.GetItemMap().Lookup("/a/b"), nullptr);

    // Files inside and outside the project's folder; one whose name is in the folder already;
    // a name holding a backslash.
    fs::create_directories(m_folder.File("abc/src"));
    fs::create_directories(m_folder.File("other"));
    // A backslash is legal in a file name here, but the project stores it as the folder separator,
    // so such a name cannot be kept.
    for (const char* name : {"abc/src/util.c", "other/util.c", "other/lib.c", "other/we\\ird.c"})
        ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File(name), ""));
    m_prompts.Clear();
    Select("/lib");
    m_prompts.AnswerFile(m_folder.File("abc/src/util.c"));
    m_view.OnAddFiles();
    Select("/lib");
    // Comes from another folder but would also become "/lib/util.c". The clash is decided by the
    // path in the project, so the first file stays.
    m_prompts.AnswerFile(m_folder.File("other/util.c"));
    m_view.OnAddFiles();
    Select("/");
    m_prompts.AnswerFile(m_folder.File("abc/prj/x.h"));
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("abc/prj/x.h"), ""));
    m_view.OnAddFiles();
    Select("/");
    m_prompts.AnswerFile(m_folder.File("other/we\\ird.c"));
    m_view.OnAddFiles();
    EXPECT_EQ(m_project.GetItemMap().Lookup("/lib/util.c")->m_file, "..\\src\\util.c");
    EXPECT_EQ(m_project.GetItemMap().Lookup("/x.h")->m_file, "x.h");
    EXPECT_EQ(m_project.GetItemMap().Lookup("/we\\ird.c"), nullptr);
    const auto added = m_prompts.MessageBoxes();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].text, "One or more files could not be added to the project.\n\nThese "
                             "files already exist in the project:\n/lib/util.c\n");
    EXPECT_NE(added[1].text.find("we\\ird.c"), std::string::npos);
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(m_prompts.Prompts()[0].request.filters.front().label, "Source Code Files");
}

TEST_F(ProjectViewTest, AddFilesTakesEveryFileOfAMultipleChoiceInItsOrder)
{
    fs::create_directories(m_folder.File("abc/src"));
    for (const char* name : {"abc/src/zeta.c", "abc/src/alpha.c", "abc/src/main.c",
                             "abc/src/we\\ird.c", "abc/src/beta.h"})
        ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File(name), ""));
    // Cancel adds nothing.
    Select("/dsp");
    // An empty optional plays a cancelled dialog, as opposed to a list of chosen files.
    m_prompts.AnswerFiles(std::nullopt);
    m_view.OnAddFiles();
    EXPECT_FALSE(m_project.IsModified());

    // Five files chosen at once: one is in the folder already, one has a name holding "\\".
    Select("/");
    m_prompts.AnswerFiles(std::vector<std::string>{
        m_folder.File("abc/src/zeta.c"), m_folder.File("abc/src/main.c"),
        m_folder.File("abc/src/we\\ird.c"), m_folder.File("abc/src/beta.h"),
        m_folder.File("abc/src/alpha.c")});
    m_view.OnAddFiles();
    const auto& prompts = m_prompts.Prompts();
    // The first prompt is the cancelled dialog, so the multiple choice is at index 1.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].kind, CScriptedPromptService::Kind::OpenFiles)
        << "the dialog lets several files be chosen";
    EXPECT_EQ(prompts[1].request.filters.front().label, "Source Code Files");
    for (const char* path : {"/zeta.c", "/beta.h", "/alpha.c"}) {
        const CProjectItem* item = m_project.GetItemMap().Lookup(path);
        ASSERT_NE(item, nullptr) << path;
        // The pointer steps over the leading slash: "/zeta.c" gives "..\\src\\zeta.c".
        EXPECT_EQ(item->m_file, "..\\src\\" + std::string(path + 1));
    }
    // The refused main.c keeps the file it had and is not redirected to abc/src.
    EXPECT_EQ(m_project.GetItemMap().Lookup("/main.c")->m_file, "..\\main.c");
    EXPECT_EQ(m_project.GetItemMap().Lookup("/we\\ird.c"), nullptr);
    EXPECT_TRUE(m_project.IsModified());
    // The last file added in the order chosen is selected, in the sorted tree.
    EXPECT_EQ(m_view.GetCurrentNode()->text(0).toStdString(), "alpha.c");
    // Case is ignored in sorting, so alpha.c comes before Alpha.h by its extension, although it
    // was chosen last.
    EXPECT_EQ(Shape(), (std::vector<std::string>{
                           "Project: abc *", "  dsp/", "    main.asm", "    makefile", "  alpha.c",
                           "  Alpha.h", "  beta.h", "  main.c", "  makefile", "  zeta.c"}));
    // The refusals are those of one file at a time, in the order chosen.
    const auto boxes = m_prompts.MessageBoxes();
    // The box for the backslash name comes first even though main.c was chosen before it; names
    // that already exist are listed in a box of their own.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("we\\ird.c"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, "One or more files could not be added to the project.\n\nThese "
                             "files already exist in the project:\n/main.c\n");
}

TEST_F(ProjectViewTest, PropertiesAndCommandStates)
{
    Select("/");
    m_view.OnProperties();
    EXPECT_EQ(m_view.m_properties,
              (std::vector<std::string>{"Project", "Project: abc", "/", m_project.GetPathName()}));
    Select("/dsp/main.asm");
    m_view.OnProperties();
    EXPECT_EQ(m_view.m_properties,
              (std::vector<std::string>{"File", "main.asm", "/dsp/main.asm", "..\\dsp\\main.asm"}));

    struct Case {
        const char* path;
        bool canDelete;
        bool canRename;
    };
    // The root allows neither operation, a folder with its own item allows both, and a file can be
    // deleted but not renamed. Open is enabled for all three.
    for (const Case& c :
         {Case{"/", false, false}, Case{"/dsp", true, true}, Case{"/main.c", true, false}}) {
        Select(c.path);
        CCmdUI remove(ID_PROJECT_ITEM_DELETE);
        UpdateCommandState(m_view, remove);
        CCmdUI rename(ID_PROJECT_ITEM_RENAME);
        UpdateCommandState(m_view, rename);
        CCmdUI open(ID_PROJECT_ITEM_OPEN);
        UpdateCommandState(m_view, open);
        EXPECT_EQ(remove.m_bEnabled, c.canDelete) << c.path;
        EXPECT_EQ(rename.m_bEnabled, c.canRename) << c.path;
        EXPECT_TRUE(open.m_bEnabled);
    }
}

TEST_F(ProjectViewTest, NewFolderDialogOkOnlyWithAName)
{
    CNewFolderDialog dialog;
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    QTest::keyClicks(dialog.GetNameEdit(), " x");
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    // The leading blank is kept: the dialog returns the name exactly as typed.
    EXPECT_EQ(dialog.GetName(), " x");
    dialog.GetNameEdit()->clear();
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
}
