// The recent-file list: order and identity of entries, profile storage, display names, menu.
#include "commandmanager.h"
#include "recentfilelist.h"
#include "registrystore.h"
#include "testsupport.h"
#include "winapp.h"
#include "windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <climits>
#include <gtest/gtest.h>

namespace
{

// Supplies the profile that WriteList and ReadList work on; the test sets up its registry sandbox
// first.
class CListApp : public CWinApp
{
  public:
    CListApp() : CWinApp("Layer Test") { SetRegistryKey("Pellwick"); }
    bool InitInstance() override { return true; }
};

// GetSize is the capacity, not the number of entries: unused slots come back as empty strings, so
// a list made for four gives four strings.
std::vector<std::string> Entries(const CRecentFileList& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetSize(); ++i)
        entries.push_back(list[i]);
    return entries;
}

TEST(RecentFileList, NewestFirstOnceEachCaseSensitive)
{
    CRecentFileList list(37960, "Recent File List", "File%d", 4);
    list.Add("/src/a.c");
    list.Add("/src/b.c");
    list.Add("/src/./sub/../a.c"); // the same file moves to the front
    list.Add("/src/A.c");          // another file
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/src/A.c", "/src/a.c", "/src/b.c", ""}));
    // From A.c, a.c, b.c the two additions make d.c, c.c, A.c, a.c: with four slots the fifth
    // entry pushes out b.c.
    list.Add("/src/c.c");
    list.Add("/src/d.c"); // the oldest falls off
    EXPECT_EQ(Entries(list),
              (std::vector<std::string>{"/src/d.c", "/src/c.c", "/src/A.c", "/src/a.c"}));
    list.Remove(1);
    list.Remove(7); // out of range: nothing
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/src/d.c", "/src/A.c", "/src/a.c", ""}));
    EXPECT_EQ(list[-1], "");
    EXPECT_EQ(list[4], "");
}

TEST(RecentFileList, StoredAsNumberedProfileEntries)
{
    testsupport::RegistrySandbox registry;
    CListApp app;
    const std::string key = app.AppKey() + "\\Recent Project List";
    {
        // The block ends the first list, so the one read below can have its entries from nowhere
        // but the profile.
        CRecentFileList list(37940, "Recent Project List", "Project%d", 4);
        list.Add("/p/one.osp");
        list.Add("/p/two.osp");
        list.Add("/p/three.osp");
        ASSERT_TRUE(list.WriteList(app));
    }
    // Stored numbers start at 1 with the newest, so index 0 is Project1. The empty fourth slot is
    // not written.
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Project1"), "/p/three.osp");
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Project3"), "/p/one.osp");
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, key, "Project4"));

    CRecentFileList read(37940, "Recent Project List", "Project%d", 4);
    read.ReadList(app);
    EXPECT_EQ(Entries(read),
              (std::vector<std::string>{"/p/three.osp", "/p/two.osp", "/p/one.osp", ""}));
    // A shorter list removes the entries it no longer has.
    read.Remove(0);
    // Entries move up after the first removal, so index 0 is now two.osp. That leaves one.osp,
    // which is written as Project1 while the old numbers 2 and 3 are deleted.
    read.Remove(0);
    ASSERT_TRUE(read.WriteList(app));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Project1"), "/p/one.osp");
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, key, "Project2"));
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, key, "Project3"));

    // An entry longer than any path names no file: it is left out, the others stay in order.
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, key, "Project1", "/p/first.osp"));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, key, "Project2",
                                    "/" + std::string(PATH_MAX, 'p')));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, key, "Project3", "/p/third.osp"));
    CRecentFileList longer(37940, "Recent Project List", "Project%d", 4);
    longer.ReadList(app);
    EXPECT_EQ(Entries(longer), (std::vector<std::string>{"/p/first.osp", "/p/third.osp", "", ""}));
    // It also leaves the profile at once, so later writes of the settings no longer carry it.
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, key, "Project2"));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Project1"), "/p/first.osp");
    // ReadList deletes the overlong entry without renumbering: third.osp sits at index 1 in the
    // list but is still Project3 in the profile.
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Project3"), "/p/third.osp");
}

