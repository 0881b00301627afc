// The tip of the day against tips files (CR LF, long lines, the last tip, no tip, a folder), its
// place between showings, its painting; and the splash window.
#include "tipdlg.h"

#include "controlid.h"
#include "options.h"
#include "scriptedpromptservice.h"
#include "shelldialogs.h"
#include "shelltestsupport.h"
#include "splashwnd.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace
{

const char TIPS[] = "; comment\r\n"
                    "\r\n"
                    " indented\r\n"
                    "\tafter a tab\r\n"
                    "First tip\r\n"
                    "Three\\nwords\\pshown\r\n"
                    "Keep \\\\n and \\x and \\\\\\\\p\n"
                    "Last tip without line end";

class TipTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        theOptions.m_StartUp = 1;
        theOptions.m_FilePos = 0;
        theOptions.m_TimeStamp.clear();
    }
    void Write(const std::string& text, time_t mtime = 1700000000)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("Tips_english.txt"), text));
        utimbuf times{mtime, mtime};
        ASSERT_EQ(utime(m_folder.File("Tips_english.txt").c_str(), &times), 0);
    }
    std::unique_ptr<CTipDlg> Open() { return std::make_unique<CTipDlg>(nullptr, m_folder.Path()); }

    AppInstance m_app;
    CScriptedPromptService m_prompts;
    testsupport::TempFolder m_folder{"tipdlg_test"};
};

TEST_F(TipTest, ShowsTheTipsInOrderWithEscapesAndStartsAgainAfterTheLast)
{
    Write(TIPS);
    auto tip = Open();
    ASSERT_TRUE(tip->HasTipsFile());
    const std::string expected[] = {
        "First tip\n",
        // A backslash-n is a blank and a line break, a backslash-p an empty line.
        "Three \nwords\n\nshown\n",
        // Two backslashes stay and take the next character literally (here a third backslash,
        // so the fourth escapes the "p"); other escapes stay.
        "Keep \\\\n and \\x and \\\\\\\n\n\n",
        "Last tip without line end",
        "First tip\n",
    };
    EXPECT_EQ(tip->TipText(), expected[0]);
    for (size_t i = 1; i < std::size(expected); ++i) {
        ASSERT_TRUE(tip->ReadNextTip());
        EXPECT_EQ(tip->TipText(), expected[i]) << i;
    }
    EXPECT_TRUE(m_prompts.Prompts().empty());
}

TEST_F(TipTest, GoesOnWhereTheLastShowingStoppedUntilTheFileChanges)
{
    Write(TIPS);
    Open().reset();
    EXPECT_EQ(theOptions.m_TimeStamp.empty(), false);
    EXPECT_EQ(theOptions.m_TimeStamp.back() != '\n', true);
    const int afterFirst = theOptions.m_FilePos;
    EXPECT_EQ(afterFirst, static_cast<int>(std::string(TIPS).find("Three")));
    {
        auto tip = Open();
        EXPECT_EQ(tip->TipText(), "Three \nwords\n\nshown\n");
    }
    // The same file with another modification time starts with its first tip again.
    Write(TIPS, 1700000100);
    auto tip = Open();
    EXPECT_EQ(tip->TipText(), "First tip\n");
    tip.reset();
    EXPECT_EQ(theOptions.m_FilePos, afterFirst);

    // A position the file cannot seek to is reported, and no tip is read.
    theOptions.m_FilePos = -5;
    tip = Open();
    ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_prompts.MessageBoxes()[0].text, "Problems while reading the tip file.");
    EXPECT_TRUE(tip->TipText().empty());
    EXPECT_TRUE(tip->ReadNextTip());
    EXPECT_EQ(tip->TipText(), "First tip\n");
    // A position past the end (the file became shorter) starts again at the first tip.
    tip.reset();
    theOptions.m_FilePos = 1 << 20;
    tip = Open();
    EXPECT_EQ(tip->TipText(), "First tip\n");
}

