// The command manager: actions from tables, execution through the route, update-UI of menus,
// tool bars, status panes and accelerators.
#include "cmdtarget.h"
#include "commandmanager.h"
#include "windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

// Drives a command manager built on a real main window, with CRoute as the target that answers for
// every command. The fixture fills the menus, tool bar, status panes and accelerators from tables.
// Tests then change CRoute's flags and start an update by opening a menu, running an idle pass or
// pressing a key. What follows is read from the actions and panes, and from m_ran, which records
// the commands carried out. Idle passes are off unless a test turns them on, so a stale state
// stays stale until the test refreshes it.
constexpr UINT ID_OPEN = 57601;
constexpr UINT ID_SAVE = 57603;
constexpr UINT ID_TABS = 33526;
constexpr UINT ID_NEXT = 33509;
constexpr UINT ID_UNHANDLED = 33510;
constexpr UINT ID_PANE_LINE = 37903;
constexpr UINT ID_PANE_READ = 37901;
constexpr UINT ID_PANE_FREE = 59137;
constexpr UINT ID_KEY_ONLY = 33274;

// The single target on the route. It has no entry for ID_UNHANDLED or ID_PANE_FREE, which lets the
// tests see what becomes of a command or pane that nobody answers for.
class CRoute : public CCmdTarget
{
  public:
    bool m_canSave = false;
    bool m_tabs = false;
    bool m_readOnly = false;
    // Ids in the order their handlers ran; a refused command leaves no entry.
    std::vector<UINT> m_ran;

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        static const CCmdMap<CRoute> map = {
            CCmdEntry<CRoute>::Command(ID_OPEN, &CRoute::OnOpen),
            CCmdEntry<CRoute>::Command(ID_SAVE, &CRoute::OnSave, &CRoute::OnUpdateSave),
            CCmdEntry<CRoute>::Command(ID_TABS, &CRoute::OnTabs, &CRoute::OnUpdateTabs),
            CCmdEntry<CRoute>::Command(ID_NEXT, &CRoute::OnNext, &CRoute::OnUpdateNext),
            CCmdEntry<CRoute>::Command(ID_KEY_ONLY, &CRoute::OnKeyOnly, &CRoute::OnUpdateSave),
            CCmdEntry<CRoute>::Update(ID_PANE_LINE, &CRoute::OnUpdateLine),
            CCmdEntry<CRoute>::Update(ID_PANE_READ, &CRoute::OnUpdateRead),
        };
        return DispatchCmdMsg(this, map, id, code, ui);
    }
    void OnOpen() { m_ran.push_back(ID_OPEN); }
    void OnSave() { m_ran.push_back(ID_SAVE); }
    void OnTabs() { m_ran.push_back(ID_TABS); }
    void OnNext() { m_ran.push_back(ID_NEXT); }
    void OnKeyOnly() { m_ran.push_back(ID_KEY_ONLY); }
    // Serves both ID_SAVE and ID_KEY_ONLY, so m_canSave switches the two together.
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(m_canSave); }
    void OnUpdateTabs(CCmdUI* ui) { ui->SetCheck(m_tabs ? 1 : 0); }
    // Gives a different text to each kind of item, so a test can tell which kind of update last
    // set an action's text.
    void OnUpdateNext(CCmdUI* ui)
    {
        if (ui->IsMenuItem())
            ui->SetText("Ne&xt Window (menu)");
        else
            ui->SetText("button text");
    }
    void OnUpdateLine(CCmdUI* ui) { ui->SetText("Ln 3, Col 9"); }
    // While m_readOnly is false the pane is disabled, which shows as a blank text.
    void OnUpdateRead(CCmdUI* ui) { ui->Enable(m_readOnly); }
};

// ID_UNHANDLED stands in two menus under different texts on purpose: the tests need a second
// action for the same command.
const std::vector<CMenuDef> g_menus = {
    CMenuDef::Popup("&File",
                    {CMenuDef::Item(ID_OPEN, "&Open..."), CMenuDef::Item(ID_SAVE, "&Save"),
                     CMenuDef::Separator(),
                     CMenuDef::Popup("Recent Files", {CMenuDef::Item(37960, "Recent File")})}),
    CMenuDef::Popup("&View", {CMenuDef::Item(ID_TABS, "Document &Tabs")}),
    CMenuDef::Popup("&Window", {CMenuDef::Item(ID_NEXT, "Ne&xt Window"),
                                CMenuDef::Item(ID_UNHANDLED, "&Previous Window")}),
    CMenuDef::Popup("Context", {CMenuDef::Item(ID_UNHANDLED, "Pre&vious Window")}),
};

