// Tests of the Explorer tab and the navigator bar: lazy reading, hidden names, links followed,
// patterns, re-reading on expansion, FIFOs never opened, the context menu, and Escape.
#include "explorerview.h"
#include "workspacebar.h"

#include "scriptedpromptservice.h"
#include "winapp.h"

#include "recordingapp.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Runs the Explorer tree over a small temporary home folder and compares its rows with what lies
// on disk. The fixture creates the files first and then sets roots, patterns and flags, so the
// home row is already filled when a test body starts. Tests reach deeper rows with ExpandTo, which
// returns the row of a path with its children read, and list them with Children, which gives the
// labels in display order and an empty list for a null row. Refused opens show up as message boxes
// in the prompt service, successful ones in a recording application.
std::vector<std::string> Children(QTreeWidgetItem* node)
{
    std::vector<std::string> names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names.push_back(node->child(i)->text(0).toStdString());
    return names;
}

// Holds one tree over a fresh home folder for each test. m_tree is declared last, so it is
// destroyed first, while the folder and the prompt service still exist.
class ExplorerViewTest : public ::testing::Test
{
  protected:
    // Qt needs its application object before any widget is constructed, and m_tree is already
    // built with the fixture, before SetUp runs. The suite-wide step comes before both.
    static void SetUpTestSuite() { testsupport::EnsureQApplication(); }
    void SetUp() override
    {
        ASSERT_FALSE(m_home.Path().empty());
        for (const char* folder : {"src", "Docs", ".hidden", "empty", "src/deep"})
            fs::create_directories(m_home.File(folder));
        for (const char* file : {"main.c", "Makefile", "b.h", ".profile", "src/a.c"})
            ASSERT_TRUE(testsupport::WriteWholeFile(m_home.File(file), "x"));
        // The pipe has no writer, so a plain blocking open for reading would hang the test.
        ASSERT_EQ(mkfifo(m_home.File("pipe").c_str(), 0600), 0);
        ASSERT_EQ(symlink(m_home.File("src").c_str(), m_home.File("link-to-src").c_str()), 0);
        // symlink() does not need its target to exist, so this gives a link that leads nowhere.
        ASSERT_EQ(symlink(m_home.File("gone").c_str(), m_home.File("dangling").c_str()), 0);
        m_tree.SetRoots(m_home.Path(), "/");
        m_tree.SetFilters("*.*");
        // The tests need both flags: one for the file rows, the other so that a folder expanded
        // again shows files added since.
        m_tree.SetFlags(0, SHELLTREE_FILES | SHELLTREE_REREAD);
    }

    testsupport::TempFolder m_home{"explorer-home"};
    CScriptedPromptService m_prompts;
    CExplorerView m_tree;
};

} // namespace