TEST(RecentFileList, DisplayNames)
{
    struct Case {
        std::string path;
        std::string currentFolder;
        int maxLength;
        std::string expected;
    };
    // Whole folders are dropped from the left until the rest fits: with 30,
    // "/.../projects/demo/src/main.c" has 29 characters and stays; with 24, projects has to go
    // too, which leaves 20. The file name is not cut, so the last row returns 42 characters
    // despite its limit of 30. A file directly in the current folder shows its name alone; one in
    // a subfolder keeps its path.
    const Case cases[] = {
        {"/work/src/main.c", "/work/src", 30, "main.c"},
        {"/work/src/main.c", "/work", 30, "/work/src/main.c"},
        {"/home/someone/projects/demo/src/main.c", "/", 30, "/.../projects/demo/src/main.c"},
        {"/home/someone/projects/demo/src/main.c", "/", 24, "/.../demo/src/main.c"},
        {"/home/someone/a-very-long-folder-name/main.c", "/", 30, "/.../main.c"},
        {"/x/" + std::string(40, 'n') + ".c", "/", 30, std::string(40, 'n') + ".c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRecentFileList list(1, "s", "F%d", 4, c.maxLength);
        list.Add(c.path);
        EXPECT_EQ(list.GetDisplayName(0, c.currentFolder), c.expected);
    }
    // With false the result is empty when even the name, 40 characters here, exceeds the limit.
    EXPECT_EQ(AbbreviateFileName("/x/" + std::string(40, 'n'), 30, false), "");
}

// Stands between the command manager and the list. It claims the ids 37960 to 37963, one per slot,
// and returns false for others such as 57665. The list is held by reference and must outlive the
// route.
class CMruRoute : public CCmdTarget
{
  public:
    explicit CMruRoute(CRecentFileList& list) : m_list(list) {}
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        if (id < 37960 || id > 37963)
            return false;
        if (code == CN_UPDATE_COMMAND_UI) {
            // The first id alone calls UpdateMenu, which fills in the entries of the whole list.
            // The cast is unchecked, so ui has to be a CActionCmdUI here.
            if (id == 37960)
                m_list.UpdateMenu(*static_cast<CActionCmdUI*>(ui), "Recent File");
            else
                ui->Enable(true);
        }
        return true;
    }
    CRecentFileList& m_list;
};

TEST(RecentFileList, MenuShowsTheEntriesInPlaceOfThePlaceholder)
{
    testsupport::EnsureQApplication();
    CRecentFileList list(37960, "Recent File List", "File%d", 4);
    CMruRoute route(list);
    QMainWindow window;
    CCommandManager manager(&window, &route);
    manager.SetIdleInterval(0);
    QMenu* menu = manager.BuildMenu("File",
                                    {CMenuDef::Item(37960, "Recent File"), CMenuDef::Separator(),
                                     CMenuDef::Item(57665, "E&xit")},
                                    &window);
    auto texts = [&] {
        std::vector<std::string> result;
        for (QAction* action : menu->actions())
            result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return result;
    };

    // Sending the signal by hand refreshes the menu without showing it. With no entries the
    // placeholder stays, disabled.
    emit menu->aboutToShow();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Recent File", "-", "E&xit"}));
    EXPECT_FALSE(manager.FindAction(37960)->isEnabled());

    list.Add("/far/away/one&two.c");
    list.Add("/far/away/b.c");
    list.Add("/far/away/c.c");
    emit menu->aboutToShow();
    // The digit after & is the access key. The & in one&two.c is doubled, so that Qt shows it
    // instead of taking the next letter as a key.
    EXPECT_EQ(texts(), (std::vector<std::string>{"&1 /far/away/c.c", "&2 /far/away/b.c",
                                                 "&3 /far/away/one&&two.c", "-", "E&xit"}));
    EXPECT_TRUE(manager.FindAction(37960)->isEnabled());

    list.Remove(2); // shrinking leaves no stale item behind
    emit menu->aboutToShow();
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"&1 /far/away/c.c", "&2 /far/away/b.c", "-", "E&xit"}));
}

} // namespace
