// The browse button: when it opens the folder chooser, and what the chosen folder or a cancel
// does to its buddy field.
#include "browsebutton.h"
#include "controlid.h"
#include "scriptedpromptservice.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Drives a CBrowseButton inside a shown dialog, while a scripted prompt service stands in for the
// folder chooser and records each request. A test queues an answer or leaves it out, sends mouse
// or key input, then checks the number of folder prompts and the field's text. Field and button
// are both given the control id 1126, and the callback reads the field at call time to supply the
// start folder.
class BrowseButtonTest : public ::testing::Test
{
  protected:
    BrowseButtonTest()
    {
        dialog.resize(300, 100);
        field = new QLineEdit("/start/here", &dialog);
        SetControlId(field, 1126);
        field->move(0, 0);
        button = new CBrowseButton(
            1126, "Select the directory for the search.", 0,
            [this] { return field->text().toStdString(); }, &dialog);
        button->setGeometry(200, 0, 40, 30);
        dialog.show();
        QApplication::processEvents();
    }
    int Browses() const
    {
        int count = 0;
        for (const auto& prompt : prompts.Prompts())
            count += prompt.kind == CScriptedPromptService::Kind::Folder;
        return count;
    }

    // Qt needs the application object before any widget, so this member stays ahead of the dialog
    // and is destroyed after it.
    testsupport::AppInstance app;
    CScriptedPromptService prompts;
    QDialog dialog;
    QLineEdit* field = nullptr;
    CBrowseButton* button = nullptr;
};

TEST_F(BrowseButtonTest, AClickChoosesAndAReleaseOffTheButtonDoesNot)
{
    prompts.AnswerFile(std::string("/chosen/folder"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(Browses(), 1);
    EXPECT_EQ(prompts.Prompts().back().text, "Select the directory for the search.");
    EXPECT_EQ(prompts.Prompts().back().request.initialFolder, "/start/here");
    EXPECT_EQ(field->text(), "/chosen/folder");
    EXPECT_TRUE(field->hasFocus() || QApplication::focusWidget() == field);

    // The button is 40 wide, so x = -50 lies left of it; the count stays at the 1 from the click
    // above.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-50, 5));
    EXPECT_EQ(Browses(), 1);
}

TEST_F(BrowseButtonTest, SpaceChoosesAndCancelLeavesTheField)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(Browses(), 1);
    EXPECT_EQ(field->text(), "/start/here"); // cancelled: no answer given
}

} // namespace
