// Templates with frames and views in a main frame: untitled names, reuse of open files, failed
// opens, closing with the save question, routing order, active view and Qt's MDI keys.
#include "commandmanager.h"
#include "docviewfixture.h"
#include "scriptedpromptservice.h"

#include <QMdiArea>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

using namespace docviewtest;

namespace
{

// Each test gets its own application object, main frame and note template, and the test bodies act
// through m_template and m_main. Questions the code would put to the user are answered by
// m_prompts, so an answer has to be queued before the call that asks. m_main is a raw pointer that
// TearDown deletes, while m_template comes from m_app and is not deleted here.
class DocTemplateTest : public ::testing::Test
{
  protected:
    // The QApplication has to exist before the first widget, and the frame has to be the
    // application's main window before a template opens anything into it. If the window is never
    // exposed, the fatal assertion skips the test body, but TearDown still runs.
    void SetUp() override
    {
        testsupport::EnsureQApplication();
        m_main = new CMDIFrameWnd;
        m_app.m_pMainWnd = m_main;
        m_main->resize(800, 600);
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main));
        m_template = m_app.AddNoteTemplate();
    }
    // Documents are closed while their main frame still exists, and the first flush carries out
    // the window deletions that closing put off. m_pMainWnd is cleared before the delete so that
    // the application never holds a dangling pointer. A test that already deleted the main frame
    // leaves m_main null, which makes the delete a no-op.
    void TearDown() override
    {
        m_app.CloseAllDocuments(true);
        FlushDeletes();
        m_app.m_pMainWnd = nullptr;
        delete m_main;
        FlushDeletes();
    }

    // A failed write is recorded as a test failure, but the path is returned all the same, so the
    // caller goes on.
    std::string NoteFile(const std::string& name, const std::string& text = "text")
    {
        const std::string path = m_folder.File(name);
        EXPECT_TRUE(testsupport::WriteWholeFile(path, text));
        return path;
    }
    int SubWindows() const { return int(m_main->GetMDIClient()->subWindowList().size()); }

    testsupport::RegistrySandbox m_registry;
    testsupport::TempFolder m_folder;
    CScriptedPromptService m_prompts;
    CNoteApp m_app;
    CMDIFrameWnd* m_main = nullptr;
    CDocTemplate* m_template = nullptr;
};

TEST_F(DocTemplateTest, UntitledDocumentsAreNumbered)
{
    CDocument* first = m_template->OpenDocumentFile({});
    CDocument* second = m_template->OpenDocumentFile({});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Note1");
    EXPECT_EQ(second->GetTitle(), "Note2");
    EXPECT_EQ(m_main->MDIGetActive()->windowTitle(), "Note2");
    EXPECT_EQ(SubWindows(), 2);

    // Six newlines make seven empty fields, so the template has no name to number and the title
    // falls back to "Untitled". Without frame and view factories the document is opened with no
    // window.
    CDocTemplate nameless(
        1, "\n\n\n\n\n\n", [] { return new CNoteDoc; }, nullptr, nullptr);
    CDocument* untitled = nameless.OpenDocumentFile({});
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->GetTitle(), "Untitled");
}

TEST_F(DocTemplateTest, OpenFileReusesTheDocumentOfTheSameFile)
{
    const std::string path = NoteFile("a.note");
    // A second file whose name differs only in case, so that opening it below can succeed and must
    // give a document of its own. This needs a file system that tells case apart.
    NoteFile("A.note");
    CDocument* doc = m_template->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(static_cast<CNoteDoc*>(doc)->m_text, "text");
    EXPECT_EQ(doc->GetTitle(), "a.note");
    ASSERT_EQ(m_app.GetRecentFileList(), nullptr); // no list without LoadStdProfileSettings

    struct Case {
        std::string path;
        DocReuse reuse;
        bool same;
    };
    // The folder "sub" is not created by this test, so the first path matches only if "sub/.." is
    // cleaned away as text; looking it up on disk would fail.
    const Case cases[] = {
        {m_folder.Path() + "/./sub/../a.note", DocReuse::ActivateOpen, true},
        {m_folder.Path() + "//a.note", DocReuse::ActivateOpen, true},
        {m_folder.Path() + "/A.note", DocReuse::ActivateOpen, false}, // another file
        {path, DocReuse::AlwaysNew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CDocument* again = m_template->OpenDocumentFile(c.path, true, c.reuse);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again == doc, c.same);
    }
    // Three documents: the first one, the one for A.note, and the second copy forced by AlwaysNew.
    // Two of them now share a path, and a plain open must still return the first.
    EXPECT_EQ(m_template->GetDocuments().size(), 3u);
    // Reuse activates the window of the open document.
    EXPECT_EQ(m_template->OpenDocumentFile(path), doc);
    EXPECT_EQ(m_main->GetActiveDocument(), doc);
}

