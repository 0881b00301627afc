// The application and the main frame offscreen: the command route and update-UI through the real
// frame, the automatic save, the outside-change check on activation, opening at a line and the
// window switching over real document windows.
#include "app.h"
#include "buildview.h"
#include "commandids.h"
#include "ddesocket.h"
#include "doctemplate.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "mdiframemanager.h"
#include "options.h"
#include "outputbar.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"
#include "windowgeometry.h"
#include "workspacebar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// A window in the navigator bar that answers the test command itself.
class CBarTarget : public QLineEdit, public CCmdTarget
{
  public:
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        static const CCmdMap<CBarTarget> map = {
            CCmdEntry<CBarTarget>::Command(ID_TEST_BOTH, &CBarTarget::OnBoth)};
        return DispatchCmdMsg(this, map, id, code, ui);
    }
    void OnBoth() { TestCommandLog().push_back("bar"); }
};

class MainFrameTest : public ::testing::Test, protected RunningOsw
{
  protected:
    MainFrameTest() : RunningOsw(TestDocuments())
    {
        TestCommandLog().clear();
        started = Start();
    }

    CTestDoc* Open(const std::string& name, const std::string& text = "text\n")
    {
        const std::string path = folder.File(name);
        if (!testsupport::ReadWholeFile(path))
            testsupport::WriteWholeFile(path, text);
        return dynamic_cast<CTestDoc*>(app->OpenDocumentAtLine(path, false, -1, false));
    }
    static CTestView* ViewOf(CDocument* doc)
    {
        return dynamic_cast<CTestView*>(doc->GetFirstView());
    }

    bool started = false;
};

} // namespace

TEST_F(MainFrameTest, StartsWithBarsAndTellsThatTheKitIsMissing)
{
    ASSERT_TRUE(started);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Ostrakine Development Environment");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetOutputBar()->objectName(), "32785");
    EXPECT_EQ(frame->GetNavigatorBar()->objectName(), "32784");
    ASSERT_NE(frame->GetToolBar(IDR_MAINFRAME), nullptr);
    ASSERT_NE(frame->GetToolBar(IDR_TOOLBAR_FIND), nullptr);
    ASSERT_NE(frame->GetToolBar(IDR_TOOLBAR_BUILD), nullptr);
    // No "/Ostrakine.sdk" mount in the sandbox: the information box, once.
    const auto boxes = prompts.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("You won't be able to build projects."), std::string::npos);
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONINFORMATION);
    // The automatic save runs after start-up with the stored interval (5 minutes).
    EXPECT_TRUE(frame->IsAutoSaveRunning());
    EXPECT_EQ(frame->AutoSaveInterval(), 5 * 60000);
}

TEST_F(MainFrameTest, RouteOrderAndDisabledCommands)
{
    ASSERT_TRUE(started);
    CTestDoc* doc = Open("a.txt");
    ASSERT_NE(doc, nullptr);
    CTestView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QApplication::processEvents();

    struct Step {
        UINT id;
        bool barFocused;
        bool carriedOut;
        const char* by;
    } steps[] = {
        {ID_TEST_BOTH, false, true, "view"}, // the view before its document
        {ID_TEST_DOCUMENT, false, true, "document only"},
        {ID_TEST_DISABLED, false, false, ""}, // disabled by the view: the document's
                                              // handler never runs
        {ID_TEST_BOTH, true, true, "bar"},    // the focused bar window first of all
    };
    auto* barTarget = new CBarTarget;
    frame->GetNavigatorBar()->AddTab(barTarget, "Test", 0);
    frame->GetNavigatorBar()->GetTabWnd()->setCurrentWidget(barTarget);
    frame->GetNavigatorBar()->show();
    for (const Step& s : steps) {
        TestCommandLog().clear();
        if (s.barFocused)
            barTarget->setFocus();
        else
            view->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(Enabled(s.id), s.carriedOut) << s.id;
        EXPECT_EQ(ExecuteCommand(*frame, s.id), s.carriedOut) << s.id;
        const std::vector<std::string> expected =
            s.carriedOut ? std::vector<std::string>{s.by} : std::vector<std::string>{};
        EXPECT_EQ(TestCommandLog(), expected) << s.id;
    }
}

