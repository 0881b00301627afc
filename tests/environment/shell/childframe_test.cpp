// Source document windows in the real application, offscreen: split panes of one document, the
// session sections written when a project closes and read when it opens again (with a file gone,
// carets, splits, and the mends of counts and positions), opening at a line, File Open and the
// recent-file list, names holding a backslash from every source, Print Setup, and the
// outside-change check when the main window becomes active.
#include "app.h"
#include "childframe.h"
#include "doctemplate.h"
#include "inifile.h"
#include "mainframe.h"
#include "mdiframemanager.h"
#include "options.h"
#include "outputdoc.h"
#include "outputinfo.h"
#include "projectcommands.h"
#include "recentfilelist.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "splitbox.h"
#include "testsupport.h"
#include "textdoc.h"
#include "textedit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// The shell's command ids (its header and the editor's define some of the same names).
constexpr UINT CMD_FILE_OPEN = 57601;
constexpr UINT CMD_FILE_MRU_TEXT1 = 37960;
constexpr UINT CMD_FILE_PRINT_SETUP = 57606;
constexpr UINT CMD_WINDOW_NEW = 57648;
constexpr UINT CMD_WINDOW_SPLIT = 57653;
constexpr UINT CMD_NEXT_PANE = 57680;
constexpr UINT CMD_PREV_PANE = 57681;

std::string Numbered(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class ChildFrameTest : public ::testing::Test, protected RunningOsw
{
  protected:
    ChildFrameTest() : RunningOsw(SourceDocuments())
    {
        started = Start();
        if (frame)
            frame->resize(1000, 800);
        prompts.Clear();
    }

    CTextDoc* Open(const std::string& name, int line = -1)
    {
        return dynamic_cast<CTextDoc*>(
            app->OpenDocumentAtLine(folder.File(name), false, line, false));
    }
    static CChildFrame* FrameOf(CDocument* doc)
    {
        const auto frames = doc->GetFrames();
        return frames.empty() ? nullptr : dynamic_cast<CChildFrame*>(frames.front());
    }
    static CTextEdit* Pane(CChildFrame* frame, size_t row)
    {
        const auto views = frame->GetViews();
        return row < views.size() ? dynamic_cast<CTextEdit*>(views[row]) : nullptr;
    }
    std::vector<CChildFrame*> Frames() const
    {
        std::vector<CChildFrame*> frames;
        for (QMdiSubWindow* w : frame->GetMDIClient()->subWindowList(QMdiArea::StackingOrder))
            if (auto* child = dynamic_cast<CChildFrame*>(w); child && !child->IsDestroying())
                frames.push_back(child);
        return frames;
    }
    void Settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::string WriteProject(const std::string& name)
    {
        const std::string path = folder.File(name);
        testsupport::WriteWholeFile(path, "[FormatInfo]\r\nType=OstrakineProjectInformation\r\n"
                                          "Version=1\r\n\r\n[ProjectInfo]\r\nItemCount=0\r\n");
        return path;
    }
    // One frame section restored on its own through the application.
    bool Restore(const std::string& body)
    {
        const std::string path = folder.File("one.oss");
        testsupport::WriteWholeFile(path, body);
        CIniFile ini(path);
        EXPECT_TRUE(ini.Load());
        return app->RestoreSessionFrame(ini, "Frame0") == CApp::FrameRestore::Restored;
    }

    // The normal rectangle the frame writes to its session section.
    QRect StoredNormal(CChildFrame* child)
    {
        CIniFile ini(folder.File("stored.oss"));
        if (!child->SerializeSession(ini, "Frame0", true))
            return {};
        auto value = [&](const char* key) { return ini.GetInt("Frame0", key, -1); };
        return QRect(QPoint(value("NormalPos.left"), value("NormalPos.top")),
                     QPoint(value("NormalPos.right") - 1, value("NormalPos.bottom") - 1));
    }

    bool started = false;
};

} // namespace

TEST_F(ChildFrameTest, SplitPanesShowOneDocumentAndJoinAgain)
{
    ASSERT_TRUE(started);
    testsupport::WriteWholeFile(folder.File("split.c"), Numbered(200));
    CTextDoc* doc = Open("split.c", 120);
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = FrameOf(doc);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetRowCount(), 1);

    ExecuteCommand(*child, CMD_WINDOW_SPLIT);
    ASSERT_EQ(child->GetRowCount(), 2);
    CTextEdit* upper = Pane(child, 0);
    CTextEdit* lower = Pane(child, 1);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(lower->GetDocument(), doc);
    EXPECT_EQ(upper->GetBuffer(), lower->GetBuffer());
    // The new pane starts where the first one stands; a third pane is refused.
    EXPECT_EQ(lower->GetTopLine(), upper->GetTopLine());
    EXPECT_FALSE(child->SplitRow());
    CCmdUI split(CMD_WINDOW_SPLIT, CCmdUI::Kind::MenuItem);
    UpdateCommandState(*child, split);
    EXPECT_TRUE(split.m_bEnabled);
    EXPECT_EQ(split.m_nCheck, 1);

    // Typing in the lower pane shows in the upper one at once, and marks the document.
    lower->setFocus();
    child->SetActiveView(lower);
    lower->GoToLine(0);
    QTest::keyClicks(lower, "xy");
    EXPECT_EQ(upper->GetBuffer()->GetLineLength(0), 8);
    EXPECT_TRUE(doc->IsModified());

    // Split again joins the panes, keeping the one in use and the document.
    ExecuteCommand(*child, CMD_WINDOW_SPLIT);
    Settle();
    ASSERT_EQ(child->GetRowCount(), 1);
    EXPECT_EQ(Pane(child, 0), lower);
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(child->GetActiveView(), lower);

    // New Window: a second frame of the same document, titled ":1" and ":2".
    ExecuteCommand(*child, CMD_WINDOW_NEW);
    EXPECT_EQ(doc->GetFrames().size(), 2u);
    EXPECT_TRUE(child->windowTitle().endsWith(":1")) << child->windowTitle().toStdString();
}