TEST_F(DocTemplateTest, AFailedOpenLeavesNothingBehind)
{
    EXPECT_EQ(m_template->OpenDocumentFile(m_folder.File("missing.note")), nullptr);
    // Windows are deleted late, so a frame made for the failed open would still be around without
    // this flush.
    FlushDeletes();
    EXPECT_TRUE(m_template->GetDocuments().empty());
    EXPECT_EQ(SubWindows(), 0);
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);
}

TEST_F(DocTemplateTest, ClosingTheLastFrameOfAChangedDocumentAsks)
{
    auto* doc = static_cast<CNoteDoc*>(m_template->OpenDocumentFile(NoteFile("c.note")));
    ASSERT_NE(doc, nullptr);
    // Becomes null once the document is deleted, which is how the end of the test sees that the
    // last close freed it.
    QPointer<CNoteDoc> alive(doc);
    CMDIChildWnd* first = m_main->MDIGetActive();
    // A second window of the same document.
    CMDIChildWnd* second = m_template->CreateNewFrame(doc);
    ASSERT_NE(second, nullptr);
    m_template->InitialUpdateFrame(second, doc);
    // Window numbers appear only once a document has two windows. The change mark goes between
    // title and number, as in "c.note *:2", and with one window left the number goes but the mark
    // stays.
    EXPECT_EQ(first->windowTitle(), "c.note:1");
    EXPECT_EQ(second->windowTitle(), "c.note:2");
    doc->Edit("changed");
    EXPECT_EQ(second->windowTitle(), "c.note *:2");

    // Another window remains: no question.
    EXPECT_TRUE(second->close());
    FlushDeletes();
    EXPECT_TRUE(m_prompts.Prompts().empty());
    EXPECT_EQ(first->windowTitle(), "c.note *");

    // The answer is queued first because the question is asked and answered inside close(). Cancel
    // makes close() return false and the window stays.
    m_prompts.AnswerMessageBox(IDCANCEL);
    EXPECT_FALSE(first->close());
    EXPECT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(SubWindows(), 1);

    m_prompts.AnswerMessageBox(IDNO);
    EXPECT_TRUE(first->close());
    FlushDeletes();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(m_template->GetDocuments().empty());
    EXPECT_EQ(SubWindows(), 0);
}

TEST_F(DocTemplateTest, MainFrameCloseAsksAndCancelKeepsEverything)
{
    auto* doc = static_cast<CNoteDoc*>(m_template->OpenDocumentFile(NoteFile("d.note", "old")));
    ASSERT_NE(doc, nullptr);
    doc->Edit("new");
    m_prompts.AnswerMessageBox(IDCANCEL);
    EXPECT_FALSE(m_main->close());
    EXPECT_EQ(m_template->GetDocuments().size(), 1u);

    // Yes must save before closing: the file held "old" and has to read "new" afterwards.
    m_prompts.AnswerMessageBox(IDYES);
    EXPECT_TRUE(m_main->close());
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("d.note")).value_or("<missing>"), "new");
    EXPECT_TRUE(m_template->GetDocuments().empty());
}

// Every target of the route answers the probe command with its own name until told not to.
constexpr UINT ID_PROBE = 40000;
// Shared by all probe classes, so a test using it has to clear it before and after.
std::vector<std::string> g_silenced;

void Answer(const char* name, CCmdUI* ui)
{
    ui->SetText(name);
}
bool Silenced(const char* name)
{
    return std::find(g_silenced.begin(), g_silenced.end(), name) != g_silenced.end();
}

// An answered probe returns true, which ends the search. A silenced target passes the probe to its
// base class like any other command, so the route goes on to the next target.
#define PROBE_TARGET(Class, Base, name)                                                            \
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override                                          \
    {                                                                                              \
        if (id == ID_PROBE && code == CN_UPDATE_COMMAND_UI && ui && !Silenced(name)) {             \
            Answer(name, ui);                                                                      \
            return true;                                                                           \
        }                                                                                          \
        return Base::OnCmdMsg(id, code, ui);                                                       \
    }