TEST_F(TipTest, LongLinesAreReadInPiecesOf999Characters)
{
    const std::string exact(998, 'e');
    const std::string longLine(1500, 'x');
    Write(exact + "\r\n" + longLine + "\r\n");
    auto tip = Open();
    // 998 characters and the CR LF read as one line end make one line of 999.
    EXPECT_EQ(tip->TipText(), exact + "\n");
    ASSERT_TRUE(tip->ReadNextTip());
    EXPECT_EQ(tip->TipText(), std::string(999, 'x'));
    ASSERT_TRUE(tip->ReadNextTip());
    EXPECT_EQ(tip->TipText(), std::string(501, 'x') + "\n");
}

TEST_F(TipTest, AFileWithoutATipOrAFolderCountsAsMissingAndOnlyBeeps)
{
    const struct {
        const char* name;
        std::optional<std::string> content; // nothing: a folder in the file's place
    } cases[] = {
        {"missing", std::string()},
        {"empty", std::string()},
        {"only skipped lines", std::string("; a\r\n\r\n b\r\n\tc\r\n;")},
        {"folder", std::nullopt},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder folder("tipdlg_none");
        const std::string path = folder.File("Tips_english.txt");
        if (!c.content) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else if (std::string(c.name) != "missing") {
            ASSERT_TRUE(testsupport::WriteWholeFile(path, *c.content));
        }
        m_prompts.Clear();
        theOptions.m_FilePos = 7;
        {
            CTipDlg tip(nullptr, folder.Path());
            EXPECT_FALSE(tip.HasTipsFile()) << c.name;
            // DoModal shows nothing: it would hang here otherwise.
            EXPECT_EQ(tip.DoModal(), IDOK) << c.name;
            EXPECT_FALSE(tip.ReadNextTip());
        }
        EXPECT_EQ(m_prompts.BeepCount(), 1) << c.name;
        EXPECT_EQ(theOptions.m_FilePos, 7) << c.name;
    }
}

TEST_F(TipTest, APipeInTheFilesPlaceCountsAsMissingWithoutWaiting)
{
    testsupport::TempFolder folder("tipdlg_pipe");
    const std::string path = folder.File("Tips_english.txt");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    m_prompts.Clear();
    testsupport::FifoDeadline deadline(path, std::chrono::seconds(5));
    {
        CTipDlg tip(nullptr, folder.Path());
        EXPECT_FALSE(tip.HasTipsFile());
        EXPECT_EQ(tip.DoModal(), IDOK);
    }
    EXPECT_FALSE(deadline.Fired()) << "the dialog waited on the pipe";
    EXPECT_EQ(m_prompts.BeepCount(), 1);
}

TEST_F(TipTest, CloseStoresTheStartUpChoiceEscapeDoesNot)
{
    Write(TIPS);
    {
        auto tip = Open();
        tip->show();
        auto* startup = FindControl<QCheckBox>(tip.get(), CTipDlg::IDC_STARTUP);
        ASSERT_NE(startup, nullptr);
        EXPECT_TRUE(startup->isChecked());
        startup->click();
        QTest::keyClick(tip.get(), Qt::Key_Escape);
        EXPECT_EQ(theOptions.m_StartUp, 1);
    }
    theOptions.m_FilePos = 0;
    {
        auto tip = Open();
        tip->show();
        auto* startup = FindControl<QCheckBox>(tip.get(), CTipDlg::IDC_STARTUP);
        startup->click();
        // "Next tip" puts the start-up flag back into the check box.
        FindControl<QPushButton>(tip.get(), CTipDlg::IDC_NEXT_TIP)->click();
        EXPECT_EQ(tip->TipText(), "Three \nwords\n\nshown\n");
        EXPECT_TRUE(startup->isChecked());
        startup->click();
        FindControl<QPushButton>(tip.get(), IDOK)->click();
        EXPECT_EQ(tip->result(), QDialog::Accepted);
        EXPECT_EQ(theOptions.m_StartUp, 0);
    }
    auto tip = Open();
    EXPECT_FALSE(tip->m_bStartup);
    WhenModal("CTipDlg", [](QDialog* modal) {
        FindControl<QPushButton>(modal, IDOK)->click();
        return true;
    });
    EXPECT_EQ(tip->DoModal(), IDOK);
}