TEST_F(ChildFrameTest, DraggingTheSplitBoxSplitsWhereItIsLetGo)
{
    ASSERT_TRUE(started);
    frame->show();
    testsupport::WriteWholeFile(folder.File("drag.c"), Numbered(200));
    CTextDoc* doc = Open("drag.c");
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = FrameOf(doc);
    child->showNormal();
    child->setGeometry(0, 0, 600, 500);
    QApplication::processEvents();
    CSplitBox* box = Pane(child, 0)->findChild<CSplitBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(SaveScreenshot(*child, "osw_source_window_split_box"));
    const int boxTop = box->mapTo(child->GetSplitter(), QPoint(0, 0)).y();

    // Let go right at the top: no room for a pane, nothing happens.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(3, 4 - boxTop));
    EXPECT_EQ(child->GetRowCount(), 1);

    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(box, QPoint(3, 100));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(3, 180 - boxTop));
    QApplication::processEvents();
    ASSERT_EQ(child->GetRowCount(), 2);
    EXPECT_NEAR(Pane(child, 0)->height(), 180, 2);
    // Split, the box goes; joined again, the remaining pane has it back.
    EXPECT_TRUE(box->isHidden());
    ASSERT_TRUE(child->DeleteRow(1));
    Settle();
    EXPECT_FALSE(box->isHidden());
}

TEST_F(ChildFrameTest, SessionRestoresFramesSplitsAndCaretsWithoutTheGoneFile)
{
    ASSERT_TRUE(started);
    const std::string project = WriteProject("demo.osp");
    ASSERT_TRUE(app->OpenProject(project));
    testsupport::WriteWholeFile(folder.File("a.c"), Numbered(300));
    testsupport::WriteWholeFile(folder.File("b.c"), Numbered(10));
    testsupport::WriteWholeFile(folder.File("c.c"), Numbered(50));
    CTextDoc* a = Open("a.c");
    CTextDoc* b = Open("b.c");
    CTextDoc* c = Open("c.c");
    ASSERT_TRUE(a && b && c);
    CChildFrame* frameA = FrameOf(a);
    ASSERT_TRUE(frameA->SplitRow(150));
    Pane(frameA, 0)->GoToLine(20);
    Pane(frameA, 1)->GoToLine(250);
    Pane(frameA, 1)->SetCursorPos({3, 250});
    Pane(FrameOf(c), 0)->SetCursorPos({5, 40});
    frame->MDIActivate(FrameOf(c));

    // Closing the project writes the session and closes the windows.
    ExecuteCommand(*frame, ID_PROJECT_CLOSE);
    Settle();
    EXPECT_TRUE(Frames().empty());
    const std::string session = testsupport::ReadWholeFile(folder.File("demo.oss")).value_or("");
    EXPECT_NE(session.find("FrameCount=3"), std::string::npos) << session;
    // The split window's sections: two rows, one column, a section per row and per view.
    for (const char* text : {"Rows=2", "Columns=1", "Document=", "cyCur=", "cxMin=10",
                             "Cursor.row=250", "Cursor.column=3", "TopSubLine="})
        EXPECT_NE(session.find(text), std::string::npos) << text << "\n" << session;
    const size_t rows = session.find("Rows=");
    const size_t showCmd = session.find("ShowCmd=");
    const size_t document = session.find("Document=");
    EXPECT_TRUE(rows < showCmd && showCmd < document) << "keys in the order of the table";

    std::remove(folder.File("b.c").c_str());
    ASSERT_TRUE(app->OpenProject(project));
    Settle();
    const std::vector<CChildFrame*> restored = Frames();
    ASSERT_EQ(restored.size(), 2u) << "the frame of the missing file is left out";
    // Bottom to top as written: a.c below, c.c (active when the project closed) on top.
    CChildFrame* againA = restored[0];
    CChildFrame* againC = restored[1];
    ASSERT_EQ(againA->GetActiveDocument()->GetPathName(), folder.File("a.c"));
    ASSERT_EQ(againC->GetActiveDocument()->GetPathName(), folder.File("c.c"));
    ASSERT_EQ(againA->GetRowCount(), 2);
    EXPECT_EQ(Pane(againA, 0)->GetCursorPos().y, 20);
    EXPECT_EQ(Pane(againA, 1)->GetCursorPos().y, 250);
    EXPECT_EQ(Pane(againA, 1)->GetCursorPos().x, 3);
    EXPECT_EQ(Pane(againA, 0)->GetBuffer(), Pane(againA, 1)->GetBuffer());
    EXPECT_EQ(againC->GetRowCount(), 1);
    EXPECT_EQ(Pane(againC, 0)->GetCursorPos().x, 5);
    EXPECT_EQ(Pane(againC, 0)->GetCursorPos().y, 40);
    EXPECT_EQ(app->m_pTextTemplate->GetDocuments().size(), 2u) << "b.c stays closed";
}

namespace
{

// One frame of a session file: its document (a name in the test's folder) and show state.
struct SessionFrameSpec {
    const char* document;
    int showCmd;
};

// The session files of one project "restore.osp": frames written bottom first.
std::string SessionText(const testsupport::TempFolder& folder,
                        const std::vector<SessionFrameSpec>& frames)
{
    std::string text = "[FormatInfo]\r\nType=OstrakineSessionInformation\r\nVersion=1\r\n\r\n"
                       "[SessionInfo]\r\nActiveTab=1\r\nFrameCount=" +
                       std::to_string(frames.size()) + "\r\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const int offset = 20 * static_cast<int>(i % 10);
        text += "\r\n[Frame" + std::to_string(i) +
                "]\r\nColumns=1\r\nRows=" + std::to_string(1 + i % 2) +
                "\r\nShowCmd=" + std::to_string(frames[i].showCmd) +
                "\r\nNormalPos.left=" + std::to_string(offset) +
                "\r\nNormalPos.top=" + std::to_string(offset) +
                "\r\nNormalPos.right=" + std::to_string(offset + 400) +
                "\r\nNormalPos.bottom=" + std::to_string(offset + 300) +
                "\r\nDocument=" + folder.File(frames[i].document) + "\r\n\r\n[Frame" +
                std::to_string(i) + "_Row0]\r\ncyCur=100\r\ncyMin=10\r\n";
    }
    return text;
}