class CProbeDoc : public CNoteDoc
{
  public:
    PROBE_TARGET(CProbeDoc, CNoteDoc, "document")
};
class CProbeView : public CNoteView
{
  public:
    using CNoteView::CNoteView;
    PROBE_TARGET(CProbeView, CNoteView, "view")
};
class CProbeTemplate : public CDocTemplate
{
  public:
    using CDocTemplate::CDocTemplate;
    PROBE_TARGET(CProbeTemplate, CDocTemplate, "template")
};
// The two frame classes override the hook for the frame's own commands instead of OnCmdMsg, so the
// routing in their base classes stays in force. Returning false lets the search continue.
class CProbeFrame : public CMDIChildWnd
{
  protected:
    bool OnFrameCmdMsg(UINT id, int, CCmdUI* ui) override
    {
        if (id == ID_PROBE && ui && !Silenced("child frame")) {
            Answer("child frame", ui);
            return true;
        }
        return false;
    }
};
class CProbeMain : public CMDIFrameWnd
{
  protected:
    bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        if (id == ID_PROBE && code == CN_UPDATE_COMMAND_UI && ui && !Silenced("main frame")) {
            Answer("main frame", ui);
            return true;
        }
        return false;
    }
};
class CProbeApp : public CNoteApp
{
  public:
    PROBE_TARGET(CProbeApp, CNoteApp, "application")
};

TEST(RoutingOrder, ViewDocumentTemplateFrameApplicationMainFrame)
{
    testsupport::EnsureQApplication();
    CScriptedPromptService prompts;
    CProbeApp app;
    auto* main = new CProbeMain;
    app.m_pMainWnd = main;
    main->show();
    auto* docTemplate = new CProbeTemplate(
        129, "\nProbe\n", [] { return new CProbeDoc; }, [] { return new CProbeFrame; },
        [](QWidget* parent) { return new CProbeView(parent); });
    app.AddDocTemplate(docTemplate);
    ASSERT_NE(docTemplate->OpenDocumentFile({}), nullptr);

    const std::vector<std::string> order = {"view",        "document",    "template",
                                            "child frame", "application", "main frame"};
    g_silenced.clear();
    // Each round silences the target that just answered, so the next round must reach the one
    // behind it: first "view" answers, then with "view" silenced "document" does, and so on to
    // "main frame". The CCmdUI is new each time, so a text left from an earlier round cannot pass
    // for an answer.
    for (const std::string& expected : order) {
        CCmdUI ui(ID_PROBE, CCmdUI::Kind::MenuItem);
        UpdateCommandState(*main->GetCommandManager()->GetRoute(), ui);
        ASSERT_TRUE(ui.m_text.has_value());
        EXPECT_EQ(*ui.m_text, expected);
        g_silenced.push_back(expected);
    }
    // With all six silenced nobody handles the probe, and the route reports that with false.
    CCmdUI none(ID_PROBE);
    EXPECT_FALSE(main->OnCmdMsg(ID_PROBE, CN_UPDATE_COMMAND_UI, &none));
    g_silenced.clear();

    app.CloseAllDocuments(true);
    FlushDeletes();
    app.m_pMainWnd = nullptr;
    delete main;
}

