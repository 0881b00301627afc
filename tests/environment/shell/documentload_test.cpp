// Long document loads in osw's application, offscreen: the status bar shows how far the load
// has come, Escape stops it and nothing opens (no message, no window, no document), a command of
// another start that comes meanwhile waits until the load is over, and a load left alone opens
// the whole file. The window shows the first screen of a large file while the rest loads, keys
// typed meanwhile act only on the whole text, and the loaded file is parsed only where shown.
// Start-up work held back for the first paint runs at the first screen of such a file.
#include "app.h"
#include "ddeclient.h"
#include "inifile.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "shelltestsupport.h"
#include "startupjobs.h"
#include "textdoc.h"
#include "textedit.h"
#include "windowtestsupport.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

class DocumentLoadTest : public ::testing::Test, protected RunningOsw
{
  protected:
    DocumentLoadTest() : RunningOsw(SourceDocuments())
    {
        started = Start();
        prompts.Clear();
    }

    // A file whose load takes well over a moment: 40 MB of short lines.
    std::string WriteBigFile(int& lines)
    {
        const std::string path = folder.File("big.c");
        std::ofstream out(path, std::ios::binary);
        const std::string block = [] {
            std::string text;
            for (int i = 0; i < 4096; ++i)
                text += "int x;\n";
            return text;
        }();
        lines = 0;
        for (int i = 0; i < 40 * 1000 * 1000 / static_cast<int>(block.size()); ++i) {
            out << block;
            lines += 4096;
        }
        ++lines; // the empty line after the last line end
        return path;
    }

    bool IsOpen(const std::string& path) const
    {
        for (CDocument* doc : app->m_pTextTemplate->GetDocuments())
            if (doc->GetPathName() == path && !doc->GetViews().empty())
                return true;
        return false;
    }

    bool started = false;
};

} // namespace

TEST_F(DocumentLoadTest, EscapeStopsALongLoadAndALaterCommandWaitsForIt)
{
    ASSERT_TRUE(started);
    int lines = 0;
    const std::string big = WriteBigFile(lines);
    const std::string small = folder.File("small.c");
    testsupport::WriteWholeFile(small, "one\ntwo\nthree\n");

    // While the load runs: the progress is read, another start hands over a goto, and Escape
    // is pressed once the progress has shown twice.
    QStringList messages;
    bool handedOver = false;
    bool smallOpenDuringLoad = false;
    bool escaped = false;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const QString message = frame->statusBar()->currentMessage();
        if (!message.isEmpty() && (messages.isEmpty() || messages.back() != message))
            messages.push_back(message);
        smallOpenDuringLoad |= IsOpen(small);
        if (!handedOver && !messages.isEmpty()) {
            handedOver = true;
            EXPECT_TRUE(SendDdeExecute("OSW", "[goto(\"" + small + "\",\"2\")]", "System"));
        }
        if (!escaped && messages.size() >= 2) {
            escaped = true;
            QTest::keyClick(frame, Qt::Key_Escape);
        }
    });
    ticker.start();
    CDocument* stopped = app->OpenDocumentAtLine(big, false, -1, false);
    ticker.stop();

    EXPECT_EQ(stopped, nullptr);
    ASSERT_TRUE(escaped) << "the load showed no progress: " << messages.join('|').toStdString();
    const QRegularExpression progress("^Loading big\\.c: \\d+%  \\(Esc stops\\)$");
    for (const QString& message : messages)
        EXPECT_TRUE(progress.match(message).hasMatch()) << message.toStdString();
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    for (const auto& box : prompts.MessageBoxes())
        ADD_FAILURE() << "message: " << box.text;
    EXPECT_FALSE(IsOpen(big));
    EXPECT_FALSE(smallOpenDuringLoad);
    // The command that waited is carried out once the load is over.
    EXPECT_TRUE(WaitFor([&] { return IsOpen(small); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app->m_pTextTemplate->GetDocuments().size(), 1u);
    EXPECT_EQ(frame->GetMDIClient()->subWindowList().size(), 1);

    // Left alone, the same load opens the whole file.
    auto* doc = dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(big, false, -1, false));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->WasLoadCancelled());
    EXPECT_EQ(doc->GetBuffer()->GetLineCount(), lines);
    EXPECT_TRUE(IsOpen(big));
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
}

// A session frame whose load the user stopped is told apart from one whose file is gone: the
// project keeps the first in its session and drops the second.
TEST_F(DocumentLoadTest, SessionFrameWhoseLoadIsStoppedIsToldApart)
{
    ASSERT_TRUE(started);
    int lines = 0;
    const std::string big = WriteBigFile(lines);
    const std::string session = folder.File("s.oss");
    testsupport::WriteWholeFile(session, "[Frame0]\r\nDocument=" + big +
                                             "\r\n\r\n[Frame1]\r\n"
                                             "Document=" +
                                             folder.File("gone.c") + "\r\n");
    CIniFile ini(session);
    ASSERT_TRUE(ini.Load());
    bool escaped = false;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!escaped && !frame->statusBar()->currentMessage().isEmpty()) {
            escaped = true;
            QTest::keyClick(frame, Qt::Key_Escape);
        }
    });
    ticker.start();
    EXPECT_EQ(app->RestoreSessionFrame(ini, "Frame0"), CApp::FrameRestore::Stopped);
    ticker.stop();
    ASSERT_TRUE(escaped);
    EXPECT_EQ(app->RestoreSessionFrame(ini, "Frame1"), CApp::FrameRestore::Failed);
    EXPECT_FALSE(IsOpen(big));
    EXPECT_EQ(app->RestoreSessionFrame(ini, "Frame0"), CApp::FrameRestore::Restored);
    EXPECT_TRUE(IsOpen(big));
}