std::string Titles(const std::vector<QWidget*>& windows)
{
    std::string titles;
    for (QWidget* window : windows)
        titles += (titles.empty() ? "" : " ") + window->windowTitle().toStdString();
    return titles;
}

} // namespace

// A restored session leaves the windows as restoring them one by one, each activated in turn,
// leaves them: the top one active with the focus in its first pane, the order of use (window
// walk, next window, the frame's list) the reverse of the order written, the stacking order that
// order, and a maximized window hands its state on to the active one as it would have.
TEST_F(ChildFrameTest, RestoredSessionKeepsActiveWindowOrdersMaximizedStateAndFocus)
{
    ASSERT_TRUE(started);
    for (const char* name : {"a.c", "b.c", "c.c", "d.c", "x.c"})
        testsupport::WriteWholeFile(folder.File(name), Numbered(200));
    struct Case {
        const char* what;
        std::vector<SessionFrameSpec> frames;
        bool tabs;
        bool openBefore; // x.c has a window before the project opens
        const char* active;
        const char* used;     // most recently used first
        const char* stacking; // bottom first
        const char* maximized;
        const char* minimized;
    };
    const std::vector<Case> cases = {
        {"three normal windows",
         {{"a.c", 1}, {"b.c", 1}, {"c.c", 1}},
         false,
         false,
         "c.c",
         "c.c b.c a.c",
         "a.c b.c c.c",
         "",
         ""},
        {"the middle one maximized",
         {{"a.c", 1}, {"b.c", 3}, {"c.c", 1}},
         false,
         false,
         "c.c",
         "c.c b.c a.c",
         "a.c b.c c.c",
         "c.c",
         ""},
        {"the top one maximized",
         {{"a.c", 1}, {"b.c", 1}, {"c.c", 3}},
         false,
         false,
         "c.c",
         "c.c b.c a.c",
         "a.c b.c c.c",
         "c.c",
         ""},
        {"one minimized",
         {{"a.c", 1}, {"b.c", 2}, {"c.c", 1}},
         false,
         false,
         "c.c",
         "c.c b.c a.c",
         "b.c a.c c.c",
         "",
         "b.c"},
        {"a document twice and one gone",
         {{"a.c", 1}, {"gone.c", 1}, {"b.c", 1}, {"a.c", 1}},
         false,
         false,
         "a.c:2",
         "a.c:2 b.c a.c:1",
         "a.c:1 b.c a.c:2",
         "",
         ""},
        {"a window open before",
         {{"a.c", 1}, {"b.c", 1}, {"c.c", 1}},
         false,
         true,
         "c.c",
         "c.c b.c a.c x.c",
         "x.c a.c b.c c.c",
         "",
         ""},
        {"document tabs",
         {{"a.c", 1}, {"b.c", 1}, {"c.c", 1}, {"d.c", 1}},
         true,
         false,
         "d.c",
         "d.c c.c b.c a.c",
         "a.c b.c c.c d.c",
         "d.c",
         ""},
    };
    const std::string project = WriteProject("restore.osp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->SetMDITabs(c.tabs);
        if (c.openBefore) {
            ASSERT_NE(Open("x.c"), nullptr);
        }
        testsupport::WriteWholeFile(folder.File("restore.oss"), SessionText(folder, c.frames));
        ASSERT_TRUE(app->OpenProject(project));
        Settle();

        CMDIChildWnd* active = frame->MDIGetActive();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->windowTitle().toStdString(), c.active);
        EXPECT_EQ(frame->GetMDIClient()->activeSubWindow(), active);
        std::vector<QWidget*> used;
        for (CMDIChildWnd* window : frame->GetChildFrames())
            used.push_back(window);
        EXPECT_EQ(Titles(used), c.used) << "the frame's order of use";
        used.clear();
        for (QMdiSubWindow* window : app->GetFrameManager()->GetOrder())
            used.push_back(window);
        EXPECT_EQ(Titles(used), c.used) << "the window walk's order";
        used.clear();
        for (QMdiSubWindow* window :
             frame->GetMDIClient()->subWindowList(QMdiArea::ActivationHistoryOrder))
            used.push_back(window);
        std::reverse(used.begin(), used.end());
        EXPECT_EQ(Titles(used), c.used) << "the next-window order";
        std::vector<QWidget*> stacking;
        std::vector<QWidget*> maximized;
        std::vector<QWidget*> minimized;
        for (CChildFrame* window : Frames()) {
            stacking.push_back(window);
            if (window->isMaximized())
                maximized.push_back(window);
            if (window->isMinimized())
                minimized.push_back(window);
        }
        EXPECT_EQ(Titles(stacking), c.stacking);
        EXPECT_EQ(Titles(maximized), c.maximized);
        EXPECT_EQ(Titles(minimized), c.minimized);
        ASSERT_NE(active->GetActiveView(), nullptr);
        EXPECT_EQ(active->GetActiveView(), active->GetViews().front());
        EXPECT_EQ(frame->GetActiveView(), active->GetActiveView());
        EXPECT_EQ(QApplication::focusWidget(), active->GetActiveView()->GetWidget());

        ExecuteCommand(*frame, ID_PROJECT_CLOSE);
        app->CloseAllDocuments();
        Settle();
        ASSERT_TRUE(Frames().empty());
    }
}