TEST_F(DocTemplateTest, ActiveViewFollowsTheFocusAndFramesTheirLastUse)
{
    CDocument* a = m_template->OpenDocumentFile(NoteFile("a.note"));
    CDocument* b = m_template->OpenDocumentFile(NoteFile("b.note"));
    CDocument* c = m_template->OpenDocumentFile(NoteFile("c.note"));
    ASSERT_TRUE(a && b && c);
    auto frameOf = [](CDocument* doc) { return doc->GetFrames().at(0); };
    // The list runs from the most recently used window to the oldest. Opening a, b, c gives c, b,
    // a; activating a moves it to the front and leaves c before b.
    EXPECT_EQ(m_main->GetChildFrames(),
              (std::vector<CMDIChildWnd*>{frameOf(c), frameOf(b), frameOf(a)}));
    m_main->MDIActivate(frameOf(a));
    EXPECT_EQ(m_main->GetChildFrames(),
              (std::vector<CMDIChildWnd*>{frameOf(a), frameOf(c), frameOf(b)}));
    EXPECT_EQ(m_main->GetActiveDocument(), a);

    // A split: a second view of the same document below the first.
    CMDIChildWnd* frame = frameOf(a);
    // The context names the existing document and the template's view factory, so the new view
    // joins a rather than creating another document. Adding it does not change the active view;
    // only the focus does.
    CCreateContext context;
    context.m_pCurrentDoc = a;
    context.m_pNewViewClass = m_template->GetViewFactory();
    auto* lower = static_cast<CNoteView*>(frame->CreateView(context));
    ASSERT_NE(lower, nullptr);
    auto* upper = static_cast<CNoteView*>(frame->GetViews().at(0));
    EXPECT_EQ(frame->GetSplitter()->count(), 2);
    EXPECT_EQ(a->GetViews().size(), 2u);
    EXPECT_EQ(m_main->GetActiveView(), upper);

    // A widget gets the focus only in the active window, and the change may arrive through the
    // event loop, hence the wait below.
    QApplication::setActiveWindow(m_main);
    lower->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main->GetActiveView() == lower; }, 5000));
    EXPECT_EQ(upper->m_log.back(), "deactivate");
    EXPECT_EQ(lower->m_log.back(), "activate");

    // A closed window leaves the order.
    frameOf(c)->close();
    FlushDeletes();
    EXPECT_EQ(m_main->GetChildFrames().size(), 2u);
}

TEST_F(DocTemplateTest, QtsOwnWindowKeysAreGone)
{
    CDocument* a = m_template->OpenDocumentFile(NoteFile("a.note"));
    CDocument* b = m_template->OpenDocumentFile(NoteFile("b.note"));
    ASSERT_TRUE(a && b);
    // Both display modes are tried, windows and tabs, since the keys must do nothing in either.
    for (bool tabs : {false, true}) {
        SCOPED_TRACE(tabs);
        m_main->SetMDITabs(tabs);
        EXPECT_EQ(m_main->IsMDITabs(), tabs);
        QApplication::setActiveWindow(m_main);
        m_main->MDIActivate(b->GetFrames().at(0));
        QWidget* view = b->GetFirstView()->GetWidget();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 5000));
        QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_F4, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
        // Gives a late reaction to the keys time to happen, and the flush then removes a window
        // that was closed. Had Ctrl+F4 or Ctrl+W worked, the count would be below 2.
        QTest::qWait(50);
        FlushDeletes();
        EXPECT_EQ(SubWindows(), 2);
        EXPECT_EQ(m_main->GetActiveDocument(), b);
    }
}

} // namespace

namespace
{
TEST_F(DocTemplateTest, LockKeyPanesAreBlankWithoutAnXKeyboard)
{
    for (UINT id : {59137u, 59138u, 59139u}) {
        CCmdUI ui(id, CCmdUI::Kind::StatusPane);
        EXPECT_TRUE(m_main->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
        // Tells a pane that was switched off on purpose from one that no handler touched.
        EXPECT_TRUE(ui.m_bEnableChanged);
        EXPECT_FALSE(ui.m_bEnabled); // offscreen: no LED state, so blank
    }
}
} // namespace

namespace
{
TEST_F(DocTemplateTest, DocumentWindowsThatOutliveTheMainFrameLeaveItAlone)
{
    CDocument* kept = m_template->OpenDocumentFile(NoteFile("kept.txt"));
    CDocument* closing = m_template->OpenDocumentFile(NoteFile("closing.txt"));
    ASSERT_TRUE(kept && closing);
    CMDIChildWnd* frame = closing->GetFirstView()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // Out of the MDI area and deleted only later, after the main frame is gone.
    QPointer<CMDIChildWnd> later(frame);
    // Takes the window out of the main frame but leaves its deletion pending until FlushDeletes,
    // so it can outlive the main frame.
    frame->DestroyFrame();
    ASSERT_FALSE(later.isNull());
    EXPECT_EQ(later->GetMDIFrame(), m_main);
    m_app.m_pMainWnd = nullptr;
    delete m_main; // the other document window goes with it
    // Keeps TearDown from deleting the main frame a second time.
    m_main = nullptr;
    ASSERT_FALSE(later.isNull());
    // The window must notice that its main frame is gone; a stale pointer here would be used when
    // the flush below runs its destructor.
    EXPECT_EQ(later->GetMDIFrame(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(later.isNull());
}
} // namespace
