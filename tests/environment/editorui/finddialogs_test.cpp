// The Find and Replace dialogs driven through their controls, with their histories in the
// registry sandbox and their messages answered by the scripted prompts.
#include "controlid.h"
#include "editorcommands.h"
#include "editoruitest.h"
#include "finddialog.h"
#include "mrutrackselcombobox.h"
#include "registrystore.h"
#include "replacedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace editoruitest;

namespace
{

// The section names given to the two helpers below are appended to this key, under the current
// user's hive.
const char* const kAppKey = "Software\\Pellwick\\Ostrakine Development Environment";

// Entries are numbered from 1 with the newest first, so "Find%d" yields "Find1" for the first
// text. The format must contain "%d", or the replace throws. A failed ASSERT ends only this
// helper, not the calling test.
void SetHistory(const char* section, const char* format, const std::vector<std::string>& texts)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string name = format;
        name.replace(name.find("%d"), 2, std::to_string(i + 1));
        ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, std::string(kAppKey) + "\\" + section,
                                        name, texts[i]));
    }
}

std::string HistoryValue(const char* section, const char* name)
{
    return registry::GetString(RegHive::CurrentUser, std::string(kAppKey) + "\\" + section, name)
        .value_or("<none>");
}

// Runs action on the next modal dialog once it shows; fails the test when none shows in time.
void WhenModal(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    // The counter lives on the heap because this function returns before the first tick. Each of
    // the two ways to finish deletes it once.
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The timer stops before the action runs, since the action may itself process events
            // and a further tick would run it a second time. The timer is released with
            // deleteLater because it is still emitting its signal.
            timer->stop();
            action(dialog);
            timer->deleteLater();
            delete tries;
        } else if (++*tries > 400) {
            timer->stop();
            ADD_FAILURE() << "no modal dialog showed";
            timer->deleteLater();
            delete tries;
        }
    });
    // At 25 ms a tick, the failure comes after 401 ticks without a dialog, about ten seconds.
    timer->start(25);
}

using FindDialogs = EditViewTest;

TEST_F(FindDialogs, FindOpensWithTheNewestHistoryEntryAndSearchesAgainFromTheTop)
{
    // The history has to be in the registry before the dialog is created; its first entry then
    // becomes the initial text.
    SetHistory("Settings\\FindReplace\\MRUFind", "Find%d", {"gamma", "beta"});
    Load({"alpha", "beta gamma"});
    CFindDialog dialog(&view);
    dialog.show();
    auto* what = FindControl<CMRUTrackSelComboBox>(&dialog, 8605);
    auto* next = FindControl<QPushButton>(&dialog, 1);
    ASSERT_NE(what, nullptr);
    EXPECT_EQ(what->currentText(), "gamma");
    EXPECT_EQ(what->count(), 2);
    EXPECT_TRUE(next->isEnabled());
    what->setEditText("");
    EXPECT_FALSE(next->isEnabled());

    what->setEditText("delta");
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text, "Cannot find string\"delta\"");
    EXPECT_TRUE(dialog.isVisible());
    // After the failed search the start position is the top of the text, so another click searches
    // all of it.
    EXPECT_EQ(Pos(dialog.m_ptCurrentPos), Pos({0, 0}));

    // Upward from the end of the text, matching case.
    dialog.m_ptCurrentPos = {10, 1};
    what->setEditText("a");
    FindControl<QRadioButton>(&dialog, 8611)->setChecked(true);
    FindControl<QCheckBox>(&dialog, 8604)->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nDirection, 0);
    EXPECT_EQ(Selected(), "a");
    EXPECT_EQ(Pos(Cursor()), Pos({10, 1}));
}