// Restoring a session activates one window, not each one it restores: the work of an activation
// (menus, titles, the window list) is done once however many windows there are.
TEST_F(ChildFrameTest, RestoringASessionActivatesOneWindowWhateverTheirNumber)
{
    ASSERT_TRUE(started);
    std::vector<SessionFrameSpec> frames;
    const char* names[] = {"a.c", "b.c", "c.c", "d.c"};
    for (const char* name : names)
        testsupport::WriteWholeFile(folder.File(name), Numbered(20));
    const std::string project = WriteProject("many.osp");
    int activations = 0;
    QObject::connect(frame->GetMDIClient(), &QMdiArea::subWindowActivated, frame,
                     [&activations](QMdiSubWindow* window) {
                         if (window != nullptr)
                             ++activations;
                     });
    std::vector<int> counted;
    for (int count : {4, 40}) {
        frames.clear();
        for (int i = 0; i < count; ++i)
            frames.push_back({names[i % 4], 1});
        testsupport::WriteWholeFile(folder.File("many.oss"), SessionText(folder, frames));
        activations = 0;
        ASSERT_TRUE(app->OpenProject(project));
        Settle();
        EXPECT_EQ(static_cast<int>(Frames().size()), count);
        counted.push_back(activations);
        ExecuteCommand(*frame, ID_PROJECT_CLOSE);
        Settle();
    }
    EXPECT_EQ(counted[0], counted[1]) << "activations for 4 and for 40 windows";
    EXPECT_LE(counted[1], 1);
}

TEST_F(ChildFrameTest, SessionSectionsAreReadWithTheirMends)
{
    ASSERT_TRUE(started);
    frame->show();
    QApplication::processEvents();
    testsupport::WriteWholeFile(folder.File("m.c"), Numbered(30));
    const std::string head = "[Frame0]\r\nDocument=" + folder.File("m.c") + "\r\n";
    struct Case {
        const char* name;
        std::string keys;
        bool restored;
        int rows;
    } cases[] = {
        {"no counts", "", true, 1},
        {"rows 0", "Rows=0\r\nColumns=0\r\n", true, 1},
        {"rows -3", "Rows=-3\r\n", true, 1},
        {"rows 5, columns 2", "Rows=5\r\nColumns=2\r\n", true, 2},
        {"caret beyond the text keeps its pane",
         "Rows=2\r\n[Frame0_View1,0]\r\nCursor.row=999999\r\nCursor.column=4\r\n", true, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Restore(head + c.keys), c.restored) << c.name;
        const std::vector<CChildFrame*> frames = Frames();
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0]->GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(frames[0]->GetSplitter()->count(), c.rows) << c.name;
        for (CView* view : frames[0]->GetViews())
            EXPECT_EQ(dynamic_cast<CTextEdit*>(view)->GetCursorPos().y, 0) << c.name;
        app->CloseAllDocuments();
        Settle();
    }

    // No document, or one that is gone: nothing is made, nothing stays open.
    EXPECT_FALSE(Restore("[Frame0]\r\nRows=1\r\n"));
    EXPECT_FALSE(Restore("[Frame0]\r\nDocument=" + folder.File("gone.c") + "\r\n"));
    Settle();
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(app->m_pTextTemplate->GetDocuments().empty());

    // A position of a larger screen is pulled into the document area; one inside stays.
    const QSize area = frame->GetMDIClient()->viewport()->size();
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=4000\r\nNormalPos.top=3000\r\n"
                               "NormalPos.right=4400\r\nNormalPos.bottom=3300\r\n"));
    QRect placed = Frames().front()->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(placed))
        << placed.x() << "," << placed.y() << " in " << area.width() << "x" << area.height();
    EXPECT_EQ(placed.size(), QSize(400, 300));
    // Left where the fit put it, the window keeps the session's rectangle for the next time;
    // moved by the user, it has its new one.
    EXPECT_EQ(StoredNormal(Frames().front()), QRect(4000, 3000, 400, 300));
    Frames().front()->move(placed.topLeft() - QPoint(1, 1));
    EXPECT_EQ(StoredNormal(Frames().front()),
              QRect(placed.topLeft() - QPoint(1, 1), placed.size()));
    app->CloseAllDocuments();
    Settle();
    // A window larger than the area is shrunk into it, and keeps its size in the session.
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=10\r\nNormalPos.top=20\r\n"
                               "NormalPos.right=3010\r\nNormalPos.bottom=2020\r\n"));
    EXPECT_EQ(Frames().front()->geometry().size(), area);
    EXPECT_EQ(StoredNormal(Frames().front()), QRect(10, 20, 3000, 2000));
    app->CloseAllDocuments();
    Settle();
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=-900\r\nNormalPos.top=20\r\n"
                               "NormalPos.right=-500\r\nNormalPos.bottom=220\r\n"));
    placed = Frames().front()->geometry();
    EXPECT_EQ(placed.topLeft(), QPoint(0, 20));
    app->CloseAllDocuments();
    Settle();
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=30\r\nNormalPos.top=40\r\n"
                               "NormalPos.right=330\r\nNormalPos.bottom=240\r\n"));
    EXPECT_EQ(Frames().front()->geometry(), QRect(30, 40, 300, 200));
    app->CloseAllDocuments();
    Settle();
    // The widest edges a file holds: the window takes the whole area.
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=-2147483648\r\n"
                               "NormalPos.top=-2147483648\r\nNormalPos.right=2147483647\r\n"
                               "NormalPos.bottom=2147483647\r\n"));
    EXPECT_EQ(Frames().front()->geometry(), QRect(QPoint(0, 0), area));
    app->CloseAllDocuments();
    Settle();
    // Inverted edges: the window opens where a new one does.
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=2147483647\r\nNormalPos.top=5\r\n"
                               "NormalPos.right=-2147483648\r\nNormalPos.bottom=400\r\n"));
    EXPECT_EQ(Frames().front()->geometry(),
              QRect(0, 0, area.width() * 3 / 4, area.height() * 3 / 4));
    app->CloseAllDocuments();
    Settle();
    // Sides at the ends of the int range: a width no int holds is cut, not wrapped round to an
    // empty rectangle, and the window is fitted to the whole area.
    ASSERT_TRUE(Restore(head + "ShowCmd=1\r\nNormalPos.left=-2147483648\r\nNormalPos.top=10\r\n"
                               "NormalPos.right=2147483647\r\nNormalPos.bottom=110\r\n"));
    placed = Frames().front()->geometry();
    EXPECT_EQ(placed, QRect(0, 10, area.width(), 100));
}

