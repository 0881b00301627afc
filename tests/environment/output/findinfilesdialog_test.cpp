// The Find in Files dialog alone: its controls and when Find is enabled, the regular-expression
// building blocks and what they mean to the find engine, the checks before Find, and the
// histories and options it keeps.
#include "findinfilesdialog.h"
#include "settingsapp.h"

#include "controlid.h"
#include "mrutrackselcombobox.h"
#include "options.h"
#include "registrystore.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testsupport.h"
#include "winapp.h"

#include <boost/regex.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Drives the dialog on its own: each test builds one or more dialogs, sets controls found by
// number, and reads back the widgets, the recorded message boxes and theOptions. Input reaches the
// dialog through its child widgets or by calling accept() and reject() directly, so no modal loop
// runs. theOptions is global and outlives a dialog, which is why options set before construction
// show up in the controls and why one accepted dialog decides what the next one shows. The members
// of the fixture surround every dialog, since the dialogs are locals of the test bodies.
class FindInFilesDialogTest : public ::testing::Test
{
  protected:
    // The body runs once all members are built, so the reset has the last word. Without it the
    // options of one test, such as the subfolders flag set below, would leak into the next through
    // the global.
    FindInFilesDialogTest() { theOptions = COptions(); }

    // Callers dereference the result at once, so id has to name a control of exactly the requested
    // kind.
    static QComboBox* Box(QDialog& dialog, int id) { return FindControl<QComboBox>(&dialog, id); }
    static QCheckBox* Check(QDialog& dialog, int id) { return FindControl<QCheckBox>(&dialog, id); }
    static QPushButton* Find(QDialog& dialog) { return FindControl<QPushButton>(&dialog, 1); }
    static QLineEdit* FindEdit(QDialog& dialog)
    {
        // Qt gives a combo box a line edit only while it is editable; for a plain drop-down list
        // this would be null.
        return Box(dialog, CFindInFilesDialog::IDC_FIND)->lineEdit();
    }

    // Members are built from top to bottom and destroyed in reverse, so qt has to stay first: it
    // exists before anything that may need Qt and goes after it.
    AppInstance qt;
    testsupport::RegistrySandbox registry;
    CSettingsApp app;
    testsupport::TempFolder folder;
    CScriptedPromptService prompts;
};

} // namespace

TEST_F(FindInFilesDialogTest, ControlsAndWhenFindIsEnabled)
{
    // Set before the dialog is constructed, because the checks further down expect the controls to
    // start from these values. The output number counts from 0, so 1 means the second radio
    // button.
    theOptions.m_IncludeSubFolders = 1;
    theOptions.m_OutputBuffer = 1;
    CFindInFilesDialog dialog;
    // The path can only be given after construction, so the dialog must derive its folder later
    // than that. From abc/prj/abc.osp it drops the file name and then prj, which leaves abc.
    dialog.m_strProjectPath = folder.File("abc/prj/abc.osp");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Find in files");
    EXPECT_EQ(ControlId(&dialog), 211);
    // Both ends are included, eleven controls in all; the id in the message names the one that is
    // missing.
    for (int id = 1123; id <= 1133; ++id)
        EXPECT_NE(FindControl<QWidget>(&dialog, id), nullptr) << id;
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 1127)->text(), "&...");
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 1124)->text(), ">");
    // The file types start at the first of the six entries; the folder above the project's.
    QComboBox* types = Box(dialog, CFindInFilesDialog::IDC_FILE_TYPES);
    ASSERT_EQ(types->count(), 6);
    EXPECT_EQ(types->currentText(), "*.c;*.cpp;*.cxx;*.h;*.hpp;*.inl");
    EXPECT_EQ(types->itemText(5), "*.*");
    EXPECT_EQ(Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)->currentText().toStdString(),
              folder.File("abc"));
    EXPECT_TRUE(Check(dialog, CFindInFilesDialog::IDC_SUBFOLDERS)->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, CFindInFilesDialog::IDC_OUTPUT_2)->isChecked());

    // No text yet: Find waits for one.
    EXPECT_FALSE(Find(dialog)->isEnabled());
    // From here one of the three texts is changed at a time while the other two stay filled, so
    // each change of the button's state has a single cause.
    QTest::keyClicks(FindEdit(dialog), "x");
    EXPECT_TRUE(Find(dialog)->isEnabled());
    types->setEditText("");
    EXPECT_FALSE(Find(dialog)->isEnabled());
    // Picking a list entry fills the edit without any typing, so the button has to follow this
    // route as well as the keyboard.
    types->setCurrentIndex(3);
    EXPECT_TRUE(Find(dialog)->isEnabled());
    Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)->setEditText("");
    EXPECT_FALSE(Find(dialog)->isEnabled());
    SaveScreenshot(dialog, "findinfilesdialog");
}