TEST_F(FindDialogs, TheFindCommandRemembersTheSearchAndCancelEmptiesIt)
{
    Load({"one two", "two"});
    view.SetSelection({4, 0}, {7, 0}); // a selection within a line becomes the text
    // The caret stands behind the selected word, so the search skips that word and finds the one
    // on the second line, ending at (3, 1).
    view.SetCursorPos({7, 0});
    WhenModal([](QDialog* dialog) {
        QTest::mouseClick(FindControl<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view.GetLastSearchText(), "two");
    EXPECT_EQ(Pos(Cursor()), Pos({3, 1}));
    // The text is kept in two places: the history list that the dialog offers, and the view's own
    // last search.
    EXPECT_EQ(HistoryValue("Settings\\FindReplace\\MRUFind", "Find1"), "two");
    EXPECT_EQ(HistoryValue("TextEditor\\Find", "FindWhat"), "two");
    WhenModal([](QDialog* dialog) { dialog->reject(); });
    Key(Qt::Key_F, Qt::ControlModifier);
    // After a cancel the view still counts as having a last search, but its text is empty.
    EXPECT_TRUE(view.HasLastSearch());
    EXPECT_EQ(view.GetLastSearchText(), "");
}

TEST_F(FindDialogs, EnterFindsTheHistorysEntryTheDialogOpensWith)
{
    SetHistory("Settings\\FindReplace\\MRUFind", "Find%d", {"beta", "alpha"});
    SetHistory("Settings\\FindReplace\\MRUReplace", "Replace%d", {"BETA"});
    Load({"alpha", "beta", "beta"});
    // Enter on the control that has the focus, as the keyboard gives it; a dialog that Enter
    // leaves open fails the test and is closed.
    const auto enter = [](QDialog* dialog) {
        QWidget* focus = dialog->focusWidget();
        EXPECT_NE(qobject_cast<QComboBox*>(focus), nullptr)
            << (focus ? focus->metaObject()->className() : "no focus");
        QTest::keyClick(focus ? focus : dialog, Qt::Key_Return);
        const bool open = dialog->isVisible();
        if (open)
            dialog->reject();
        return !open;
    };
    bool closed = false;
    WhenModal([&](QDialog* dialog) { closed = enter(dialog); });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(closed) << "Enter did not search";
    EXPECT_EQ(Selected(), "beta");
    EXPECT_EQ(Pos(Cursor()), Pos({4, 1}));
    EXPECT_TRUE(prompts.MessageBoxes().empty());

    // Escape, then the dialog again: it opens with the history's entry once more.
    Caret({4, 1});
    WhenModal([](QDialog* dialog) {
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Escape left the dialog open";
            dialog->reject();
        }
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view.GetLastSearchText(), "");
    closed = false;
    WhenModal([&](QDialog* dialog) { closed = enter(dialog); });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(closed) << "Enter did not search after Escape";
    EXPECT_EQ(Pos(Cursor()), Pos({4, 2}));

    // The Replace dialog's default button is Find Next: Enter selects the next occurrence.
    Caret({0, 0});
    // Find Next leaves this dialog open, so it is rejected by hand to let Ctrl+H return. The
    // buffer must be unchanged even though the history offers "BETA" as a replacement.
    WhenModal([](QDialog* dialog) {
        QWidget* focus = dialog->focusWidget();
        QTest::keyClick(focus ? focus : dialog, Qt::Key_Return);
        dialog->reject();
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Selected(), "beta");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"alpha", "beta", "beta"}));
}

TEST_F(FindDialogs, ReplaceAllInTheWholeFileReplacesAboveTheCaretToo)
{
    Load({"cat one", "cat two", "cat three", "cat four"});
    // Three of the four matches begin before the caret, so a Replace All that ran only from the
    // caret down would report one.
    Caret({5, 2}); // after the third line's "cat"
    WhenModal([](QDialog* dialog) {
        FindControl<CMRUTrackSelComboBox>(dialog, 8605)->setEditText("cat");
        FindControl<CMRUTrackSelComboBox>(dialog, 8609)->setEditText("dog");
        EXPECT_TRUE(FindControl<QRadioButton>(dialog, 8614)->isChecked());
        QTest::mouseClick(FindControl<QPushButton>(dialog, 8608), Qt::LeftButton);
        dialog->reject();
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Lines(buffer),
              (std::vector<std::string>{"dog one", "dog two", "dog three", "dog four"}));
    ASSERT_FALSE(prompts.MessageBoxes().empty());
    EXPECT_EQ(prompts.MessageBoxes().back().text, "4 occurrences of\ncat\nreplaced");

    // Also after stepping: Find Next selected the last one, Replace All still takes all.
    prompts.Clear();
    Load({"ab", "ab", "ab"});
    // This dialog is shown without being modal, so the test can click its buttons directly and
    // needs no WhenModal. Its fields are set before it is shown.
    CReplaceDialog dialog(&view);
    dialog.m_nScope = 1;
    dialog.m_bEnableScopeSelection = false;
    // The search starts on the last line, so Find Next selects its "ab" and the caret lands at (2,
    // 2). Replace All must still reach the two lines above.
    dialog.m_ptCurrentPos = {0, 2};
    dialog.show();
    FindControl<CMRUTrackSelComboBox>(&dialog, 8605)->setEditText("ab");
    FindControl<CMRUTrackSelComboBox>(&dialog, 8609)->setEditText("x");
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8610), Qt::LeftButton);
    EXPECT_EQ(Pos(Cursor()), Pos({2, 2}));
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8608), Qt::LeftButton);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"x", "x", "x"}));
    ASSERT_FALSE(prompts.MessageBoxes().empty());
    EXPECT_EQ(prompts.MessageBoxes().back().text, "3 occurrences of\nab\nreplaced");
}