TEST_F(ChildFrameTest, OpenAtLineMarksAndPlacesTheCaret)
{
    ASSERT_TRUE(started);
    testsupport::WriteWholeFile(folder.File("hits.c"), Numbered(500));
    auto* doc =
        dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(folder.File("hits.c"), false, 400, true));
    ASSERT_NE(doc, nullptr);
    CTextEdit* view = Pane(FrameOf(doc), 0);
    EXPECT_EQ(view->GetCursorPos().y, 399);
    EXPECT_EQ(doc->GetBuffer()->FindLineWithFlag(LF_MARKED), 399);
    EXPECT_EQ(app->GetActiveTextEdit(), view);
    // Another hit in the same file: the same document, the mark moves.
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("hits.c"), false, 7, true), doc);
    EXPECT_EQ(view->GetCursorPos().y, 6);
    EXPECT_EQ(doc->GetBuffer()->FindLineWithFlag(LF_MARKED), 6);
    // A line beyond the end puts the caret on the last line and leaves the mark.
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("hits.c"), false, 9999, true), doc);
    EXPECT_EQ(view->GetCursorPos().y, 500); // the empty line after the last line feed
    EXPECT_EQ(doc->GetBuffer()->FindLineWithFlag(LF_MARKED), 6);
    // Read-only: a document of its own that refuses typing.
    auto* locked =
        dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(folder.File("hits.c"), true, 3, false));
    ASSERT_NE(locked, nullptr);
    EXPECT_NE(locked, doc);
    EXPECT_TRUE(locked->IsReadOnly());
    CTextEdit* lockedView = Pane(FrameOf(locked), 0);
    QTest::keyClicks(lockedView, "zz");
    EXPECT_FALSE(locked->IsModified());
    EXPECT_EQ(lockedView->GetCursorPos().y, 2);
}

TEST_F(ChildFrameTest, FileOpenAndRecentFilesOpenSourceDocuments)
{
    ASSERT_TRUE(started);
    testsupport::WriteWholeFile(folder.File("opened.asm"), "  move #1,a\n");
    prompts.AnswerFile(folder.File("opened.asm"));
    ExecuteCommand(*frame, CMD_FILE_OPEN);
    ASSERT_EQ(app->m_pTextTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CTextDoc*>(app->m_pTextTemplate->GetDocuments().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), folder.File("opened.asm"));
    // The dialog offers the source filters; ColdFire assembler files are "*.s".
    bool coldFire = false;
    for (const auto& prompt : prompts.Prompts())
        for (const auto& filter : prompt.request.filters)
            if (filter.label == "ColdFire Assembler Files (.s)") {
                coldFire = true;
                EXPECT_EQ(filter.pattern, "*.s");
            }
    EXPECT_TRUE(coldFire);

    app->CloseAllDocuments();
    Settle();
    ASSERT_TRUE(app->m_pTextTemplate->GetDocuments().empty());
    ASSERT_NE(app->GetRecentFileList(), nullptr);
    EXPECT_EQ((*app->GetRecentFileList())[0], folder.File("opened.asm"));
    ExecuteCommand(*frame, CMD_FILE_MRU_TEXT1);
    ASSERT_EQ(app->m_pTextTemplate->GetDocuments().size(), 1u);
    EXPECT_NE(dynamic_cast<CTextDoc*>(app->m_pTextTemplate->GetDocuments().front()), nullptr);
    EXPECT_NE(FrameOf(app->m_pTextTemplate->GetDocuments().front()), nullptr);
}

TEST_F(ChildFrameTest, ANameHoldingABackslashOpensTheFileOfThatName)
{
    ASSERT_TRUE(started);
    // "w\x.c" is a name of its own here; "v\y.c" names nothing, so it means v/y.c.
    const std::string odd = folder.File("w\\x.c");
    ASSERT_TRUE(testsupport::WriteWholeFile(odd, "odd\nsecond\n"));
    ASSERT_EQ(::mkdir(folder.File("v").c_str(), 0777), 0);
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("v/y.c"), "plain\nsecond\n"));
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("w.c"), "odd\n")); // no hit in "w"
    COutputDoc* output = frame->GetOutputDoc();
    ASSERT_NE(output, nullptr);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path())));

    // Every way a name comes in; each opens the document alone and is closed again.
    struct Way {
        const char* how;
        std::function<void()> open;
    };
    const std::vector<Way> ways = {
        {"open at a line", [&] { app->OpenDocumentAtLine(odd, false, 2, false); }},
        {"relative name", [&] { app->OpenDocumentAtLine("w\\x.c", false, 2, false); }},
        {"DDE goto", [&] { app->OnDDECommand("[goto(\"" + odd + "\",\"2\")]"); }},
        {"find hit",
         [&] {
             ASSERT_TRUE(output->StartSearch(0, "odd", "*.c", folder.Path(), 0));
             ASSERT_EQ(output->GetGrepHits(0).size(), 2u);
             const auto hits = output->GetGrepHits(0);
             const auto hit = std::find_if(hits.begin(), hits.end(),
                                           [&](const auto& h) { return h.file == odd; });
             ASSERT_NE(hit, hits.end());
             output->GotoGrepHit(static_cast<int>(hit - hits.begin()));
         }},
        {"build message",
         [&] {
             output->ClearOutputInfos();
             output->AddOutputInfo({odd, 2, "error", OUTPUT_KIND_ERROR, -1});
             output->GotoOutputInfo(0);
         }},
        {"recent file", [&] { ExecuteCommand(*frame, CMD_FILE_MRU_TEXT1); }},
    };
    for (const Way& way : ways) {
        way.open();
        Settle();
        const auto docs = app->m_pTextTemplate->GetDocuments();
        ASSERT_EQ(docs.size(), 1u) << way.how;
        auto* doc = dynamic_cast<CTextDoc*>(docs.front());
        ASSERT_NE(doc, nullptr) << way.how;
        EXPECT_EQ(doc->GetPathName(), odd) << way.how;
        EXPECT_EQ(doc->GetTitle(), "w\\x.c") << way.how;
        EXPECT_EQ(doc->GetBuffer()->GetLine(0), "odd") << way.how;
        EXPECT_EQ((*app->GetRecentFileList())[0], odd) << way.how;
        // Save As proposes the name in its folder.
        prompts.Clear();
        prompts.AnswerFile(std::nullopt);
        EXPECT_FALSE(doc->DoSave({}));
        ASSERT_EQ(prompts.Prompts().size(), 1u) << way.how;
        EXPECT_EQ(prompts.Prompts()[0].request.initialName, "w\\x.c") << way.how;
        EXPECT_EQ(prompts.Prompts()[0].request.initialFolder, folder.Path()) << way.how;
        app->CloseAllDocuments();
        Settle();
    }

    // A name that does not exist as written is taken with "/" for "\".
    auto* plain = Open("v\\y.c", 2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPathName(), folder.File("v/y.c"));
    EXPECT_EQ(plain->GetBuffer()->GetLine(0), "plain");
    EXPECT_EQ(Pane(FrameOf(plain), 0)->GetCursorPos().y, 1);
    QDir::setCurrent(before);
}

