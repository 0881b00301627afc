// The main frame's tables as the command manager builds them: every key is a key Qt knows, no
// key stands for two commands, and the menus, tool bars and status panes come out in their
// order with one action per command.
#include "commandids.h"
#include "commandmanager.h"
#include "mainframetables.h"
#include "shelltestsupport.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>
#include <map>
#include <set>

TEST(MainFrameTables, AcceleratorsAreKeysAndUnique)
{
    std::map<int, UINT> seen;
    for (const CAccelDef& accel : MainAcceleratorTable()) {
        const QKeySequence key(QString::fromStdString(accel.key));
        ASSERT_EQ(key.count(), 1) << accel.key;
        EXPECT_NE(key[0].key(), Qt::Key_unknown) << accel.key;
        // Round trip: the text names the key it parses to.
        EXPECT_EQ(key.toString().toStdString(), accel.key);
        const auto [it, added] = seen.emplace(key[0].toCombined(), accel.id);
        EXPECT_TRUE(added) << accel.key << " is taken by " << it->second;
    }
    // The window switching's keys are no accelerators.
    for (const char* own : {"Ctrl+Tab", "Ctrl+F6", "Ctrl+F4", "Ctrl+Shift+Tab"})
        EXPECT_EQ(seen.count(QKeySequence(own)[0].toCombined()), 0u) << own;
}

TEST(MainFrameTables, BuiltIntoAWindow)
{
    testsupport::EnsureQApplication();
    QMainWindow window;
    CCommandManager commands(&window);
    commands.BuildMenuBar(window.menuBar(), MainMenuTable());
    const QList<QAction*> menus = window.menuBar()->actions();
    QStringList titles;
    for (QAction* menu : menus)
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Search", "&View", "&Project", "&Build",
                                   "&Tools", "&Window", "&Help"}));

    // The Window menu's Close is the File menu's command with the same text: one action.
    QMenu* window_ = menus[7]->menu();
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(CCommandManager::CommandId(window_->actions()[2]), 57602u);

    std::set<UINT> onToolBars;
    for (const CToolBarDef& def : MainToolBarTable()) {
        QToolBar* bar = commands.BuildToolBar(def);
        ASSERT_NE(bar, nullptr);
        int buttons = 0;
        for (QAction* action : bar->actions())
            if (!action->isSeparator()) {
                ++buttons;
                onToolBars.insert(CCommandManager::CommandId(action));
            }
        int expected = 0;
        for (UINT id : def.buttons)
            expected += id != 0;
        EXPECT_EQ(buttons, expected) << def.title;
    }
    EXPECT_EQ(onToolBars.count(ID_BUILD_STOP), 1u);

    commands.BuildStatusBar(window.statusBar(), StatusBarTable());
    for (UINT pane :
         {ID_INDICATOR_POSITION, ID_INDICATOR_CRLF, ID_INDICATOR_OVR, ID_INDICATOR_READONLY,
          ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
        EXPECT_NE(commands.StatusPane(pane), nullptr) << pane;
}