TEST_F(MainFrameTest, UpdateUiFollowsBarsAndWindows)
{
    ASSERT_TRUE(started);
    // Next and Previous Window want a document window; Close All a source document.
    EXPECT_FALSE(Enabled(ID_WINDOW_NEXT));
    EXPECT_FALSE(Enabled(ID_WINDOW_PREVIOUS));
    EXPECT_FALSE(Enabled(ID_WINDOW_CLOSE_ALL));
    ASSERT_NE(Open("a.txt"), nullptr);
    EXPECT_TRUE(Enabled(ID_WINDOW_NEXT));
    EXPECT_TRUE(Enabled(ID_WINDOW_CLOSE_ALL));

    // A bar toggle is checked while its bar shows and flips it.
    for (UINT id :
         {ID_VIEW_OUTPUT_BAR, ID_VIEW_NAVIGATOR_BAR, ID_VIEW_STATUS_BAR, ID_VIEW_BUILD_BAR}) {
        QWidget* bar = frame->GetBarByCommand(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(Checked(id), 1) << id;
        EXPECT_TRUE(ExecuteCommand(*frame, id));
        EXPECT_TRUE(bar->isHidden()) << id;
        EXPECT_EQ(Checked(id), 0) << id;
        EXPECT_TRUE(ExecuteCommand(*frame, id));
        EXPECT_FALSE(bar->isHidden()) << id;
    }
    // A user tool bar that does not exist: unchecked and disabled.
    EXPECT_EQ(Checked(ID_VIEW_USER_TOOLBAR_FIRST), 0);
    EXPECT_FALSE(Enabled(ID_VIEW_USER_TOOLBAR_FIRST));

    // The output tab commands.
    EXPECT_TRUE(ExecuteCommand(*frame, ID_VIEW_OUTPUT_FIND2));
    EXPECT_EQ(frame->GetOutputBar()->GetTabWnd()->currentIndex(), 2);
    EXPECT_TRUE(ExecuteCommand(*frame, ID_VIEW_OUTPUT_BUILD));
    EXPECT_EQ(frame->GetOutputBar()->GetTabWnd()->currentIndex(), 0);

    // Document tabs flip the MDI area's mode and the stored workspace value.
    const bool before = frame->IsMDITabs();
    EXPECT_TRUE(ExecuteCommand(*frame, ID_VIEW_DOCUMENT_TABS));
    EXPECT_EQ(frame->IsMDITabs(), !before);
    EXPECT_EQ(app->m_bMDITabs, !before);
    EXPECT_EQ(Checked(ID_VIEW_DOCUMENT_TABS), before ? 0 : 1);
}

TEST_F(MainFrameTest, DocumentTabStyleAndCaptionValuesComeFromTheWorkspaceState)
{
    ASSERT_TRUE(started);
    app->WriteProfileInt("User Interface", "MDITabs", 1);
    app->WriteProfileInt("User Interface", "MDITabIcons", 0);
    app->WriteProfileInt("User Interface", "MDITabLocation", CApp::MDI_TABS_AT_BOTTOM);
    // A gradient without caption text counts as none.
    app->WriteProfileInt("User Interface", "ControlBarCaption", 0);
    app->WriteProfileInt("User Interface", "GradientCaption", 1);
    frame->LoadWorkspaceState();
    ASSERT_TRUE(frame->IsMDITabs());
    EXPECT_EQ(frame->GetMDIClient()->tabPosition(), QTabWidget::South);
    auto* tabs = frame->GetMDIClient()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->iconSize().isEmpty());
    EXPECT_EQ(app->m_nGradientCaption, 0);

    app->WriteProfileInt("User Interface", "MDITabIcons", 1);
    app->WriteProfileInt("User Interface", "MDITabLocation", 0);
    app->WriteProfileInt("User Interface", "ControlBarCaption", 1);
    frame->LoadWorkspaceState();
    EXPECT_EQ(frame->GetMDIClient()->tabPosition(), QTabWidget::North);
    EXPECT_FALSE(tabs->iconSize().isEmpty());
    EXPECT_EQ(app->m_nControlBarCaption, 1);
    EXPECT_EQ(app->m_nGradientCaption, 1);

    // Saved back as they stand.
    app->m_nControlBarCaption = 0;
    app->SaveCustomState();
    EXPECT_EQ(app->GetProfileInt("User Interface", "ControlBarCaption", -1), 0);
    EXPECT_EQ(app->GetProfileInt("User Interface", "MDITabIcons", -1), 1);
}