TEST_F(ChildFrameTest, PrintSetupIsThePageSetupOfTheActiveSourceWindow)
{
    ASSERT_TRUE(started);
    EXPECT_FALSE(Enabled(CMD_FILE_PRINT_SETUP)) << "no source window";
    testsupport::WriteWholeFile(folder.File("page.c"), Numbered(3));
    CTextDoc* doc = Open("page.c");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Enabled(CMD_FILE_PRINT_SETUP));

    // The margins come from the page-setup settings and go back there on OK.
    app->WriteProfileInt("TextEditor\\PageSetup", "LeftMargin", 2500);
    std::vector<double> shown;
    bool asked = false;
    WhenModal("QDialog", [&](QDialog* dialog) {
        for (const char* name : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"}) {
            auto* box = dialog->findChild<QDoubleSpinBox*>(name);
            if (!box)
                return false;
            shown.push_back(box->value());
        }
        dialog->findChild<QDoubleSpinBox*>("TopMargin")->setValue(12.5);
        asked = true;
        dialog->accept();
        return true;
    });
    ExecuteCommand(*frame, CMD_FILE_PRINT_SETUP);
    ASSERT_TRUE(asked) << "Print Setup showed no page setup";
    EXPECT_EQ(shown, (std::vector<double>{25.0, 10.0, 10.0, 10.0}));
    EXPECT_EQ(app->GetProfileInt("TextEditor\\PageSetup", "TopMargin", 0), 1250);
    EXPECT_EQ(app->GetProfileInt("TextEditor\\PageSetup", "LeftMargin", 0), 2500);

    app->CloseAllDocuments();
    Settle();
    EXPECT_FALSE(Enabled(CMD_FILE_PRINT_SETUP)) << "the last source window closed";
}

TEST_F(ChildFrameTest, FileOpenOffersReadOnlyAndStartsInTheProjectsOrTheDocumentsFolder)
{
    ASSERT_TRUE(started);
    testsupport::TempFolder sources;
    testsupport::WriteWholeFile(sources.File("a.c"), "int a;\n");
    testsupport::WriteWholeFile(sources.File("b.c"), "int b;\n");
    const auto lastOpenPrompt = [&]() -> CScriptedPromptService::Prompt {
        for (auto it = prompts.Prompts().rbegin(); it != prompts.Prompts().rend(); ++it)
            if (it->kind == CScriptedPromptService::Kind::OpenFile)
                return *it;
        ADD_FAILURE() << "no open dialog";
        return {};
    };

    // Nothing open: the dialog's own choice. It offers the read-only choice; left clear, the
    // document is writable.
    prompts.AnswerFile(sources.File("a.c"));
    ExecuteCommand(*frame, CMD_FILE_OPEN);
    EXPECT_EQ(lastOpenPrompt().request.initialFolder, "");
    EXPECT_NE(lastOpenPrompt().request.openReadOnly, nullptr);
    ASSERT_EQ(app->m_pTextTemplate->GetDocuments().size(), 1u);
    auto* writable = dynamic_cast<CTextDoc*>(app->m_pTextTemplate->GetDocuments().front());
    ASSERT_NE(writable, nullptr);
    EXPECT_FALSE(writable->IsReadOnly());

    // The active document's folder; ticked, the same file opens again as a document of its own
    // that refuses edits.
    prompts.AnswerFile(sources.File("a.c"));
    prompts.AnswerReadOnly(true);
    ExecuteCommand(*frame, CMD_FILE_OPEN);
    EXPECT_EQ(lastOpenPrompt().request.initialFolder, sources.Path());
    ASSERT_EQ(app->m_pTextTemplate->GetDocuments().size(), 2u);
    CTextDoc* locked = nullptr;
    for (CDocument* doc : app->m_pTextTemplate->GetDocuments())
        if (doc != writable)
            locked = dynamic_cast<CTextDoc*>(doc);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetPathName(), sources.File("a.c"));
    EXPECT_TRUE(locked->IsReadOnly());
    EXPECT_FALSE(writable->IsReadOnly());
    CTextEdit* lockedView = Pane(FrameOf(locked), 0);
    ASSERT_NE(lockedView, nullptr);
    EXPECT_EQ(app->GetActiveTextEdit(), lockedView);
    QTest::keyClicks(lockedView, "zz");
    EXPECT_FALSE(locked->IsModified());
    EXPECT_EQ(locked->GetBuffer()->GetLine(0), "int a;");

    // An open project's folder comes first.
    const std::string project = WriteProject("p.osp");
    ASSERT_TRUE(app->OpenProject(project));
    prompts.AnswerFile(std::nullopt);
    ExecuteCommand(*frame, CMD_FILE_OPEN);
    EXPECT_EQ(lastOpenPrompt().request.initialFolder, folder.Path());
}