// Builds the window and its manager afresh for each test, so flags, enabled states and m_ran start
// from their defaults.
class CommandManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::EnsureQApplication();
        m_manager = new CCommandManager(&m_window, &m_route);
        m_manager->SetIdleInterval(0); // passes run when the test says
        // The line before the newline becomes the status tip and the one after it the tool tip.
        // Ids other than ID_SAVE get an empty string.
        m_manager->SetStringSource([](UINT id) -> std::string {
            return id == ID_SAVE ? "Saves the active document\nSave" : "";
        });
        m_manager->BuildMenuBar(m_window.menuBar(), g_menus);
        m_toolBar = m_manager->BuildToolBar({128, "Standard", {ID_OPEN, ID_SAVE, 0, ID_TABS}});
        m_window.addToolBar(m_toolBar);
        m_manager->BuildStatusBar(m_window.statusBar(), {{0, ""},
                                                         {ID_PANE_LINE, std::string(35, ' ')},
                                                         {ID_PANE_READ, "READ"},
                                                         {ID_PANE_FREE, "UF"}});
        // ID_KEY_ONLY is in no menu and on no tool bar; its accelerator is what gives it an action
        // to find.
        m_manager->AddAccelerators({{"Ctrl+S", ID_SAVE}, {"Ctrl+D", ID_KEY_ONLY}});
        m_window.resize(600, 400);
        m_window.show();
        // A failed assertion in SetUp makes googletest skip the test body, so no test runs against
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Looks through the top level of the menu bar only and compares the whole text, ampersand
    // included: "&File" is found, "File" is not. Gives null when nothing matches, and most callers
    // use the result unchecked.
    QMenu* Menu(const char* title)
    {
        for (QAction* action : m_window.menuBar()->actions())
            if (action->menu() != nullptr && action->text() == title)
                return action->menu();
        return nullptr;
    }

    // Members are constructed in the order they are declared, and a QWidget needs a QApplication
    // to exist. This must therefore stay ahead of m_window; SetUp would be too late.
    struct AppFirst {
        AppFirst() { testsupport::EnsureQApplication(); }
    } m_appFirst;
    // Declared before the window, so it is destroyed after it and outlives the window's children.
    CRoute m_route;
    QMainWindow m_window;
    CCommandManager* m_manager = nullptr;
    QToolBar* m_toolBar = nullptr;
};