TEST_F(FindInFilesDialogTest, BuildingBlocksMeanWhatTheirNamesSay)
{
    CFindInFilesDialog dialog;
    dialog.show();
    // The menu: its commands in order, with separators after "Group", "x to y Matches" and
    // "End of Word".
    std::unique_ptr<QMenu> menu(dialog.CreateTokenMenu());
    EXPECT_EQ(menu->objectName(), "IDR_POPUP_REGULAREXPRESSION");
    std::vector<std::string> items;
    // A separator is written as "-", so one comparison covers the texts, their order and the
    // places of the separators.
    for (QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Any Character",
                                               "Character in Set",
                                               "Character not in Set",
                                               "Group",
                                               "-",
                                               "0 or one Match",
                                               "0 or more Matches",
                                               "1 or more Matches",
                                               "x Matches",
                                               "x to y Matches",
                                               "-",
                                               "Start of Line",
                                               "End of Line",
                                               "Start of Word",
                                               "End of Word",
                                               "-",
                                               "White Space",
                                               "Alphanumeric Character",
                                               "Letter",
                                               "Capital Letter",
                                               "Small Letter",
                                               "Decimal Digit",
                                               "Hexadecimal Digit",
                                               "Word Character"}));

    // Each block on an empty box: the text typed and where the caret stands; then what the
    // expression finds in the engine's syntax (the dialog checks with the same library).
    struct Case {
        unsigned id;
        std::string fill; // typed at the caret afterwards
        std::string text;
        // Each must contain a match. When this is empty and misses is too, only the inserted text
        // is compared.
        std::vector<std::string> matches;
        // An empty string means no such check, so the empty text itself cannot be used as a
        // counterexample.
        std::string misses;
    };
    // The repeat counts stand alone here with nothing before them to repeat, so they are not
    // compiled. A counterexample of several characters needs each of them to fail: "7:" shows that
    // neither a digit nor a colon is a letter.
    const Case cases[] = {
        {33401, "", ".", {"a"}, ""},
        {33402, "ab", "[ab]", {"b"}, "c"},
        {33403, "ab", "[^ab]", {"c"}, "ab"},
        {33408, "ab", "(ab)", {"xaby", "ab"}, "(a"},
        {33413, "2", "{2}", {}, ""},
        {33414, "2", "{2,}", {}, ""},
        {33404, "", "\\A", {"x"}, ""},
        {33406, "", "\\<", {"x"}, ""},
        {33415, "", "\\s+", {" ", "\t"}, "x"},
        {33416, "", "[[:alnum:]]", {"x", "7"}, ":"},
        {33417, "", "[[:alpha:]]", {"x"}, "7:"},
        {33421, "", "\\u", {"X"}, "x"},
        {33422, "", "\\l", {"x"}, "X"},
        {33418, "", "\\d", {"7"}, "x"},
        {33419, "", "[[:xdigit:]]", {"f"}, "g:"},
        {33420, "", "\\w", {"_"}, ":"},
    };
    QLineEdit* edit = FindEdit(dialog);
    QCheckBox* regularExpression = Check(dialog, CFindInFilesDialog::IDC_REGULAR_EXPRESSION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        edit->clear();
        // Switched off for each case, so that finding it on afterwards proves the command did it.
        regularExpression->setChecked(false);
        dialog.OnInsertToken(c.id);
        EXPECT_TRUE(regularExpression->isChecked());
        // The insertion also tests the caret. With "[]" and the caret between the brackets, "ab"
        // gives "[ab]"; a caret left at the end would give "[]ab".
        edit->insert(QString::fromStdString(c.fill));
        EXPECT_EQ(edit->text().toStdString(), c.text);
        if (c.matches.empty() && c.misses.empty())
            continue;
        // Boost throws on an expression it cannot parse, so a malformed block fails the test here,
        // before any search.
        const boost::regex expression(c.text, boost::regex::normal);
        // The search accepts a match anywhere in the text, which is why "xaby" counts for "(ab)".
        for (const std::string& text : c.matches) {
            EXPECT_TRUE(boost::regex_search(text, expression)) << text;
        }
        if (!c.misses.empty()) {
            EXPECT_FALSE(boost::regex_search(c.misses, expression)) << c.misses;
        }
    }

    // A block replaces the selection that the box remembered.
    edit->setText("abcdef");
    auto* box = static_cast<CMRUTrackSelComboBox*>(Box(dialog, CFindInFilesDialog::IDC_FIND));
    // The end is exclusive: 2 to 4 covers "cd", so "ab", "[]" and "ef" remain, and the caret at 3
    // stands between the brackets.
    box->m_selStart = 2;
    box->m_selEnd = 4;
    dialog.OnInsertToken(33402);
    EXPECT_EQ(edit->text(), "ab[]ef");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // A caret placed with the keys counts too, once the focus moves on to the ">" button.
    edit->setText("word");
    edit->setCursorPosition(2);
    // Sent directly to the edit, so the step does not depend on the window having the focus. The
    // box must now remember the caret at 2: with the old range 2 to 4 the block would replace "rd"
    // and leave "wo.".
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leaving);
    dialog.OnInsertToken(33401);
    EXPECT_EQ(edit->text(), "wo.rd");
    // A command without a text inserts nothing, and still asks for a regular expression.
    regularExpression->setChecked(false);
    dialog.OnInsertToken(33409);
    EXPECT_EQ(edit->text(), "wo.rd");
    EXPECT_TRUE(regularExpression->isChecked());
}