TEST_F(ChildFrameTest, ActivationOffersEachChangedDocumentOnce)
{
    ASSERT_TRUE(started);
    testsupport::WriteWholeFile(folder.File("one.c"), "int one;\n");
    testsupport::WriteWholeFile(folder.File("two.c"), "int two;\n");
    CTextDoc* one = Open("one.c");
    CTextDoc* two = Open("two.c");
    ASSERT_TRUE(one && two);
    prompts.Clear();
    frame->CheckFilesChanged();
    EXPECT_TRUE(prompts.MessageBoxes().empty());

    // Both changed outside, keeping their sizes: one question each, in one round.
    testsupport::WriteWholeFile(folder.File("one.c"), "int uno;\n");
    testsupport::WriteWholeFile(folder.File("two.c"), "int dos;\n");
    prompts.AnswerMessageBox(IDYES);
    prompts.AnswerMessageBox(IDNO);
    frame->CheckFilesChanged();
    ASSERT_EQ(prompts.MessageBoxes().size(), 2u);
    EXPECT_EQ(one->GetBuffer()->GetLineLength(0), 8);
    std::string first;
    one->GetBuffer()->CopyRange(0, 0, 0, 8, first, "\n");
    EXPECT_EQ(first, "int uno;");
    std::string second;
    two->GetBuffer()->CopyRange(0, 0, 0, 8, second, "\n");
    EXPECT_EQ(second, "int two;");
    // Asked once: the next activation finds nothing new.
    frame->CheckFilesChanged();
    EXPECT_EQ(prompts.MessageBoxes().size(), 2u);
}

TEST_F(ChildFrameTest, LastWindowClosedMaximizedOpensTheNextMaximized)
{
    ASSERT_TRUE(started);
    frame->show();
    testsupport::WriteWholeFile(folder.File("x.c"), "x\n");
    testsupport::WriteWholeFile(folder.File("y.c"), "y\n");
    CTextDoc* x = Open("x.c");
    ASSERT_NE(x, nullptr);
    FrameOf(x)->showMaximized();
    FrameOf(x)->close();
    Settle();
    EXPECT_EQ(theOptions.m_OpenDocWndMaximized, 1);
    CTextDoc* y = Open("y.c");
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(FrameOf(y)->isMaximized());
    FrameOf(y)->showNormal();
    FrameOf(y)->close();
    Settle();
    EXPECT_EQ(theOptions.m_OpenDocWndMaximized, 0);
}

TEST_F(ChildFrameTest, NewWindowsOpenCascadedOverMostOfTheDocumentArea)
{
    ASSERT_TRUE(started);
    theOptions.m_OpenDocWndMaximized = 0;
    frame->show();
    QApplication::processEvents();
    const QSize area = frame->GetMDIClient()->viewport()->size();
    ASSERT_GT(area.width(), 400);
    ASSERT_GT(area.height(), 300);
    const QRect first(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);

    std::vector<CChildFrame*> opened;
    for (int n = 0; n < 12; ++n) {
        const std::string name = "w" + std::to_string(n) + ".c";
        testsupport::WriteWholeFile(folder.File(name), Numbered(5));
        CTextDoc* doc = Open(name);
        ASSERT_NE(doc, nullptr) << name;
        opened.push_back(FrameOf(doc));
        EXPECT_FALSE(opened.back()->isMaximized()) << name;
    }
    QApplication::processEvents();
    EXPECT_EQ(opened[0]->geometry(), first);
    // Each next window one step down and right of the one before: a title bar's height.
    const int step = opened[1]->x();
    EXPECT_GE(step, 10);
    EXPECT_LE(step, 60);
    EXPECT_EQ(opened[1]->geometry(), first.translated(step, step));
    EXPECT_EQ(opened[2]->geometry(), first.translated(2 * step, 2 * step));
    // None reaches out of the area: the cascade starts again in the corner.
    int corner = 0;
    for (CChildFrame* child : opened) {
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(child->geometry()));
        EXPECT_EQ(child->size(), first.size());
        corner += child->pos() == QPoint(0, 0) ? 1 : 0;
    }
    EXPECT_GE(corner, 2);
    app->CloseAllDocuments();
    Settle();

    // Opened while the main window is still hidden (a file named on the command line): the
    // window takes its share of the area the main window shows.
    frame->hide();
    testsupport::WriteWholeFile(folder.File("early.c"), Numbered(5));
    CTextDoc* early = Open("early.c");
    ASSERT_NE(early, nullptr);
    frame->show();
    QApplication::processEvents();
    const QSize shownArea = frame->GetMDIClient()->viewport()->size();
    EXPECT_EQ(FrameOf(early)->geometry(),
              QRect(0, 0, shownArea.width() * 3 / 4, shownArea.height() * 3 / 4));
    app->CloseAllDocuments();
    Settle();

    // With the option on, a new window opens maximized, and comes back to the default size.
    theOptions.m_OpenDocWndMaximized = 1;
    testsupport::WriteWholeFile(folder.File("max.c"), Numbered(5));
    CTextDoc* maximized = Open("max.c");
    ASSERT_NE(maximized, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(FrameOf(maximized)->isMaximized());
    FrameOf(maximized)->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(FrameOf(maximized)->geometry(), first);
}