TEST_F(MainFrameTest, AutoSaveSavesChangedNamedDocumentsAndWaitsForModalDialogs)
{
    ASSERT_TRUE(started);
    CTestDoc* changed = Open("changed.txt");
    CTestDoc* unchanged = Open("unchanged.txt");
    ASSERT_TRUE(changed && unchanged);
    auto* untitled = dynamic_cast<CTestDoc*>(app->m_pTextTemplate->OpenDocumentFile({}));
    ASSERT_NE(untitled, nullptr);
    changed->m_text = "edited\n";
    changed->SetModifiedFlag(true);
    untitled->SetModifiedFlag(true);

    // Switched off, the timer stops; switched on again, it runs.
    theOptions.m_SaveAutomatic = 0;
    CSettingsNotifier::Announce(CSettingsNotifier::Change::Options);
    EXPECT_FALSE(frame->IsAutoSaveRunning());
    theOptions.m_SaveAutomatic = 1;
    theOptions.m_SaveInterval = 0;
    CSettingsNotifier::Announce(CSettingsNotifier::Change::Options);
    ASSERT_TRUE(frame->IsAutoSaveRunning());
    EXPECT_EQ(frame->AutoSaveInterval(), 60000);

    frame->SetAutoSavePeriodForTest(30);
    ASSERT_TRUE(WaitFor([&] { return changed->m_saves == 1; }));
    EXPECT_EQ(testsupport::ReadWholeFile(folder.File("changed.txt")), "edited\n");
    EXPECT_FALSE(changed->IsModified());
    QThread::msleep(100);
    QApplication::processEvents();
    EXPECT_EQ(changed->m_saves, 1) << "an unchanged document is not saved again";
    EXPECT_EQ(unchanged->m_saves, 0);
    EXPECT_EQ(untitled->m_saves, 0);
    EXPECT_TRUE(prompts.Prompts().size() <= 1) << "no save dialog for the untitled document";

    // While a modal dialog is open nothing is saved; afterwards the next round saves.
    changed->SetModifiedFlag(true);
    QDialog dialog(frame);
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(changed->m_saves, 1);
    dialog.close();
    EXPECT_TRUE(WaitFor([&] { return changed->m_saves == 2; }));
}

TEST_F(MainFrameTest, ActivationLooksForOutsideChanges)
{
    ASSERT_TRUE(started);
    CTestDoc* doc = Open("watched.txt", "before\n");
    ASSERT_NE(doc, nullptr);
    const int checks = doc->m_checks;
    prompts.Clear();

    // Unchanged: nothing is asked.
    frame->CheckFilesChanged();
    EXPECT_EQ(doc->m_checks, checks + 1);
    EXPECT_TRUE(prompts.MessageBoxes().empty());

    // Changed outside (same size, another modification time): the reload is offered once.
    QThread::msleep(20);
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("watched.txt"), "after!\n"));
    prompts.AnswerMessageBox(IDYES);
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return doc->m_text == "after!\n"; }));
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);

    // Under a modal dialog (its own question, say) no second round starts.
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("watched.txt"), "again, longer\n"));
    QDialog dialog(frame);
    dialog.setModal(true);
    dialog.show();
    const int before = doc->m_checks;
    frame->CheckFilesChanged();
    EXPECT_EQ(doc->m_checks, before);
}

TEST_F(MainFrameTest, OpenAtLineReusesTheDocumentOfTheSameStateAndCase)
{
    ASSERT_TRUE(started);
    CTestDoc* doc = Open("Main.c", "one\ntwo\nthree\n");
    ASSERT_NE(doc, nullptr);
    struct Case {
        std::string name;
        bool readOnly;
        int line;
        bool mark;
        bool same;
        int caretLine;
    } cases[] = {
        {"Main.c", false, 3, false, true, 2},
        {"./Main.c", false, 0, false, true, 0},
        {"Main.c", false, -1, true, true, 0}, // no line: the caret stays
        {"Main.c", true, 2, true, false, 1},  // read-only: a second document
    };
    for (const Case& c : cases) {
        QDir::setCurrent(QString::fromStdString(folder.Path()));
        auto* opened =
            dynamic_cast<CTestDoc*>(app->OpenDocumentAtLine(c.name, c.readOnly, c.line, c.mark));
        ASSERT_NE(opened, nullptr) << c.name;
        EXPECT_EQ(opened == doc, c.same) << c.name;
        EXPECT_EQ(opened->IsReadOnly(), c.readOnly);
        EXPECT_EQ(ViewOf(opened)->m_line, c.caretLine) << c.name << " " << c.line;
        if (c.mark) {
            EXPECT_EQ(opened->m_markedLine, c.line);
        }
    }
    // Another case is another file here.
    testsupport::WriteWholeFile(folder.File("main.c"), "other\n");
    CDocument* lower = app->OpenDocumentAtLine(folder.File("main.c"), false, -1, false);
    EXPECT_NE(lower, doc);
    // A file that is not there opens nothing.
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("gone.c"), false, 1, false), nullptr);
}

