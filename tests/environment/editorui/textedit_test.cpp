// The source view on a document from disk: parser by file name, colours and settings from the
// options, Go To, the caret and scroll position through the session file, the wheel, the
// white-space toggle and the outside-change check when the view gets the focus.
#include "colorindex.h"
#include "gotodialog.h"
#include "inifile.h"
#include "options.h"
#include "scriptedpromptservice.h"
#include "settingsnotifier.h"
#include "testsupport.h"
#include "textdoc.h"
#include "textedit.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace
{

// Runs check on the next modal dialog of type D once it shows; fails the test when none
// shows within the deadline (the dialog is then closed so nothing hangs).
template <class D> void OnNextDialog(std::function<void(D*)> check)
{
    // The timer has no parent and outlives this call, since the dialog opens later. Both ways out
    // of the handler stop it and hand it to deleteLater().
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // A modal dialog runs its own event loop inside exec(), which is what lets this timer fire
    // while the test is blocked there. The timer is stopped before check runs, because check may
    // process events itself and would otherwise be entered again.
    QObject::connect(timer, &QTimer::timeout, [timer, started, check] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            check(dialog);
            return;
        }
        // A modal widget of another type also ends up here. Closing it lets the blocked exec()
        // return, so the test reports a failure instead of waiting forever.
        if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog showed";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(10);
}

// Holds one document with any number of views on it. A test calls Open() first and then reaches
// the views through View(). The global options are replaced by known values for the length of each
// test and put back afterwards.
class TextEdit : public ::testing::Test
{
  protected:
    TextEdit()
    {
        // The application object has to exist before fonts and widgets are made, so this comes
        // first. The options are copied before the lines below overwrite them.
        testsupport::EnsureQApplication();
        saved = theOptions;
        theOptions.m_EditorTabWidth = 4;
        theOptions.m_ViewWhitespaces = 0;
        theOptions.m_EditorFont = MakePointFont(100, "Monospace");
        for (COLORREF& color : theOptions.m_EditorColor)
            color = static_cast<COLORREF>(-1);
    }
    ~TextEdit() override
    {
        // Views go before the document they are attached to, and both go before the options are
        // restored, so no view is alive when the old values return.
        for (auto& view : views)
            view.reset();
        doc.reset();
        theOptions = saved;
    }

    // A document over a file with these bytes, with n shown views.
    void Open(const std::string& name, const std::string& bytes, int n = 1)
    {
        const std::string path = folder.File(name);
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        doc = std::make_unique<CTextDoc>();
        // The unique_ptr owns the document, so it must not delete itself as well.
        doc->m_bAutoDelete = false;
        ASSERT_TRUE(doc->OnOpenDocument(path));
        // The path is set before a view is attached, because the view's parser is expected to
        // match the document's path.
        doc->SetPathName(path, false);
        for (int i = 0; i < n; ++i) {
            views.push_back(std::make_unique<CTextEdit>());
            CTextEdit& view = *views.back();
            doc->AddView(&view);
            view.resize(400, 200);
            view.show();
            view.OnInitialUpdate();
        }
        // Delivers the pending show and resize events, so tests that scroll or measure start from
        // a laid out view.
        QApplication::processEvents();
    }
    // Valid for i below the n given to Open(); the index is not checked.
    CTextEdit& View(int i = 0) { return *views[static_cast<size_t>(i)]; }

    // The text ends in a line end, so the buffer has one more, empty line: Lines(70000) gives
    // 70001 lines, the last at index 70000.
    static std::string Lines(int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "line " + std::to_string(i) + "\n";
        return text;
    }

    COptions saved;
    TempFolder folder{"textedit-test"};
    // Answers are queued before the action that asks; the message boxes shown are recorded and
    // counted by the tests.
    CScriptedPromptService prompts;
    std::unique_ptr<CTextDoc> doc;
    std::vector<std::unique_ptr<CTextEdit>> views;
};

TEST_F(TextEdit, ParserFollowsTheFileName)
{
    Open("x.c", "int a;\n");
    CTextEdit& view = View();
    EXPECT_EQ(view.GetParser(), view.ParserForPath(doc->GetPathName()));
    // Parsers are compared by address: asking again for the same kind of name must return the same
    // object from this view.
    CSyntaxParser* cpp = view.ParserForPath("x.c");
    CSyntaxParser* plain = view.ParserForPath("");
    CSyntaxParser* asmParser = view.ParserForPath("a.asm");
    CSyntaxParser* mak = view.ParserForPath("makefile");
    EXPECT_NE(cpp, plain);
    EXPECT_NE(asmParser, plain);
    EXPECT_NE(mak, plain);
    // Case is ignored, and a makefile is known by its whole name, so makefile.s is plain. An
    // extension must match in full (x.sci is not C), and the dot in the folder /src.c does not
    // count as one.
    const struct {
        const char* path;
        CSyntaxParser* parser;
    } cases[] = {
        {"/src/MAKEFILE", mak},     {"/src/Makefile", mak},      {"/src/rules.MAK", mak},
        {"/src/makefile.s", plain}, {"/src/x.H", cpp},           {"/src/x.S", plain},
        {"/src/x.hxx", cpp},        {"/src/dsp.Asm", asmParser}, {"/src/readme", plain},
        {"/src.c/readme", plain},   {"/src/x.sci", plain},       {"", plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.ParserForPath(c.path), c.parser) << c.path;

    // Save As to another kind of name colours the text anew.
    prompts.AnswerFile(folder.File("renamed.mak"));
    // An empty name makes DoSave ask for a file, which takes the answer queued above.
    ASSERT_TRUE(doc->DoSave({}));
    EXPECT_EQ(view.GetParser(), mak);
}

TEST_F(TextEdit, ColoursComeFromTheOptionsOrTheirAutomaticValue)
{
    Open("c.c", "/* x */\n");
    // Colours are 0x00BBGGRR, so this is red. The other elements keep the -1 set by the fixture
    // and must give their automatic colours; CI_OPERATOR's happens to be the same red.
    theOptions.m_EditorColor[CI_KEYWORD] = 0x0000FF;
    EXPECT_EQ(View().GetElementColor(CI_KEYWORD), 0x0000FFu);
    EXPECT_EQ(View().GetElementColor(CI_COMMENT), 0x008000u);
    EXPECT_EQ(View().GetElementColor(CI_PREPROCESSOR), 0x800000u);
    EXPECT_EQ(View().GetElementColor(CI_OPERATOR), 0x0000FFu);
    EXPECT_EQ(View().GetElementColor(CI_USER1), 0x808000u);
    EXPECT_EQ(View().GetElementColor(-1), 0u);
    EXPECT_EQ(View().GetElementColor(14), 0u);
}

TEST_F(TextEdit, SessionKeepsCaretAndTopLine)
{
    // Rows 0 to 199 are "line N", row 200 is empty and row 201 is "end", which gives the cases
    // below an empty line to land on.
    Open("s.c", Lines(200) + "\nend", 1);
    CTextEdit& view = View();
    TempFolder iniFolder{"textedit-ini"};
    CIniFile ini(iniFolder.File("session.ini"));

    const TextPos caret{3, 150};
    view.SetCursorPos(caret);
    view.SetSelection(caret, caret);
    view.ScrollToLine(140);
    // The last argument picks the direction: true stores into the ini file, false reads back from
    // it. The -1 defaults below make a missing key fail the comparison.
    ASSERT_TRUE(view.SerializeSession(ini, "View0", true));
    EXPECT_EQ(ini.GetInt("View0", "Cursor.row", -1), 150);
    EXPECT_EQ(ini.GetInt("View0", "Cursor.column", -1), 3);
    EXPECT_EQ(ini.GetInt("View0", "TopSubLine", -1), 140);

    const struct {
        const char* name;
        int row, column, top;
        TextPos expectedCaret;
        int expectedTop;
    } cases[] = {
        {"stored", 150, 3, 140, {3, 150}, 140},
        {"empty line", 200, 0, 10, {0, 200}, 10},
        {"end of line", 199, 8, 0, {8, 199}, 0},
        {"row beyond the text", 500, 0, 20, {0, 0}, 20},
        {"column beyond the line", 5, 7, 30, {0, 0}, 30},
        {"negative values", -1, -1, -5, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the top, so a position left by the previous case cannot pass for a
        // restored one.
        view.SetCursorPos({0, 0});
        view.SetSelection({0, 0}, {0, 0});
        view.ScrollToLine(0);
        CIniFile stored(iniFolder.File("other.ini"));
        stored.SetInt("V", "Cursor.row", c.row, true);
        stored.SetInt("V", "Cursor.column", c.column, true);
        stored.SetInt("V", "TopSubLine", c.top, true);
        EXPECT_TRUE(view.SerializeSession(stored, "V", false));
        EXPECT_EQ(view.GetCursorPos(), c.expectedCaret);
        // Restoring the caret must not scroll: with the caret on row 199 the top line stays 0, as
        // stored.
        EXPECT_EQ(view.GetTopLine(), c.expectedTop);
        TextPos start;
        TextPos end;
        view.GetSelection(start, end);
        EXPECT_EQ(start, end);
    }
}

TEST_F(TextEdit, WheelScrollsTwoLinesPerNotchAndSidewaysForASidewaysWheel)
{
    // 100 lines of 300 characters leave room to scroll in both directions.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(300, static_cast<char>('a' + i % 26)) + "\n";
    Open("w.c", text);
    CTextEdit& view = View();
    view.resize(400, 300);
    QApplication::processEvents();
    // The pixel delta is left empty, so the view has just the angle to go by. The event goes to
    // the viewport, where real wheel events arrive.
    auto wheel = [&](QPoint angle) {
        QWheelEvent event(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const TextPos caret = view.GetCursorPos();
    // angle (x, y) of one message, then the first visible row and column after it.
    const struct {
        // Negative x moves the text towards higher columns, as negative y moves it towards higher
        // lines.
        int x;
        int y;
        int top;
        int column;
    } steps[] = {
        {0, 120, 0, 0},
        {0, -120, 2, 0},
        {0, -480, 4, 0},
        // A touchpad's small steps add up to a notch; the first three move nothing.
        {0, -40, 4, 0},
        {0, -40, 4, 0},
        {0, -30, 4, 0},
        {0, -10, 6, 0},
        // Turning back drops what was left of the other way.
        {0, -60, 6, 0},
        {0, 60, 6, 0},
        {0, 60, 4, 0},
        {0, 480, 2, 0},
        // Sideways: no vertical move (a zero angle is no direction), columns instead.
        {-120, 0, 2, 3},
        {-120, 0, 2, 6},
        {-50, 0, 2, 6},
        {-70, 0, 2, 9},
        {120, 0, 2, 6},
        {480, 0, 2, 3},
        {120, 0, 2, 0},
        {120, 0, 2, 0},
        {0, 120, 0, 0},
        {0, 120, 0, 0},
    };
    for (const auto& s : steps) {
        wheel(QPoint(s.x, s.y));
        EXPECT_EQ(view.GetTopLine(), s.top) << s.x << "," << s.y;
        EXPECT_EQ(view.GetFirstVisibleColumn(), s.column) << s.x << "," << s.y;
    }
    EXPECT_EQ(view.GetCursorPos(), caret);
}

TEST_F(TextEdit, GoToPutsTheCaretOnTheLine)
{
    Open("g.c", Lines(70000));
    CTextEdit& view = View();
    view.SetCursorPos({2, 9});
    // Set up before the command, since DoCommand does not return until the dialog has closed.
    OnNextDialog<CGotoDialog>([](CGotoDialog* dialog) {
        EXPECT_EQ(dialog->LineEdit()->text(), "10");
        EXPECT_EQ(dialog->UpDown()->maximum(), 70001);
        // Beyond 16 bits is a line like any other.
        dialog->LineEdit()->setText("65540");
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        dialog->OkButton()->click();
    });
    ASSERT_TRUE(view.DoCommand(ID_EDIT_GOTO));
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, 65539}));
    // The caret's line must not lie above the view, and the view must really have scrolled down to
    // it.
    EXPECT_LE(view.GetTopLine(), 65539);
    EXPECT_GT(view.GetTopLine(), 65000);

    OnNextDialog<CGotoDialog>([](CGotoDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(view.DoCommand(ID_EDIT_GOTO));
    // Cancelling leaves the caret where the first jump put it.
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, 65539}));

    // A line asked for from elsewhere (a build message) is kept within the text.
    view.GoToLine(1000000);
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, 70000}));
    view.GoToLine(-4);
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, 0}));
}