TEST_F(ChildFrameTest, WindowMenuListsTheDocumentWindows)
{
    ASSERT_TRUE(started);
    frame->show();
    QMenu* menu = nullptr;
    for (QAction* entry : frame->menuBar()->actions())
        if (entry->text() == "&Window")
            menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    const auto open = [&] {
        emit menu->aboutToShow();
        return MenuTexts(menu);
    };
    const auto tail = [](const std::vector<std::string>& texts, size_t n) {
        return std::vector<std::string>(texts.end() - static_cast<ptrdiff_t>(n), texts.end());
    };
    const auto entry = [&](const std::string& text) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == text)
                return action;
        return nullptr;
    };

    // No document window: the windows dialog's entry is there all the same.
    std::vector<std::string> texts = open();
    EXPECT_EQ(tail(texts, 3), (std::vector<std::string>{"A&rrange Icons", "-", "&Windows..."}));

    for (const char* name : {"a.c", "b&c.c", "c.c"})
        testsupport::WriteWholeFile(folder.File(name), Numbered(5));
    CTextDoc* a = Open("a.c");
    CTextDoc* b = Open("b&c.c");
    CTextDoc* c = Open("c.c");
    ASSERT_TRUE(a && b && c);
    texts = open();
    EXPECT_EQ(tail(texts, 6), (std::vector<std::string>{"A&rrange Icons", "-", "&1 a.c",
                                                        "&2 b&&c.c", "&3 c.c", "&Windows..."}));
    // Opened again, the menu lists each window once.
    EXPECT_EQ(open(), texts);
    const auto checked = [&] {
        std::vector<std::string> on;
        for (QAction* action : menu->actions())
            if (action->isChecked())
                on.push_back(action->text().toStdString());
        return on;
    };
    EXPECT_EQ(checked(), std::vector<std::string>{"&3 c.c"});

    // Choosing a window activates it, and the menu checks it then.
    entry("&1 a.c")->trigger();
    EXPECT_EQ(frame->MDIGetActive(), FrameOf(a));
    open();
    EXPECT_EQ(checked(), std::vector<std::string>{"&1 a.c"});
    // A closed window leaves the list; the others keep their order.
    FrameOf(b)->close();
    Settle();
    EXPECT_EQ(tail(open(), 4), (std::vector<std::string>{"-", "&1 a.c", "&2 c.c", "&Windows..."}));

    // The windows dialog's entry carries out its command.
    QAction* windows = entry("&Windows...");
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->isEnabled());
    bool shown = false;
    WhenModal("CWindowsDialog", [&](QDialog* dialog) {
        shown = true;
        dialog->reject();
        return true;
    });
    windows->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ChildFrameTest, F6AndShiftF6MoveBetweenThePanes)
{
    ASSERT_TRUE(started);
    frame->show();
    QApplication::setActiveWindow(frame);
    testsupport::WriteWholeFile(folder.File("panes.c"), Numbered(100));
    CTextDoc* doc = Open("panes.c");
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = FrameOf(doc);
    CTextEdit* upper = Pane(child, 0);
    // One pane: nowhere to go.
    EXPECT_FALSE(Enabled(CMD_NEXT_PANE));
    EXPECT_FALSE(Enabled(CMD_PREV_PANE));
    ASSERT_TRUE(child->SplitRow());
    CTextEdit* lower = Pane(child, 1);
    ASSERT_NE(lower, nullptr);
    upper->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(upper->hasFocus());
    EXPECT_TRUE(Enabled(CMD_NEXT_PANE));
    EXPECT_TRUE(Enabled(CMD_PREV_PANE));

    QTest::keyClick(upper, Qt::Key_F6);
    EXPECT_TRUE(lower->hasFocus());
    EXPECT_EQ(child->GetActiveView(), lower);
    QTest::keyClick(lower, Qt::Key_F6);
    EXPECT_TRUE(upper->hasFocus()) << "F6 goes round";
    QTest::keyClick(upper, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(lower->hasFocus());
    QTest::keyClick(lower, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(upper->hasFocus());
    EXPECT_EQ(child->GetActiveView(), upper);
    // The keys type nothing into the text.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ChildFrameTest, GoingToALineOutOfSightShowsItInTheMiddle)
{
    ASSERT_TRUE(started);
    frame->show();
    testsupport::WriteWholeFile(folder.File("long.c"), Numbered(1000));
    // Opened at a line: the new window shows it in its middle rows.
    auto* doc =
        dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(folder.File("long.c"), false, 400, true));
    ASSERT_NE(doc, nullptr);
    CTextEdit* view = Pane(FrameOf(doc), 0);
    QApplication::processEvents();
    const int rows = view->VisibleLines();
    ASSERT_GE(rows, 8);
    const auto rowOf = [&](int line) { return line - view->GetTopLine(); };
    const auto middle = [&](int line) {
        const int row = rowOf(line);
        return row >= (rows - 1) / 2 - 1 && row <= rows / 2 + 1;
    };
    EXPECT_TRUE(middle(399)) << "row " << rowOf(399) << " of " << rows;

    // The next message further down, out of sight: in the middle, not on the last row.
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("long.c"), false, 700, true), doc);
    EXPECT_TRUE(middle(699)) << "row " << rowOf(699) << " of " << rows;
    // Up, out of sight: the same.
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("long.c"), false, 100, true), doc);
    EXPECT_TRUE(middle(99)) << "row " << rowOf(99) << " of " << rows;
    // A line in sight: the view stays where it is.
    const int top = view->GetTopLine();
    EXPECT_EQ(app->OpenDocumentAtLine(folder.File("long.c"), false, top + 2, true), doc);
    EXPECT_EQ(view->GetTopLine(), top);
    EXPECT_EQ(view->GetCursorPos().y, top + 1);
    // Near the start or the end of the file the view goes no further than its scroll bar.
    view->GoToLine(2);
    EXPECT_EQ(view->GetTopLine(), 0);
    view->GoToLine(999);
    EXPECT_EQ(view->GetTopLine(), view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->GetCursorPos().y, 999);
    // The Go To dialog's way in, a line out of sight above.
    view->GoToLine(500);
    EXPECT_TRUE(middle(500)) << "row " << rowOf(500) << " of " << rows;
}

TEST_F(ChildFrameTest, Screenshot)
{
    ASSERT_TRUE(started);
    frame->show();
    std::string text =
        "/* A split source window: two panes of one file. */\n#include <stdio.h>\n\n";
    for (int i = 0; i < 60; ++i)
        text += "static int value" + std::to_string(i) + " = " + std::to_string(i * 7) +
                "; // entry " + std::to_string(i) + "\n";
    text += "\nint main(void)\n{\n    printf(\"%d\\n\", value3);\n    return 0;\n}\n";
    testsupport::WriteWholeFile(folder.File("main.c"), text);
    CTextDoc* doc = Open("main.c", 2);
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = FrameOf(doc);
    child->showNormal();
    child->setGeometry(10, 10, 700, 500);
    QApplication::processEvents();
    ASSERT_TRUE(child->SplitRow(220));
    Pane(child, 1)->GoToLine(63);
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(*frame, "osw_split_source_window"));
}