TEST_F(CommandManagerTest, OneActionPerCommandWithItsTexts)
{
    QAction* save = m_manager->FindAction(ID_SAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(m_manager->Action(ID_SAVE), save);
    EXPECT_EQ(save->text(), "&Save");
    EXPECT_EQ(save->statusTip(), "Saves the active document");
    EXPECT_EQ(save->toolTip(), "Save");
    // The accelerators were added after the menus, so the shortcut has reached an action that
    // already existed.
    EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(Menu("&File")->actions().contains(save));
    EXPECT_TRUE(m_toolBar->actions().contains(save));

    QMenu* file = Menu("&File");
    // Open, Save, the separator and the Recent Files popup.
    ASSERT_EQ(file->actions().size(), 4);
    EXPECT_TRUE(file->actions()[2]->isSeparator());
    ASSERT_NE(file->actions()[3]->menu(), nullptr);
    EXPECT_EQ(file->actions()[3]->text(), "Recent Files");

    // The same command under another text in another menu keeps that text there.
    QAction* previous = m_manager->FindAction(ID_UNHANDLED);
    // value(0) gives null for an empty menu, where indexing would be out of range; the assertion
    // below then reports it.
    QAction* context = Menu("Context")->actions().value(0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(previous->text(), "&Previous Window");
    EXPECT_EQ(context->text(), "Pre&vious Window");
    // The second action is a separate object but still leads back to the same command id.
    EXPECT_EQ(CCommandManager::CommandId(context), ID_UNHANDLED);
}

TEST_F(CommandManagerTest, TriggeredActionsAskTheRouteFirst)
{
    QAction* save = m_manager->FindAction(ID_SAVE);
    save->setEnabled(true); // stale state: the route still says no
    save->trigger();
    EXPECT_TRUE(m_route.m_ran.empty());

    m_route.m_canSave = true;
    // Set by hand again, so the outcome does not depend on the state the refused trigger left the
    // action in.
    save->setEnabled(true);
    save->trigger();
    m_manager->FindAction(ID_OPEN)->trigger();
    EXPECT_EQ(m_route.m_ran, (std::vector<UINT>{ID_SAVE, ID_OPEN}));
    // Commands nobody handles are not carried out and report so.
    EXPECT_FALSE(m_manager->Execute(ID_UNHANDLED));
}

TEST_F(CommandManagerTest, MenusAreUpdatedWhenTheyOpen)
{
    QMenu* file = Menu("&File");
    QMenu* window = Menu("&Window");
    m_route.m_tabs = true;
    // Emitting the signal runs the update without a popup on the screen, which would need closing
    // again.
    emit file->aboutToShow();
    emit window->aboutToShow();
    emit Menu("&View")->aboutToShow();
    emit Menu("Context")->aboutToShow();
    EXPECT_TRUE(m_manager->FindAction(ID_OPEN)->isEnabled());
    EXPECT_FALSE(m_manager->FindAction(ID_SAVE)->isEnabled());
    EXPECT_FALSE(m_manager->FindAction(ID_UNHANDLED)->isEnabled());
    // This is the menu's own action, not the one FindAction returns, so its state has to be
    // updated separately.
    EXPECT_FALSE(Menu("Context")->actions()[0]->isEnabled());
    EXPECT_TRUE(m_manager->FindAction(ID_TABS)->isChecked());
    EXPECT_EQ(m_manager->FindAction(ID_NEXT)->text(), "Ne&xt Window (menu)");

    m_route.m_canSave = true;
    m_route.m_tabs = false;
    // Reopening must replace the earlier answers in both directions: Save goes from disabled to
    // enabled, Tabs from checked to unchecked.
    emit file->aboutToShow();
    emit Menu("&View")->aboutToShow();
    EXPECT_TRUE(m_manager->FindAction(ID_SAVE)->isEnabled());
    EXPECT_FALSE(m_manager->FindAction(ID_TABS)->isChecked());
}

TEST_F(CommandManagerTest, IdlePassCoversToolBarsAndPanes)
{
    m_route.m_canSave = true;
    m_route.m_tabs = true;
    // The interval is 0, so this call is the only pass that runs here.
    m_manager->UpdateIdle();
    EXPECT_TRUE(m_manager->FindAction(ID_SAVE)->isEnabled());
    EXPECT_TRUE(m_manager->FindAction(ID_TABS)->isChecked());
    // A button's text does not rename the menu item of the same command.
    EXPECT_EQ(m_manager->FindAction(ID_NEXT)->text(), "Ne&xt Window");

    QLabel* line = m_manager->StatusPane(ID_PANE_LINE);
    QLabel* read = m_manager->StatusPane(ID_PANE_READ);
    QLabel* free = m_manager->StatusPane(ID_PANE_FREE);
    ASSERT_TRUE(line && read && free);
    EXPECT_EQ(line->text(), "Ln 3, Col 9");
    EXPECT_EQ(read->text(), "");   // disabled: blank
    EXPECT_EQ(free->text(), "UF"); // no handler: as it was
    // The blank pane still keeps the width of its table text, so there is room for READ when it
    // appears.
    EXPECT_GE(read->minimumWidth(), read->fontMetrics().horizontalAdvance("READ"));
    m_route.m_readOnly = true;
    m_manager->UpdateIdle();
    EXPECT_EQ(read->text(), "READ");

    // A hidden tool bar is left alone.
    m_toolBar->hide();
    // The route now refuses Save, yet the action must keep the enabled state of the earlier pass,
    // since its bar is hidden.
    m_route.m_canSave = false;
    m_manager->UpdateIdle();
    EXPECT_TRUE(m_manager->FindAction(ID_SAVE)->isEnabled());
}

TEST_F(CommandManagerTest, IdleTimerRunsThePasses)
{
    m_route.m_canSave = true;
    m_manager->SetIdleInterval(20);
    QAction* save = m_manager->FindAction(ID_SAVE);
    // Nothing in the test enables the action again, so only a pass started by the timer can end
    // the wait.
    save->setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 5000));
}

