// Long document loads in osw's application, offscreen: the status bar shows how far the load
// has come, Escape stops it and nothing opens (no message, no window, no document), a command of
// another start that comes meanwhile waits until the load is over, and a load left alone opens
// the whole file.
#include "app.h"
#include "ddeclient.h"
#include "inifile.h"
#include "mainframe.h"
#include "shelltestsupport.h"
#include "textdoc.h"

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