TEST_F(MainFrameTest, DdeGotoCommand)
{
    ASSERT_TRUE(started);
    testsupport::WriteWholeFile(folder.File("g.c"), "1\n2\n3\n4\n");
    const std::string file = folder.File("g.c");
    struct Case {
        std::string command;
        bool handled;
        int caretLine;
    } cases[] = {
        {"[goto(\"" + file + "\",\"3\")]", true, 2},
        {"[goto(\"" + file + "\",\"x\")]", true, 0},  // no number: the first line
        {"[goto(\"" + file + "\",\"\")]", false, -1}, // nothing between the quotes
        {"[GOTO(\"" + file + "\",\"2\")]", false, -1},
        {"[goto(\"\",\"2\")]", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app->OnDDECommand(c.command), c.handled) << c.command;
        if (c.handled) {
            CDocument* doc = app->m_pTextTemplate->FindOpenDocument(file);
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(ViewOf(doc)->m_line, c.caretLine) << c.command;
        }
    }
}

TEST_F(MainFrameTest, SwitchingWalksRealDocumentWindowsByLastUse)
{
    ASSERT_TRUE(started);
    CTestDoc* c = Open("c.txt");
    CTestDoc* b = Open("b.txt");
    CTestDoc* a = Open("a.txt");
    ASSERT_TRUE(a && b && c);
    CMDIFrameManager* manager = app->GetFrameManager();
    ASSERT_NE(manager, nullptr);
    auto names = [&] {
        std::string order;
        for (QMdiSubWindow* w : manager->GetOrder())
            for (CDocument* d : {static_cast<CDocument*>(a), static_cast<CDocument*>(b),
                                 static_cast<CDocument*>(c)})
                if (ViewOf(d)->GetParentFrame() == w)
                    order += d == a ? "A" : d == b ? "B" : "C";
        return order;
    };
    ASSERT_EQ(names(), "ABC");
    QWidget* target = ViewOf(a);
    auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent event(type, key, mods);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(names(), "CAB");
    EXPECT_EQ(frame->MDIGetActive(), ViewOf(c)->GetParentFrame());
}

namespace
{

// What the main frame's first Show and first paint find: where the window is, whether its tool
// bars were made yet, whether later starts can hand their commands over already, and which bars
// the paint draws.
class CFirstLookRecorder : public QObject
{
  public:
    struct Look {
        bool seen = false;
        QRect geometry;
        bool toolBarsMade = false;
        bool otherBarsMade = false;
        int toolBarRowWidth = 0;
        bool serving = false;
        bool standardBarShown = false;
        bool findBarShown = false;
        bool outputBarShown = false;
        bool statusBarShown = false;
    };

    CFirstLookRecorder() { qApp->installEventFilter(this); }
    ~CFirstLookRecorder() override { qApp->removeEventFilter(this); }

    Look shown;
    Look painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* frame = qobject_cast<CMainFrame*>(watched);
        if (frame != nullptr && event->type() == QEvent::Show && !shown.seen)
            Take(*frame, shown);
        if (frame != nullptr && event->type() == QEvent::Paint && !painted.seen)
            Take(*frame, painted);
        return false;
    }

  private:
    static bool Drawn(const QWidget* bar)
    {
        return bar != nullptr && bar->isVisible() && !bar->geometry().isEmpty();
    }
    static void Take(CMainFrame& frame, Look& look)
    {
        look.seen = true;
        look.geometry = frame.geometry();
        look.toolBarsMade = !frame.findChildren<QToolBar*>().isEmpty();
        look.otherBarsMade = frame.GetOutputBar() != nullptr || frame.GetNavigatorBar() != nullptr;
        look.toolBarRowWidth = frame.ToolBarRowWidth();
        // The single-instance service's socket ("OSW" is the application's service name).
        struct stat socket = {};
        const std::string path = dde::ServiceSocketPath(dde::ServiceFolder(), "OSW");
        look.serving = lstat(path.c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
        look.standardBarShown = Drawn(frame.GetToolBar(IDR_MAINFRAME));
        look.findBarShown = Drawn(frame.GetToolBar(IDR_TOOLBAR_FIND));
        look.outputBarShown = Drawn(frame.GetOutputBar());
        look.statusBarShown = Drawn(frame.statusBar());
    }
};

} // namespace