TEST_F(FindInFilesDialogTest, ACommentAfterAPossessiveRepeatIsAValidExpression)
{
    // The expression library's parser never came back from it, and the dialog hung.
    CFindInFilesDialog dialog;
    dialog.show();
    FindEdit(dialog)->setText("[a-z]++(?#a word)x");
    // The folder has to exist, as accept() also checks it and would otherwise refuse for that
    // reason.
    Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)
        ->setEditText(QString::fromStdString(folder.Path()));
    Check(dialog, CFindInFilesDialog::IDC_REGULAR_EXPRESSION)->setChecked(true);
    // The expression is checked inside this call, so a parser that does not come back would hold
    // the test here.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.MessageBoxes().empty());
}

TEST_F(FindInFilesDialogTest, FindChecksFolderAndExpressionAndKeepsHistoriesAndOptions)
{
    // Answers are queued beforehand because the boxes appear while accept() is still running.
    prompts.AnswerMessageBox(IDOK);
    prompts.AnswerMessageBox(IDOK);
    prompts.AnswerMessageBox(IDOK);
    {
        CFindInFilesDialog dialog;
        dialog.show();
        // The open parenthesis is harmless as literal text. At first only the folder is wrong;
        // once that is corrected, switching on regular expressions makes the same text the one
        // remaining fault.
        FindEdit(dialog)->setText("(open");
        Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)
            ->setEditText(QString::fromStdString(folder.File("missing")));
        dialog.accept();
        ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
        EXPECT_EQ(prompts.MessageBoxes()[0].text, "The specified directory does not exist.");
        EXPECT_TRUE(dialog.isVisible());

        Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)
            ->setEditText(QString::fromStdString(folder.Path()));
        Check(dialog, CFindInFilesDialog::IDC_REGULAR_EXPRESSION)->setChecked(true);
        dialog.accept();
        ASSERT_EQ(prompts.MessageBoxes().size(), 2u);
        EXPECT_EQ(prompts.MessageBoxes()[1].text, "The expression to search for is invalid.");
        EXPECT_TRUE(dialog.isVisible());

        // The same text searched literally is fine.
        Check(dialog, CFindInFilesDialog::IDC_REGULAR_EXPRESSION)->setChecked(false);
        // Differs from the value the dialog started with, so the option checked below can only be
        // 1 if accept() stored it.
        Check(dialog, CFindInFilesDialog::IDC_MATCH_CASE)->setChecked(true);
        Box(dialog, CFindInFilesDialog::IDC_FILE_TYPES)->setEditText("*.txt");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_strFind, "(open");
        EXPECT_EQ(theOptions.m_CaseSensitive, 1);
        EXPECT_EQ(theOptions.m_FindRegularExpression, 0);
        EXPECT_EQ(theOptions.m_FileTypes, "*.txt");
    }
    // The next dialog shows the last text, folder and options; the histories keep ten.
    for (int i = 0; i < 12; ++i) {
        // A new dialog each round, so whatever it shows has been kept outside the previous one.
        CFindInFilesDialog dialog;
        dialog.show();
        if (i == 0) {
            EXPECT_EQ(FindEdit(dialog)->text(), "(open");
            EXPECT_EQ(Box(dialog, CFindInFilesDialog::IDC_DIRECTORY)->currentText().toStdString(),
                      folder.Path());
            EXPECT_EQ(Box(dialog, CFindInFilesDialog::IDC_FILE_TYPES)->currentText(), "*.txt");
            EXPECT_TRUE(Check(dialog, CFindInFilesDialog::IDC_MATCH_CASE)->isChecked());
        }
        // With "(open" this makes thirteen different texts. The ten newest stay, newest first:
        // "text 11" at 0 down to "text 2" at 9; "(open", "text 0" and "text 1" drop out.
        FindEdit(dialog)->setText(QString("text %1").arg(i));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    CFindInFilesDialog last;
    last.show();
    QComboBox* history = Box(last, CFindInFilesDialog::IDC_FIND);
    ASSERT_EQ(history->count(), 10);
    EXPECT_EQ(history->itemText(0), "text 11");
    EXPECT_EQ(history->itemText(9), "text 2");
    // The same folder was accepted in every round and still takes one entry, so a repeated value
    // is not added again.
    EXPECT_EQ(Box(last, CFindInFilesDialog::IDC_DIRECTORY)->count(), 1);
    // Cancel changes no option.
    Check(last, CFindInFilesDialog::IDC_MATCH_CASE)->setChecked(false);
    last.reject();
    EXPECT_EQ(theOptions.m_CaseSensitive, 1);
}
