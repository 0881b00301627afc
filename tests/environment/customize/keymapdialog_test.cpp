// The keyboard map of the running IDE, opened from the Help menu: every command the menus, tool
// bars and keys offer, once, by the name the user sees; the user tools as the Tools menu shows them
// now; never the entries that only mark where the tools and the recent files and projects go.
#include "app.h"
#include "commandids.h"
#include "commandmanager.h"
#include "keymapdialog.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "options.h"
#include "recentfilelist.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"
#include "usertool.h"
#include "usertoolsmanager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace
{

struct Row {
    std::string keys;
    std::string description;
};

class KeyMapDialogTest : public ::testing::Test
{
  protected:
    KeyMapDialogTest()
    {
        CApp::SetTextDocumentType({[] { return new CTestDoc; }, [] { return new CMDIChildWnd; },
                                   [](QWidget* parent) { return new CTestView(parent); }});
        SetPromptService(&prompts);
        theOptions = COptions();
        theOptions.LoadSaveOptions(false);
        // No splash window and no tip of the day: the only modal dialog is the map.
        theOptions.m_ShowSplash = 0;
        theOptions.m_StartUp = 0;
        theOptions.LoadSaveOptions(true);
        app = std::make_unique<CApp>();
        started = app->InitInstance();
        frame = app->GetMainFrame();
    }
    ~KeyMapDialogTest() override
    {
        if (frame) {
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete frame;
        }
        app->ExitInstance();
        QApplication::processEvents();
        SetPromptService(nullptr);
    }

    QMenu* Menu(const QString& title) const
    {
        for (QAction* action : frame->menuBar()->actions())
            if (action->menu() && action->text() == title)
                return action->menu();
        return nullptr;
    }

    // Opens the map through Help, Keyboard Command Mapping and reads its rows by command name;
    // a name shown twice is recorded in twice.
    std::map<std::string, Row> OpenMap()
    {
        std::map<std::string, Row> rows;
        bool shown = false;
        WhenModal("CKeyMapDialog", [&](QDialog* dialog) {
            auto* map = static_cast<CKeyMapDialog*>(dialog);
            QTableWidget* table = map->GetTable();
            for (int r = 0; r < table->rowCount(); ++r) {
                const std::string name = table->item(r, 0)->text().toStdString();
                if (!rows.emplace(name, Row{table->item(r, 1)->text().toStdString(),
                                            table->item(r, 2)->text().toStdString()})
                         .second)
                    twice.push_back(name);
            }
            SaveScreenshot(*dialog, "keymapdialog");
            shown = true;
            dialog->reject();
            return true;
        });
        EXPECT_TRUE(frame->GetCommandManager()->Execute(ID_HELP_KEYBOARD_MAP));
        EXPECT_TRUE(shown) << "the map did not show";
        return rows;
    }

    AppInstance qt;
    testsupport::RegistrySandbox registry;
    testsupport::TempFolder runtime;
    testsupport::ScopedEnv runtimeVariable{"XDG_RUNTIME_DIR", runtime.Path()};
    CScriptedPromptService prompts;
    std::unique_ptr<CApp> app;
    bool started = false;
    CMainFrame* frame = nullptr;
    std::vector<std::string> twice;
};

} // namespace

TEST_F(KeyMapDialogTest, ListsWhatTheMenusToolBarsAndKeysOfferAndNoPlaceholders)
{
    ASSERT_TRUE(started);
    // The user's tools replace the default ones; a third is dropped again, and the first renamed.
    CUserToolsManager* tools = app->GetUserToolsManager();
    tools->SetTools({{"Grep it", "/usr/bin/grep", "-n %s", ""},
                     {"Lint", "/usr/bin/lint", "", ""},
                     {"Third tool", "/usr/bin/third", "", ""}});
    tools->SetTools(
        {{"Grep all", "/usr/bin/grep", "-n %s", ""}, {"Lint", "/usr/bin/lint", "", ""}});
    // A recent file and a recent project on their menus, as after opening the File menu.
    const std::string recentFile = runtime.File("recent-source.c");
    const std::string recentProject = runtime.File("recent-project.osp");
    app->AddToRecentFileList(recentFile);
    app->GetProjectMRU().Add(recentProject);
    ASSERT_NE(Menu("&File"), nullptr);
    ASSERT_NE(Menu("&Project"), nullptr);
    for (QMenu* top : {Menu("&File"), Menu("&Project")})
        for (QAction* action : top->actions())
            if (action->menu())
                frame->GetCommandManager()->UpdateMenu(action->menu());

    const std::map<std::string, Row> rows = OpenMap();
    EXPECT_TRUE(twice.empty()) << "shown more than once: " << twice.front();

    const struct {
        const char* name;
        const char* keys;
        const char* description; // nullptr: not checked
    } present[] = {
        {"New...", "Ctrl+N", nullptr},
        {"Save", "Ctrl+S", nullptr},
        {"Save All", "Ctrl+Shift+S", "Saves all open documents"},
        {"Close", "", nullptr},
        {"Toggle Bookmark 0", "Ctrl+0", nullptr},
        {"Go To Bookmark 9", "Alt+9", nullptr},
        {"Keyboard Command Mapping...", "", nullptr},
        {"Next Window", "", nullptr},
        {"Next Window by Last Use", "Ctrl+Tab, Ctrl+F6", nullptr},
        {"Close Window", "Ctrl+F4", nullptr},
        // Only a key or a tool bar button reaches these; their actions have no text of their own.
        {"Properties", "Alt+Return, Alt+Enter", nullptr},
        {"Activate editor", "Esc", nullptr},
        {"Windows...", "", ""},
        // The user's tools under their labels now, described by their commands.
        {"Grep all", "", "/usr/bin/grep"},
        {"Lint", "", "/usr/bin/lint"},
    };
    for (const auto& p : present) {
        const auto it = rows.find(p.name);
        if (it == rows.end()) {
            ADD_FAILURE() << "missing: " << p.name;
            continue;
        }
        EXPECT_EQ(it->second.keys, p.keys) << p.name;
        if (p.description) {
            EXPECT_EQ(it->second.description, p.description) << p.name;
        }
    }

    const char* const absent[] = {
        "<User defined tools>", "User defined tools", "Recent File", "Recent Project",
        // Tools the Tools menu no longer shows.
        "Grep it", "Third tool", "Ostrakine Toolkit", "DSP56303 Simulator", "File Manager"};
    for (const char* name : absent)
        EXPECT_EQ(rows.count(name), 0u) << "listed: " << name;
    for (const auto& [name, row] : rows) {
        EXPECT_EQ(name.find("recent-source.c"), std::string::npos) << name;
        EXPECT_EQ(name.find("recent-project.osp"), std::string::npos) << name;
        EXPECT_FALSE(name.empty()) << "a row without a name, keys " << row.keys;
    }
}