TEST_F(TextEdit, GoToAcceptsOnlyALineOfTheText)
{
    CGotoDialog dialog(100000);
    dialog.m_nLine = 5;
    const std::string range = "Please enter an integer between 1 and 100000.";
    const std::string integer = "Please enter an integer.";
    // "-3" is a number, so it gets the range message. The 20-digit entry does not fit an integer
    // and is reported like text that is no number.
    const struct {
        const char* text;
        std::string report; // empty: a line of the text, OK enabled
    } cases[] = {
        {"1", ""},         {"100000", ""},
        {"32768", ""},     {"0", range},
        {"100001", range}, {"-3", range},
        {"abc", integer},  {"", integer},
        {"12x", integer},  {"99999999999999999999", integer},
    };
    // The callback runs inside dialog.exec() below, so the locals it captures by reference are
    // still alive.
    OnNextDialog<CGotoDialog>([&](CGotoDialog* shown) {
        EXPECT_EQ(shown->LineEdit()->text(), "5");
        EXPECT_TRUE(shown->Report()->text().isEmpty());
        for (const auto& c : cases) {
            shown->LineEdit()->setText(c.text);
            EXPECT_EQ(shown->OkButton()->isEnabled(), c.report.empty()) << c.text;
            // Said while typing, in the dialog.
            EXPECT_EQ(shown->Report()->text().toStdString(), c.report) << c.text;
            EXPECT_TRUE(shown->Report()->isVisible());
        }
        EXPECT_TRUE(prompts.MessageBoxes().empty()) << "typing opens no message box";
        // The arrows go up to the highest line and write it into the box.
        shown->UpDown()->setValue(100000);
        EXPECT_EQ(shown->LineEdit()->text(), "100000");
        // OK by Enter and by the method: refused with the message, the dialog stays.
        shown->LineEdit()->setText("0");
        // The entry is refused even though OK is disabled: Enter here and the direct accept()
        // below each have to check the text and show one message box.
        QTest::keyClick(shown->LineEdit(), Qt::Key_Return);
        EXPECT_TRUE(shown->isVisible());
        shown->LineEdit()->setText("x1");
        shown->accept();
        EXPECT_TRUE(shown->isVisible());
        const auto boxes = prompts.MessageBoxes();
        EXPECT_EQ(boxes.size(), 2u);
        // EXPECT_EQ does not stop the test when the count is wrong, so the index is guarded here.
        EXPECT_EQ(boxes.size() > 0 ? boxes[0].text : "", range);
        EXPECT_EQ(boxes.size() > 1 ? boxes[1].text : "", integer);
        shown->LineEdit()->setText("77777");
        QTest::keyClick(shown->LineEdit(), Qt::Key_Return);
        // A dialog left open would keep exec() from returning, so it is rejected after the failure
        // is noted.
        if (shown->isVisible()) {
            ADD_FAILURE() << "Enter on a line did not close the dialog";
            shown->reject();
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nLine, 77777);
    // Still the two refusals: the accepted line adds no box.
    EXPECT_EQ(prompts.MessageBoxes().size(), 2u);
}

TEST_F(TextEdit, WhiteSpaceToggleSetsTheOptionAndOtherViewsFollowTheBroadcast)
{
    Open("ws.c", "a\tb\n", 2);
    CCmdUI check(ID_VIEW_WHITESPACE);
    UpdateCommandState(View(0), check);
    EXPECT_EQ(check.m_nCheck, 0);
    ASSERT_TRUE(View(0).DoCommand(ID_VIEW_WHITESPACE));
    EXPECT_EQ(theOptions.m_ViewWhitespaces, 1);
    EXPECT_TRUE(View(0).GetShowWhitespace());
    // The command changes the shared option and the view that received it. The second view already
    // reports the check mark, which follows the option, but shows white space only after the
    // announcement.
    EXPECT_FALSE(View(1).GetShowWhitespace());
    UpdateCommandState(View(1), check);
    EXPECT_EQ(check.m_nCheck, 1);
    // Changed directly in the options, so the new width reaches the view through the announcement
    // alone.
    theOptions.m_EditorTabWidth = 7;
    CSettingsNotifier::Announce(CSettingsNotifier::Change::TextFormat);
    EXPECT_TRUE(View(1).GetShowWhitespace());
    EXPECT_EQ(View(1).GetTabSize(), 7);
}

TEST_F(TextEdit, FocusAsksAboutAnOutsideChangeOnce)
{
    Open("f.c", "mine\n", 2);
    // A second window, so that focus has somewhere else to be before the view takes it.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&View(0));
    // The new text also differs in length, so the change can be noticed even if the file's time
    // looks the same.
    ASSERT_TRUE(WriteWholeFile(doc->GetPathName(), "theirs, longer\n"));
    prompts.AnswerMessageBox(IDYES);
    View(0).setFocus();
    QApplication::processEvents();
    // Focus arrives through the event loop; this waits for it up to 5 seconds instead of assuming
    // it is immediate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View(0).hasFocus(); }, 5000));
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(doc->GetBuffer()->GetLine(0), "theirs, longer");
    // The other pane of the same document finds nothing new.
    QApplication::setActiveWindow(&View(1));
    View(1).setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View(1).hasFocus(); }, 5000));
    // The reload belongs to the document, so the count stays at 1 when its second view gets the
    // focus.
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);
}

TEST_F(TextEdit, ContextMenuListsTheEditorCommands)
{
    Open("m.c", "x\n");
    std::unique_ptr<QMenu> menu(View().CreateContextMenu(nullptr));
    QStringList texts;
    // Separators become "-", so a single string comparison covers the order, the groups, the
    // shortcut letters and the separator at the end.
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(texts.join("|").toStdString(),
              "Cu&t|&Copy|&Paste|Select &All|-|&Find...|R&eplace|Find incremental (down)|"
              "Find incremental (up)|-|Go to last Change|&Go to...|-|Toggle Bookmark|"
              "Go to next Bookmark|Go to previous Bookmark|Remove all Bookmarks|-");
}

} // namespace