TEST_F(ExplorerViewTest, HomeIsReadSortedWithoutHiddenNamesAndFollowingLinks)
{
    ASSERT_EQ(m_tree.topLevelItemCount(), 2);
    EXPECT_EQ(m_tree.topLevelItem(0)->text(0).toStdString(), "Home");
    EXPECT_EQ(m_tree.topLevelItem(1)->text(0).toStdString(), "File System");
    QTreeWidgetItem* home = m_tree.topLevelItem(0);
    EXPECT_TRUE(home->isExpanded());
    // Folders come before files, and each group is sorted without regard to case, so "main.c"
    // stands before "Makefile". The link to src counts as a folder because its target is one; the
    // dangling link is listed with the files.
    EXPECT_EQ(Children(home),
              (std::vector<std::string>{"Docs", "empty", "link-to-src", "src", "b.h", "dangling",
                                        "main.c", "Makefile", "pipe"}));
    // The root "File System" is not read before it is expanded.
    EXPECT_EQ(m_tree.topLevelItem(1)->childCount(), 0);

    QTreeWidgetItem* link = m_tree.ExpandTo(m_home.File("link-to-src"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(CShellTree::GetKind(link), CShellTree::KindFolder);
    EXPECT_EQ(Children(link), (std::vector<std::string>{"deep", "a.c"}));
    // An empty folder loses its expand button once read.
    QTreeWidgetItem* empty = m_tree.ExpandTo(m_home.File("empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // Collapsing and expanding again shows what appeared meanwhile.
    QTreeWidgetItem* src = m_tree.ExpandTo(m_home.File("src"));
    // src has already been read at this point, so new.c can only appear through a second reading.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_home.File("src/new.c"), ""));
    src->setExpanded(false);
    // Collapsing drops the child rows, so pointers to them must not be kept across it; the src row
    // itself stays valid.
    EXPECT_EQ(src->childCount(), 0);
    src->setExpanded(true);
    EXPECT_EQ(Children(src), (std::vector<std::string>{"deep", "a.c", "new.c"}));
}

TEST_F(ExplorerViewTest, Patterns)
{
    struct Case {
        const char* text;
        std::vector<std::string> files;
    };
    // In "*.c,*.h" only "*.c" is followed by a comma, so b.h is refused. In "*.h,M*," both pieces
    // are, and "M*" takes main.c as well as Makefile.
    const Case cases[] = {
        // A single pattern (no comma) lets every file through.
        {"*.c", {"b.h", "dangling", "main.c", "Makefile", "pipe"}},
        // Only the pieces before a comma count.
        {"*.c,*.h", {"main.c"}},
        // Letters match without regard to case; an empty last piece is a pattern of its own.
        {"*.h,M*,", {"b.h", "main.c", "Makefile"}},
    };
    for (const Case& c : cases) {
        m_tree.SetFilters(c.text);
        std::vector<std::string> files;
        // The home row is looked up again after each SetFilters, so the loop does not rely on a
        // row outliving the change of patterns.
        QTreeWidgetItem* home = m_tree.topLevelItem(0);
        // Folders are left out of the comparison because the patterns do not apply to them.
        for (int i = 0; i < home->childCount(); ++i)
            if (CShellTree::GetKind(home->child(i)) != CShellTree::KindFolder)
                files.push_back(home->child(i)->text(0).toStdString());
        EXPECT_EQ(files, c.files) << c.text;
    }
    // A folder whose files are all refused keeps its button and shows no children.
    m_tree.SetFilters("*.zzz,");
    QTreeWidgetItem* deep = m_tree.ExpandTo(m_home.File("src"));
    ASSERT_NE(deep, nullptr);
    // a.c is refused by "*.zzz" while the subfolder stays.
    EXPECT_EQ(Children(deep), (std::vector<std::string>{"deep"}));
}

TEST_F(ExplorerViewTest, OnlyRegularFilesAreOpened)
{
    CRecordingApp app;
    EXPECT_TRUE(m_tree.OpenInEditor(m_home.File("Makefile")));
    // A FIFO would block a reader until a writer came: it is refused without being opened.
    EXPECT_FALSE(m_tree.OpenInEditor(m_home.File("pipe")));
    EXPECT_FALSE(m_tree.OpenInEditor(m_home.File("dangling")));
    EXPECT_FALSE(m_tree.OpenInEditor(m_home.File("src")));
    EXPECT_EQ(app.m_opened, (std::vector<std::string>{m_home.File("Makefile")}));
    // Three opens were refused but only two message boxes appeared, so one of the refusals is
    // silent.
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 2u);

    // A double click on a file opens it; on a folder it only expands.
    m_tree.resize(400, 600);
    // The tree must be shown and have a size, or the row would have no usable rectangle to click.
    m_tree.show();
    QTreeWidgetItem* mainC = m_tree.ExpandTo(m_home.File("main.c"));
    ASSERT_NE(mainC, nullptr);
    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates, so the two fit together.
    QTest::mouseDClick(m_tree.viewport(), Qt::LeftButton, {},
                       m_tree.visualItemRect(mainC).center());
    EXPECT_EQ(app.m_opened.back(), m_home.File("main.c"));
}

TEST_F(ExplorerViewTest, ContextMenuOfFilesAndFolders)
{
    QWidget parent;
    QTreeWidgetItem* file = m_tree.ExpandTo(m_home.File("main.c"));
    QTreeWidgetItem* folder = m_tree.ExpandTo(m_home.File("src"));
    ASSERT_TRUE(file && folder);
    auto texts = [](QMenu* menu) {
        std::vector<std::string> entries;
        for (QAction* action : menu->actions())
            entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return entries;
    };
    QMenu* fileMenu = m_tree.BuildItemMenu(file, &parent);
    EXPECT_EQ(texts(fileMenu),
              (std::vector<std::string>{"&Open in Editor", "-", "Open with &Default Application",
                                        "Open &Containing Folder", "-", "Copy &Path"}));
    EXPECT_EQ(fileMenu->defaultAction(), fileMenu->actions().front());
    EXPECT_TRUE(fileMenu->actions().front()->font().bold());
    QMenu* folderMenu = m_tree.BuildItemMenu(folder, &parent);
    // A folder's menu lacks the editor entry and starts with the default application.
    EXPECT_EQ(texts(folderMenu).front(), "Open with &Default Application");
    // Copy Path is the last entry, as checked above; triggering the action runs it without showing
    // the menu.
    fileMenu->actions().back()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), m_home.File("main.c"));
}

TEST_F(ExplorerViewTest, NavigatorBarTabsAndEscape)
{
    // HOME is changed before the bar is built, so that the Explorer created inside it starts from
    // the temporary folder.
    testsupport::ScopedEnv home("HOME", m_home.Path());
    QMainWindow main;
    // The main window becomes the bar's parent and deletes it, so the test does not.
    auto* bar = new CWorkspaceBar(&main);
    main.setCentralWidget(bar);
    ASSERT_EQ(bar->GetTabWnd()->count(), 1);
    EXPECT_EQ(bar->GetTabWnd()->tabText(0).toStdString(), "Explorer");
    EXPECT_EQ(bar->GetExplorer()->GetFlags(), 0x10003u);

    QTreeWidget project;
    bar->AddProjectTab(&project, true);
    EXPECT_EQ(bar->GetTabWnd()->tabText(1).toStdString(), "Project");
    // The second argument of AddProjectTab was true, and the new tab came to the front.
    EXPECT_EQ(bar->GetTabWnd()->currentIndex(), 1);
    bar->RemoveProjectTab(&project);
    EXPECT_EQ(bar->GetTabWnd()->count(), 1);
    // project is a local variable, so it must not remain the child of a Qt parent, which would
    // delete it.
    project.setParent(nullptr);

    main.show();
    main.activateWindow();
    bar->GetExplorer()->setFocus();
    // Focus depends on the window becoming active, which takes event processing, so it is polled
    // for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->GetExplorer()->hasFocus(); }, 5000));
    QTest::keyClick(bar->GetExplorer(), Qt::Key_Escape);
    EXPECT_FALSE(bar->GetExplorer()->hasFocus());

    main.resize(300, 400);
    EXPECT_TRUE(testsupport::SaveScreenshot(main, "navigatorbar"));
    // The count is taken as a baseline: setting the current value again must not repaint, and a
    // real change must repaint exactly once.
    const int repaints = bar->GetRepaintCount();
    bar->SetTabFlatBorders(bar->GetTabFlatBorders());
    EXPECT_EQ(bar->GetRepaintCount(), repaints);
    bar->SetTabFlatBorders(!bar->GetTabFlatBorders());
    EXPECT_EQ(bar->GetRepaintCount(), repaints + 1);
}