TEST_F(TipTest, PaintsTheBulbHeadingAndTip)
{
    Write(TIPS);
    auto tip = Open();
    ASSERT_TRUE(tip->ReadNextTip());
    tip->show();
    const QImage shot = tip->grab().toImage();
    const QRect frame = FindControl(tip.get(), CTipDlg::IDC_TIP_FRAME)->geometry();
    const QRect text = FindControl(tip.get(), CTipDlg::IDC_TIPSTRING)->geometry();
    const QColor shadow = QApplication::palette().color(QPalette::Dark);
    const QColor window = QApplication::palette().color(QPalette::Base);
    // The strip left of the text is in the shadow colour, the tip's field in the window colour
    // with the text drawn on it.
    EXPECT_EQ(shot.pixel(frame.left() + 3, frame.bottom() - 3), shadow.rgb());
    EXPECT_EQ(shot.pixel(text.right() - 1, text.bottom() - 1), window.rgb());
    int ink = 0;
    for (int y = text.top(); y < text.top() + 60; ++y)
        for (int x = text.left(); x < text.right(); ++x)
            ink += shot.pixel(x, y) != window.rgb();
    EXPECT_GT(ink, 50);
}

TEST_F(TipTest, TheShippedTipsLieBesideTheProgramsAndAllAreTips)
{
    theOptions.m_TimeStamp = "never";
    auto tip = std::make_unique<CTipDlg>(nullptr, OSTRAKINE_BIN_DIR);
    ASSERT_TRUE(tip->HasTipsFile()) << tip->TipsPath();
    const std::string first = tip->TipText();
    int count = 1;
    for (; count < 100; ++count) {
        ASSERT_TRUE(tip->ReadNextTip());
        ASSERT_GT(tip->TipText().size(), 20u);
        EXPECT_EQ(tip->TipText().find('\\'), std::string::npos) << tip->TipText();
        if (tip->TipText() == first)
            break;
    }
    EXPECT_GE(count, 10);
    tip->show();
    EXPECT_TRUE(SaveScreenshot(*tip, "tip-of-the-day"));
}

TEST_F(TipTest, AtStartUpTheTipShowsOnlyWhenItsOptionIsOn)
{
    Write(TIPS);
    theOptions.m_StartUp = 0;
    EXPECT_FALSE(ShowTipAtStartupIfWanted(m_folder.Path()));
    theOptions.m_StartUp = 1;
    int shown = 0;
    WhenModal("CTipDlg", [&shown](QDialog* modal) {
        ++shown;
        modal->reject();
        return true;
    });
    EXPECT_TRUE(ShowTipAtStartupIfWanted(m_folder.Path()));
    EXPECT_EQ(shown, 1);
    // Without a tips file the start-up tip and the Help command only beep.
    testsupport::TempFolder empty("tipdlg_empty");
    EXPECT_TRUE(ShowTipAtStartupIfWanted(empty.Path()));
    RunTipOfTheDay(empty.Path());
    EXPECT_EQ(m_prompts.BeepCount(), 2);
}

TEST(SplashTest, ShowsWhenAllowedAndTheFirstPressOnlyRemovesIt)
{
    AppInstance app;
    CSplashWnd::EnableSplash(false);
    CSplashWnd::ShowSplash();
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);

    CSplashWnd::EnableSplash(true);
    QLineEdit field;
    field.show();
    CSplashWnd::ShowSplash();
    CSplashWnd* splash = CSplashWnd::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(512, 373));
    EXPECT_TRUE(splash->isVisible());
    CSplashWnd::ShowSplash();
    EXPECT_EQ(CSplashWnd::Instance(), splash);
    EXPECT_TRUE(SaveScreenshot(*splash, "splash"));
    // The first key goes to nobody but the splash window, which goes.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_EQ(field.text(), "");
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text(), "b");

    // A mouse press likewise; other events pass.
    CSplashWnd::ShowSplash();
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    QTest::mouseMove(&field, QPoint(3, 3));
    EXPECT_NE(CSplashWnd::Instance(), nullptr);
    QTest::mousePress(&field, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    QTest::mouseRelease(&field, Qt::RightButton, {}, QPoint(3, 3));

    // Left alone it goes after four seconds.
    CSplashWnd::ShowSplash();
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    EXPECT_TRUE(WaitFor([] { return CSplashWnd::Instance() == nullptr; }, 30000));
    CSplashWnd::EnableSplash(false);
}

} // namespace
