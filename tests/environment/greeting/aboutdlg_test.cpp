// The About box: the version from the program's own version block, the credits over the
// background picture, closing by a click, and the maker's link.
#include "aboutdlg.h"

#include "controlid.h"
#include "creditsctrl.h"
#include "scriptedpromptservice.h"
#include "shellbitmaps.h"
#include "shelltestsupport.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Each test builds its own CAboutDlg and checks it through its accessors, through child controls
// looked up by id, and through synthetic clicks and keys. The fixture holds the application
// instance and the scripted prompt service; as members they outlive the dialogs, which are locals
// of the test bodies. Message boxes end up in m_prompts, where a test can read their text. Slow
// results, such as the answer of the link's opener, are polled with a time limit.
class AboutTest : public ::testing::Test
{
  protected:
    AppInstance m_app;
    CScriptedPromptService m_prompts;
};

TEST_F(AboutTest, ShowsTheProductVersionOfTheProgramsVersionBlock)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.VersionText(), OSTRAKINE_VERSION);
    auto* version = FindControl<QLabel>(&dialog, CAboutDlg::IDC_VERSION);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), OSTRAKINE_VERSION);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The dialog was never shown, so construction alone is enough to register it as the instance.
    EXPECT_EQ(CAboutDlg::Instance(), &dialog);
}

TEST_F(AboutTest, CreditsNameTheLibrariesOverTheBackgroundPicture)
{
    CAboutDlg dialog;
    CCreditsCtrl* credits = dialog.Credits();
    ASSERT_NE(credits, nullptr);
    // The credits lie over the placeholder and scroll every 20 milliseconds.
    EXPECT_EQ(credits->geometry(), FindControl(&dialog, CAboutDlg::IDC_CREDITS)->geometry());
    EXPECT_EQ(credits->m_nTimerSpeed, 20);
    EXPECT_EQ(credits->m_crBackground, 0xFFFFFFu);
    const std::string markup = credits->GetMarkup();
    EXPECT_EQ(markup.find('\n'), std::string::npos);
    // A reverse search limited to position 0 is a prefix test: it gives 0 only when the markup
    // begins with these sixteen line breaks.
    EXPECT_EQ(
        markup.rfind("<p><br><br><br><br><br><br><br><br><br><br><br><br><br><br><br><br>", 0), 0u);
    size_t separators = 0;
    // The search resumes one character after each hit, so every separator picture is counted once
    // and the loop ends at npos.
    for (size_t at = markup.find("<img src='#252'>"); at != std::string::npos;
         at = markup.find("<img src='#252'>", at + 1))
        ++separators;
    EXPECT_EQ(separators, 5u);
    for (const char* part :
         {"Ostrakine Development Environment", "Qt", "GNU Lesser General Public License", "Boost",
          "Boost Software License", "LZO", "GNU General Public License", "zlib", "zlib License"})
        EXPECT_NE(markup.find(part), std::string::npos) << part;
    const auto& targets = credits->LinkTargets();
    for (const char* site : {"https://www.qt.io/", "https://www.boost.org/", "https://zlib.net/"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), site), targets.end()) << site;
    // The tall content scrolls; its first rows are the empty lines above the title.
    EXPECT_GT(credits->ContentHeight(), credits->height());

    // The background callback paints the About box's picture, not a plain colour.
    const QImage background = LoadShellBitmap(IDB_CREDITS_BACK);
    // A null image would have no size and no middle pixel to compare, so the test stops here.
    ASSERT_FALSE(background.isNull());
    QImage painted(credits->size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&painted);
        credits->m_pBackgroundPaint(painter, painted.rect(), false, 0xFFFFFF);
    }
    // The same coordinates are read in both images, so the test holds only if the picture is drawn
    // unscaled from the top left corner.
    const QPoint probe(background.width() / 2, background.height() / 2);
    EXPECT_EQ(painted.pixel(probe), background.pixel(probe));
}

TEST_F(AboutTest, AClickOnTheWindowClosesItButNotOneOnTheCredits)
{
    {
        CAboutDlg dialog;
        dialog.show();
        QTest::mouseClick(dialog.Credits(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_TRUE(dialog.isVisible());
        // Three pixels in from the left and bottom edges the click meets the window itself, not
        // the credits.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, dialog.height() - 3));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The dialog object still exists here, so it is closing, not destruction, that clears the
        // instance.
        EXPECT_EQ(CAboutDlg::Instance(), nullptr);
    }
    CAboutDlg dialog;
    // The handler has to be in place before DoModal, which does not return until the dialog is
    // closed.
    WhenModal("CAboutDlg", [](QDialog* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

TEST_F(AboutTest, TheMakersLinkOpensWithoutHoldingUpTheWindow)
{
    CAboutDlg dialog;
    dialog.show();
    auto* link = FindControl<QPushButton>(&dialog, CAboutDlg::IDC_WEB);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Pellwick");
    {
        FakeOpener opener(15);
        link->click();
        // The opener's done file is still absent when click() returns, which proves that the click
        // did not wait for the opener to finish.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(opener.DoneFile())));
        ASSERT_TRUE(WaitFor([&] { return !opener.Args().empty(); }, 20000));
        EXPECT_EQ(opener.Args(), std::string(ABOUT_WEB_ADDRESS) + "|");
    }
    // An opener that fails is reported once it has answered.
    FakeOpener failing(0, 3);
    link->click();
    // The failure arrives after click() has returned, so the message box is awaited instead of
    // being expected at once.
    ASSERT_TRUE(WaitFor([&] { return !m_prompts.MessageBoxes().empty(); }, 20000));
    EXPECT_EQ(m_prompts.MessageBoxes()[0].text, "Cannot open the specified URL.");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AboutTest, Screenshot)
{
    CAboutDlg dialog;
    dialog.show();
    CCreditsCtrl* credits = dialog.Credits();
    // Scroll until the title and the first sections are in view.
    while (credits->ScrollOffset() < 200)
        credits->ScrollStep();
    EXPECT_TRUE(SaveScreenshot(dialog, "about"));
    // Scrolling goes on from the offset of the first picture, so the two screenshots show
    // different parts of the credits.
    while (credits->ScrollOffset() < 520)
        credits->ScrollStep();
    EXPECT_TRUE(SaveScreenshot(dialog, "about-credits"));
}

} // namespace