TEST_F(MainFrameTest, TheWindowShowsAsSoonAsItsPlaceIsKnownAndItsFirstPaintHasAllItsBars)
{
    ASSERT_TRUE(started);
    const QRect space = QGuiApplication::primaryScreen()->availableGeometry();
    frame->setGeometry(space.adjusted(30, 40, -20, -10));
    frame->GetToolBar(IDR_TOOLBAR_FIND)->hide();
    QApplication::processEvents();
    const QRect stored = frame->geometry();
    const std::string section = app->AppKey() + "\\User Interface";
    Stop();

    // Stored where it closed: the window is shown there before a tool bar exists, and its
    // first paint draws it there with the bars as they were.
    {
        CFirstLookRecorder look;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(look.shown.seen && look.painted.seen);
        EXPECT_FALSE(look.shown.toolBarsMade);
        EXPECT_TRUE(look.shown.serving);
        EXPECT_EQ(look.shown.geometry, stored);
        EXPECT_EQ(look.painted.geometry, stored);
        EXPECT_TRUE(look.painted.standardBarShown);
        EXPECT_FALSE(look.painted.findBarShown);
        EXPECT_TRUE(look.painted.outputBarShown);
        EXPECT_TRUE(look.painted.statusBarShown);
    }
    Stop();

    // A place that cannot be read counts as none, as at the first start: the window is placed
    // in the middle of the screen as wide as its tool bars' row at least, so it shows once they
    // are made, before the other bars.
    const char junk[] = "not a window place";
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, section, "Placement",
                                   RegValue::Binary(junk, sizeof junk)));
    ASSERT_TRUE(registry::DeleteValue(RegHive::CurrentUser, section, "BarState"));
    CFirstLookRecorder look;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(look.shown.seen && look.painted.seen);
    EXPECT_TRUE(look.shown.toolBarsMade);
    EXPECT_FALSE(look.shown.otherBarsMade);
    EXPECT_TRUE(look.shown.serving);
    // Measured as the bars are drawn: with their images, not their texts.
    EXPECT_GT(look.shown.toolBarRowWidth, 0);
    EXPECT_EQ(look.shown.toolBarRowWidth, frame->ToolBarRowWidth());
    const QRect place = DefaultWindowRect(space, look.shown.toolBarRowWidth);
    EXPECT_EQ(look.shown.geometry, place);
    // (Moved by the window frame's edges at most.)
    EXPECT_EQ(look.painted.geometry.size(), place.size());
    EXPECT_LE((look.painted.geometry.topLeft() - place.topLeft()).manhattanLength(), 8);
    EXPECT_TRUE(look.painted.standardBarShown);
    EXPECT_TRUE(look.painted.findBarShown);
    EXPECT_TRUE(look.painted.outputBarShown);
    EXPECT_TRUE(look.painted.statusBarShown);

    // That row is what the bars need: as wide, none of them folds its buttons away; a pixel
    // narrower, one does.
    auto folded = [&] {
        for (const QToolBar* bar : frame->findChildren<QToolBar*>()) {
            const auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            if (more != nullptr && more->isVisible())
                return true;
        }
        return false;
    };
    const int row = frame->ToolBarRowWidth();
    frame->resize(row, frame->height());
    QApplication::processEvents();
    ASSERT_EQ(frame->width(), row);
    EXPECT_FALSE(folded());
    frame->resize(row - 1, frame->height());
    QApplication::processEvents();
    ASSERT_EQ(frame->width(), row - 1);
    EXPECT_TRUE(folded());
}

TEST_F(MainFrameTest, Screenshot)
{
    ASSERT_TRUE(started);
    Open("main.c");
    frame->resize(900, 600);
    frame->GetOutputBar()->GetBuildView()->AddLine(
        "--------------------Configuration: Ostrakine Debug--------------------");
    frame->GetOutputBar()->GetBuildView()->FlushPending();
    QApplication::processEvents();
    QDir().mkpath(OSTRAKINE_SCREENSHOT_DIR);
    EXPECT_TRUE(frame->grab().save(OSTRAKINE_SCREENSHOT_DIR "/shell_mainframe.png"));
}