// The first screen of a large file is shown, read-only, long before the load ends; keys typed
// meanwhile are carried out once the whole text is in (Ctrl+End then goes to the true end, and
// the typed text lands there), never on the part read so far. After the load only what is shown
// is parsed, and the program falls idle.
TEST_F(DocumentLoadTest, FirstScreenShowsWhileTheRestLoadsAndKeysWaitForTheWholeText)
{
    ASSERT_TRUE(started);
    int lines = 0;
    const std::string big = WriteBigFile(lines);

    struct Seen {
        bool shown = false;
        int lineCount = 0;
        bool visible = false;
        bool readOnly = false;
        std::string firstLine;
        bool changedByKeys = false;
    } seen;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (seen.shown)
            return;
        for (CDocument* open : app->m_pTextTemplate->GetDocuments()) {
            auto* doc = dynamic_cast<CTextDoc*>(open);
            if (doc == nullptr || !doc->GetBuffer()->IsLoading() || doc->GetFirstView() == nullptr)
                continue;
            CTextBuffer* buffer = doc->GetBuffer();
            QWidget* view = doc->GetFirstView()->GetWidget();
            seen.shown = true;
            seen.lineCount = buffer->GetLineCount();
            seen.visible = view->isVisible();
            seen.readOnly = buffer->IsReadOnly();
            seen.firstLine = std::string(buffer->GetLine(0));
            testsupport::SaveScreenshot(*frame, "documentload_first_screen");
            // To the end, then a word: neither may act on the lines read so far.
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(view, "zz");
            seen.changedByKeys = buffer->GetLineCount() != seen.lineCount ||
                                 buffer->GetLine(0) != "int x;" || buffer->IsModified() ||
                                 buffer->CanUndo();
        }
    });
    ticker.start();
    auto* doc = dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(big, false, -1, false));
    ticker.stop();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(seen.shown) << "the window came only after the whole file was in";
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_GT(seen.lineCount, 0);
    EXPECT_LT(seen.lineCount, lines);
    EXPECT_EQ(seen.firstLine, "int x;");
    EXPECT_FALSE(seen.changedByKeys);

    // The whole text is in and writable; the keys come after.
    CTextBuffer* buffer = doc->GetBuffer();
    EXPECT_FALSE(buffer->IsLoading());
    EXPECT_FALSE(buffer->IsReadOnly());
    ASSERT_EQ(buffer->GetLineCount(), lines);
    EXPECT_TRUE(WaitFor([&] { return buffer->GetLine(lines - 1) == "zz"; }))
        << "last line: \"" << buffer->GetLine(lines - 1) << '"';
    EXPECT_EQ(buffer->GetLine(lines - 2), "int x;");
    EXPECT_EQ(buffer->GetLine(0), "int x;");
    EXPECT_TRUE(doc->IsModified());
    auto* view = dynamic_cast<CTextEdit*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCursorPos(), (TextPos{2, lines - 1}));
}

// A large file opened at start-up: the work held back for the window's first paint runs as soon
// as the file's first screen is up, while the rest still loads; it neither comes before that
// screen nor waits for the whole file.
TEST_F(DocumentLoadTest, HeldStartUpWorkRunsOnceTheFirstScreenIsUp)
{
    ASSERT_TRUE(started);
    int lines = 0;
    const std::string big = WriteBigFile(lines);

    struct Seen {
        bool ran = false;
        bool documentShown = false;
        bool loading = false;
    } seen;
    CStartupJobs::Hold();
    CStartupJobs::Post(frame, [&] {
        seen.ran = true;
        for (CDocument* open : app->m_pTextTemplate->GetDocuments())
            if (auto* doc = dynamic_cast<CTextDoc*>(open);
                doc != nullptr && doc->GetFirstView() != nullptr) {
                seen.documentShown = doc->GetFirstView()->GetWidget()->isVisible();
                seen.loading = doc->GetBuffer()->IsLoading();
            }
    });
    auto* doc = dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(big, false, -1, false));
    const bool stillHeld = CStartupJobs::IsHeld();
    CStartupJobs::Release();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(stillHeld) << "the held work waited past the whole load";
    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(seen.documentShown) << "the held work ran before the file's first screen";
    EXPECT_TRUE(seen.loading) << "the held work waited for the whole file";
    EXPECT_EQ(doc->GetBuffer()->GetLineCount(), lines);
    // The window opened while the work was held has its document icon all the same.
    ASSERT_NE(doc->GetFirstView()->GetParentFrame(), nullptr);
    EXPECT_FALSE(doc->GetFirstView()->GetParentFrame()->windowIcon().isNull());
}

// Once a large file is in, its view knows the parser states of what it has shown and nothing
// more: nothing goes on through the millions of lines below while the program waits.
TEST_F(DocumentLoadTest, AfterTheLoadOnlyTheShownLinesAreParsed)
{
    ASSERT_TRUE(started);
    int lines = 0;
    const std::string big = WriteBigFile(lines);
    auto* doc = dynamic_cast<CTextDoc*>(app->OpenDocumentAtLine(big, false, -1, false));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetBuffer()->GetLineCount(), lines);
    auto* view = dynamic_cast<CTextEdit*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetParser(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return view->GetParsedLineCount() > 0; }))
        << "the view was never painted";
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const long long parsed = view->GetParsedLineCount();
    EXPECT_LE(parsed, 4LL * (view->VisibleLines() + 1)) << "visible lines " << view->VisibleLines();
    EXPECT_FALSE(view->HasPendingParse());
    while (idle.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Repaints of the shown rows (the caret blinks) parse those rows again, and only them.
    EXPECT_LE(view->GetParsedLineCount() - parsed, view->VisibleLines() + 1);
}