TEST_F(FindDialogs, ReplaceStepsThroughTheOccurrences)
{
    Load({"cat cat", "dog cat"});
    CReplaceDialog dialog(&view);
    dialog.m_nScope = 1;
    dialog.m_bEnableScopeSelection = false;
    dialog.show();
    FindControl<CMRUTrackSelComboBox>(&dialog, 8605)->setEditText("cat");
    FindControl<CMRUTrackSelComboBox>(&dialog, 8609)->setEditText("tiger");
    EXPECT_FALSE(FindControl<QRadioButton>(&dialog, 8613)->isEnabled());
    auto* replace = FindControl<QPushButton>(&dialog, 8607);
    QTest::mouseClick(replace, Qt::LeftButton); // only selects the first one
    EXPECT_EQ(Lines(buffer)[0], "cat cat");
    EXPECT_EQ(Pos(Cursor()), Pos({3, 0}));
    QTest::mouseClick(replace, Qt::LeftButton); // replaces it and selects the next
    EXPECT_EQ(Lines(buffer)[0], "tiger cat");
    EXPECT_EQ(Selected(), "cat");
    // "tiger" is two characters longer than "cat", so the second match now covers columns 6 to 9.
    EXPECT_EQ(Pos(Cursor()), Pos({9, 0}));
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8608), Qt::LeftButton);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"tiger tiger", "dog tiger"}));
    ASSERT_FALSE(prompts.MessageBoxes().empty());
    // The count includes the one replaced by stepping: one from the Replace button and two from
    // Replace All.
    EXPECT_EQ(prompts.MessageBoxes().back().text, "3 occurrences of\ncat\nreplaced");
    // The count starts again: a further search that finds nothing says so plainly.
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8610), Qt::LeftButton);
    EXPECT_EQ(prompts.MessageBoxes().back().text, "Cannot find string\"cat\"");
    // Both histories were saved after each addition.
    EXPECT_EQ(HistoryValue("Settings\\FindReplace\\MRUFind", "Find1"), "cat");
    EXPECT_EQ(HistoryValue("Settings\\FindReplace\\MRUReplace", "Replace1"), "tiger");
}

TEST_F(FindDialogs, ReplaceAllInTheSelectionOnly)
{
    Load({"ab ab ab ab", "ab"});
    // Each replacement makes the line one character longer, so the end must move from 8 to 11. If
    // it stayed at 8, the third "ab", which by then starts at column 8, would fall outside the
    // block.
    view.SetSelection({0, 0}, {8, 0}); // the first three
    view.SetCursorPos({8, 0});
    WhenModal([](QDialog* dialog) {
        FindControl<CMRUTrackSelComboBox>(dialog, 8605)->setEditText("ab");
        FindControl<CMRUTrackSelComboBox>(dialog, 8609)->setEditText("xyz");
        // A selection in the view makes the dialog open with the selection as its scope.
        EXPECT_TRUE(FindControl<QRadioButton>(dialog, 8613)->isChecked());
        QTest::mouseClick(FindControl<QPushButton>(dialog, 8608), Qt::LeftButton);
        dialog->reject();
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    // The block's end moved with every longer replacement on its line.
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"xyz xyz xyz ab", "ab"}));
    EXPECT_EQ(prompts.MessageBoxes().back().text, "3 occurrences of\nab\nreplaced");
    TextPos start;
    TextPos end;
    view.GetSelection(start, end);
    EXPECT_EQ(Pos(start), Pos({0, 0})) << "the selection comes back";
    // Cancel emptied the texts that the view writes back.
    EXPECT_EQ(HistoryValue("TextEditor\\Replace", "FindWhat"), "");
    EXPECT_EQ(HistoryValue("Settings\\FindReplace\\MRUFind", "Find1"), "ab");
}

TEST_F(FindDialogs, ReplaceWithAnEmptyFindTextDoesNothing)
{
    Load({"abc"});
    CReplaceDialog dialog(&view);
    dialog.m_nScope = 1;
    dialog.show();
    FindControl<CMRUTrackSelComboBox>(&dialog, 8605)->setEditText("");
    FindControl<CMRUTrackSelComboBox>(&dialog, 8609)->setEditText("x");
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, 8610)->isEnabled());
    // Find Next is checked for being disabled, while for these two buttons only the outcome
    // counts: a click must leave the text alone.
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8608), Qt::LeftButton);
    QTest::mouseClick(FindControl<QPushButton>(&dialog, 8607), Qt::LeftButton);
    EXPECT_EQ(Lines(buffer)[0], "abc");
}

} // namespace