TEST_F(CommandManagerTest, KeysUseTheStateOfTheMomentTheyArePressed)
{
    QWidget* focus = new QWidget(&m_window);
    // A plain QWidget accepts no focus by default, and setFocus would then have no effect.
    focus->setFocusPolicy(Qt::StrongFocus);
    m_window.setCentralWidget(focus);
    // A widget has the focus only while its window is the active one.
    QApplication::setActiveWindow(&m_window);
    focus->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 5000));

    // The key-only command was disabled at the last pass; it is enabled now.
    m_route.m_canSave = false;
    m_manager->UpdateAction(m_manager->FindAction(ID_KEY_ONLY), CCmdUI::Kind::Probe);
    // Without this the key press would prove nothing. Qt does not fire the shortcut of a disabled
    // action, so the command can run only if its state is refreshed when the key arrives.
    ASSERT_FALSE(m_manager->FindAction(ID_KEY_ONLY)->isEnabled());
    m_route.m_canSave = true;
    QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(m_route.m_ran, std::vector<UINT>{ID_KEY_ONLY});

    // And the other way: enabled at the last pass, disabled now.
    m_manager->UpdateIdle();
    m_route.m_canSave = false;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    // Still the one entry from Ctrl+D: the action was enabled, but the route refused at the time
    // of the key press.
    EXPECT_EQ(m_route.m_ran, std::vector<UINT>{ID_KEY_ONLY});
    m_route.m_canSave = true;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_route.m_ran, (std::vector<UINT>{ID_KEY_ONLY, ID_SAVE}));
}

TEST_F(CommandManagerTest, ImagesComeFromAStripWithMagentaTransparent)
{
    // Room for two images of 16 by 15: the left one stays all magenta, the right one is painted
    // blue.
    QPixmap strip(32, 15);
    strip.fill(QColor(255, 0, 255));
    {
        // The enclosing braces end the painter before the strip is handed on.
        QPainter painter(&strip);
        painter.fillRect(16, 0, 16, 15, Qt::blue);
    }
    // The 0 takes up no image: ID_OPEN gets columns 0 to 15 and ID_SAVE columns 16 to 31. Had it
    // counted, Save would have fallen past the end of the strip.
    m_manager->AddImages(strip, {ID_OPEN, 0, ID_SAVE});
    const QImage open = m_manager->FindAction(ID_OPEN)->icon().pixmap(16, 15).toImage();
    const QImage save = m_manager->FindAction(ID_SAVE)->icon().pixmap(16, 15).toImage();
    EXPECT_EQ(qAlpha(open.pixel(3, 3)), 0);
    EXPECT_EQ(save.pixelColor(3, 3), QColor(Qt::blue));
}

TEST_F(CommandManagerTest, AStripMadeOnFirstUseGivesImagesThatBarsMeasureBeforeItIsMade)
{
    // Counts the calls of the function below, to show when the strip is made and how often.
    int made = 0;
    m_manager->AddImages(
        [&made] {
            ++made;
            QPixmap strip(32, 15);
            strip.fill(QColor(255, 0, 255));
            QPainter painter(&strip);
            painter.fillRect(16, 0, 16, 15, Qt::blue);
            return strip;
        },
        {ID_OPEN, 0, ID_SAVE, ID_KEY_ONLY});
    QAction* open = m_manager->FindAction(ID_OPEN);
    // The same text goes to all three buttons compared below, so any difference in size comes from
    // the image alone.
    open->setText("Open a file");

    // A button measures as one with an image of its own; one without an image shows its text.
    QToolBar bar;
    bar.setIconSize(QSize(16, 15));
    bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar.addAction(open);
    QAction drawn(QIcon(QPixmap(16, 15)), open->text());
    bar.addAction(&drawn);
    QAction bare(open->text());
    bar.addAction(&bare);
    const QSize deferred = bar.widgetForAction(open)->sizeHint();
    EXPECT_EQ(deferred, bar.widgetForAction(&drawn)->sizeHint());
    EXPECT_LT(deferred.width(), bar.widgetForAction(&bare)->sizeHint().width());
    // Measuring the button must not have made the strip.
    EXPECT_EQ(made, 0);

    // Drawn, the images are the strip's, made once; an id past its end has an empty image.
    const QImage openImage = open->icon().pixmap(16, 15).toImage();
    const QImage saveImage = m_manager->FindAction(ID_SAVE)->icon().pixmap(16, 15).toImage();
    // The third image would start at column 32, just past the strip's 32 columns.
    const QPixmap past = m_manager->FindAction(ID_KEY_ONLY)->icon().pixmap(16, 15);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(qAlpha(openImage.pixel(3, 3)), 0);
    EXPECT_EQ(saveImage.pixelColor(3, 3), QColor(Qt::blue));
    // The size is asserted first because the pixel read below is valid only inside the image.
    ASSERT_EQ(past.size(), QSize(16, 15));
    EXPECT_EQ(qAlpha(past.toImage().pixel(3, 3)), 0);
}

} // namespace
