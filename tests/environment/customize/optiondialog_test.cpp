// The Options dialog: each page round-trips the options, refuses an interval that is no integer,
// and writes nothing on Cancel or for a page that was never shown.
#include "optiondialog.h"

#include "controlid.h"
#include "options.h"
#include "scriptedpromptservice.h"
#include "shelldialogs.h"
#include "shelltestsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

namespace
{

// Drives the Options dialog through its own controls and then compares the global theOptions, read
// and written as one snapshot of six values, with what each case expects. Tests look controls up
// by numeric id, press OK or Cancel, and build a new dialog when they need one that starts from
// the current options. A page takes part only once its tab has been visited, so the File page is
// shown before its controls are used. The last tests cover the conversion of minutes to a timer
// period and the command that runs the dialog.
struct Values {
    int showSplash, startUp, loadLastProject, saveBeforeCompilation, saveAutomatic, saveInterval;
    bool operator==(const Values&) const = default;
};

Values Current()
{
    return {theOptions.m_ShowSplash,      theOptions.m_StartUp,
            theOptions.m_LoadLastProject, theOptions.m_SaveBeforeCompilation,
            theOptions.m_SaveAutomatic,   theOptions.m_SaveInterval};
}

void Set(const Values& v)
{
    theOptions.m_ShowSplash = v.showSplash;
    theOptions.m_StartUp = v.startUp;
    theOptions.m_LoadLastProject = v.loadLastProject;
    theOptions.m_SaveBeforeCompilation = v.saveBeforeCompilation;
    theOptions.m_SaveAutomatic = v.saveAutomatic;
    theOptions.m_SaveInterval = v.saveInterval;
}

class OptionDialogTest : public ::testing::Test
{
  protected:
    // Runs after the members are constructed, so the first m_dialog was built from whatever
    // theOptions held before. A dialog that has to start from these values is built after this
    // call.
    void SetUp() override { Set({1, 1, 1, 1, 1, 5}); }

    // The page is needed because ids repeat: 1085 is the splash screen box on the General page and
    // the save before compilation box on the File page.
    QCheckBox* Box(COptionPage& page, int id) { return FindControl<QCheckBox>(&page, id); }
    QLineEdit* Interval() { return FindControl<QLineEdit>(&m_dialog->FilePage(), 1087); }
    // The File page is not created by showing the dialog, only by going to its tab, so this comes
    // before Interval() and the page's check boxes.
    void ShowFilePage()
    {
        m_dialog->show();
        m_dialog->Tabs()->setCurrentIndex(1);
    }
    void PressOk() { FindControl<QPushButton>(m_dialog.get(), IDOK)->click(); }

    // Declared first, so it is constructed before the dialog and destroyed after it.
    AppInstance m_app;
    CScriptedPromptService m_prompts;
    std::unique_ptr<COptionDialog> m_dialog = std::make_unique<COptionDialog>();
};

TEST_F(OptionDialogTest, EveryPageRoundTripsTheOptions)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Options");
    ASSERT_EQ(m_dialog->Tabs()->count(), 2);
    EXPECT_EQ(m_dialog->Tabs()->tabText(0), "General");
    EXPECT_EQ(m_dialog->Tabs()->tabText(1), "File");
    EXPECT_EQ(ControlId(&m_dialog->GenericPage()), 161);
    EXPECT_EQ(ControlId(&m_dialog->FilePage()), 205);

    // The first two cases have opposite flags, so a control tied to the wrong option shows up. The
    // intervals 0 and 120 are the ends of the spin range, and 17 lies inside it.
    const Values cases[] = {{0, 1, 0, 1, 0, 17}, {1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 120}};
    for (const Values& wanted : cases) {
        Set({1, 1, 1, 1, 1, 5});
        m_dialog = std::make_unique<COptionDialog>();
        // Both tabs are visited so that OK stores both pages.
        ShowFilePage();
        m_dialog->Tabs()->setCurrentIndex(0);
        // Taken anew in each round, as the previous dialog and its pages are gone.
        COptionPage& general = m_dialog->GenericPage();
        COptionPage& file = m_dialog->FilePage();
        // The controls show the options as they were when the dialog was built.
        for (int id : {1084, 1085, 1086})
            EXPECT_TRUE(Box(general, id)->isChecked()) << id;
        EXPECT_EQ(Interval()->text(), "5");
        Box(general, 1085)->setChecked(wanted.showSplash);
        Box(general, 1086)->setChecked(wanted.startUp);
        Box(general, 1084)->setChecked(wanted.loadLastProject);
        Box(file, 1085)->setChecked(wanted.saveBeforeCompilation);
        // The box starts checked, so one click clears it. That greys the interval, yet the first
        // case still expects 17 to be stored.
        if (!wanted.saveAutomatic)
            Box(file, 1086)->click();
        Interval()->setText(QString::number(wanted.saveInterval));
        PressOk();
        EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(Current() == wanted) << wanted.saveInterval;
    }
}

TEST_F(OptionDialogTest, TheIntervalMustBeAnIntegerAndIsStoredAsTyped)
{
    ShowFilePage();
    // An empty text is no number and 99999999999 is above the int maximum of 2147483647. 150 is
    // accepted although the spin control ends at 120, and 007 is stored as 7.
    const struct {
        const char* typed;
        std::optional<int> stored; // nothing: refused
    } cases[] = {
        {"", std::nullopt}, {"99999999999", std::nullopt}, {"150", 150}, {"0", 0}, {"007", 7}};
    for (const auto& c : cases) {
        Set({1, 1, 1, 1, 1, 5});
        // A refused case leaves two messages behind, which would spoil the next count.
        m_prompts.Clear();
        Interval()->setText(c.typed);
        PressOk();
        if (c.stored) {
            EXPECT_EQ(m_dialog->result(), QDialog::Accepted) << c.typed;
            EXPECT_EQ(theOptions.m_SaveInterval, *c.stored);
            EXPECT_TRUE(m_prompts.MessageBoxes().empty());
            // OK has closed the dialog, so the next case needs a new one. After a refusal the open
            // dialog is used again.
            m_dialog = std::make_unique<COptionDialog>();
            ShowFilePage();
            continue;
        }
        // Refused: the message, the dialog stays open on the File page, the options unchanged.
        ASSERT_EQ(m_prompts.MessageBoxes().size(), 1u) << c.typed;
        EXPECT_EQ(m_prompts.MessageBoxes()[0].text, "Please enter an integer.");
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->Tabs()->currentIndex(), 1);
        EXPECT_EQ(theOptions.m_SaveInterval, 5);
        // Nor can the page be left for the General page.
        m_dialog->Tabs()->setCurrentIndex(0);
        EXPECT_EQ(m_dialog->Tabs()->currentIndex(), 1);
        // The first message came from OK, the second from trying to change the tab.
        EXPECT_EQ(m_prompts.MessageBoxes().size(), 2u);
    }
}

TEST_F(OptionDialogTest, TheSpinStopsAtItsEndsAndTheIntervalGreysWithTheCheckBox)
{
    ShowFilePage();
    QLineEdit* interval = Interval();
    QWidget* spin = FindControl(&m_dialog->FilePage(), 1089);
    QWidget* minutes = FindControl<QLabel>(&m_dialog->FilePage(), 1091);
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(minutes, nullptr);
    // Two presses go from 2 to 0; the other three must change nothing.
    interval->setText("2");
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(interval, Qt::Key_Down);
    EXPECT_EQ(interval->text(), "0");
    interval->setText("118");
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(interval, Qt::Key_Up);
    EXPECT_EQ(interval->text(), "120");
    // A larger number typed in is taken to the upper end by the spin control.
    interval->setText("500");
    // 500 is first brought down to 120, then the key takes one off, giving 119.
    QTest::keyClick(interval, Qt::Key_Down);
    EXPECT_EQ(interval->text(), "119");
    // Only digits can be typed.
    interval->clear();
    // The letter and the minus sign are dropped, leaving 1 and 2.
    QTest::keyClicks(interval, "1a-2");
    EXPECT_EQ(interval->text(), "12");

    QCheckBox* automatic = Box(m_dialog->FilePage(), 1086);
    automatic->click();
    // The cast gives the list a single element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(interval), spin, minutes})
        EXPECT_FALSE(w->isEnabled());
    automatic->click();
    for (QWidget* w : {static_cast<QWidget*>(interval), spin, minutes})
        EXPECT_TRUE(w->isEnabled());

    // A page built with the automatic save off starts greyed.
    theOptions.m_SaveAutomatic = 0;
    // Destroys the widgets that interval, spin and minutes point to, so the field is looked up
    // again below.
    m_dialog = std::make_unique<COptionDialog>();
    ShowFilePage();
    EXPECT_FALSE(Interval()->isEnabled());
}

TEST_F(OptionDialogTest, CancelAndUnshownPagesWriteNothing)
{
    ShowFilePage();
    m_dialog->Tabs()->setCurrentIndex(0);
    for (int id : {1084, 1085, 1086})
        Box(m_dialog->GenericPage(), id)->click();
    m_dialog->Tabs()->setCurrentIndex(1);
    Box(m_dialog->FilePage(), 1086)->click();
    FindControl<QPushButton>(m_dialog.get(), IDCANCEL)->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    // The extra parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_TRUE(Current() == (Values{1, 1, 1, 1, 1, 5}));

    // OK without a visit to the File page leaves its options alone, even when they changed
    // since the page copied them.
    m_dialog = std::make_unique<COptionDialog>();
    m_dialog->show();
    EXPECT_FALSE(m_dialog->FilePage().IsCreated());
    // Differs from the 5 and 1 the dialog was built with, so a File page that wrote its copy back
    // would be noticed.
    theOptions.m_SaveInterval = 42;
    theOptions.m_SaveAutomatic = 0;
    Box(m_dialog->GenericPage(), 1085)->click();
    PressOk();
    // The leading 0 comes from the General page's click; the 0 and 42 at the end are the values
    // assigned directly.
    EXPECT_TRUE(Current() == (Values{0, 1, 1, 1, 0, 42}));
}

TEST_F(OptionDialogTest, RunsModallyAndGivesItsResult)
{
    // Set up beforehand, because DoModal returns only when the dialog has closed.
    WhenModal("COptionDialog", [](QDialog* modal) {
        FindControl<QPushButton>(modal, IDOK)->click();
        return true;
    });
    EXPECT_EQ(m_dialog->DoModal(), IDOK);
    m_dialog = std::make_unique<COptionDialog>();
    WhenModal("COptionDialog", [](QDialog* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(m_dialog->DoModal(), IDCANCEL);
}

TEST_F(OptionDialogTest, Screenshots)
{
    m_dialog->show();
    EXPECT_TRUE(SaveScreenshot(*m_dialog, "options-general"));
    m_dialog->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(SaveScreenshot(*m_dialog, "options-file"));
}

} // namespace

// Anything below one minute gives 60000 ms. 35791 minutes make 2147460000, which still fits an
// int; 35792 would make 2147520000, so the result stays at 2147483647.
TEST(AutoSavePeriod, ZeroCountsAsOneMinuteAndLongIntervalsDoNotOverflow)
{
    const struct {
        int minutes;
        int period;
    } cases[] = {{0, 60000},     {-3, 60000},         {1, 60000},          {5, 300000},
                 {120, 7200000}, {35791, 2147460000}, {35792, 2147483647}, {INT_MAX, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoSavePeriodMs(c.minutes), c.period) << c.minutes;
}

TEST(ShellDialogs, TheOptionsCommandGivesTheDialogsResult)
{
    AppInstance app;
    CScriptedPromptService prompts;
    theOptions.m_SaveInterval = 5;
    WhenModal("COptionDialog", [](QDialog* modal) {
        // RunOptionsDialog makes its own dialog, so the test reaches it only through this pointer;
        // the class name given to WhenModal justifies the cast.
        auto* dialog = static_cast<COptionDialog*>(modal);
        dialog->Tabs()->setCurrentIndex(1);
        FindControl<QLineEdit>(&dialog->FilePage(), 1087)->setText("9");
        FindControl<QPushButton>(modal, IDOK)->click();
        return true;
    });
    EXPECT_TRUE(RunOptionsDialog());
    EXPECT_EQ(theOptions.m_SaveInterval, 9);
    WhenModal("COptionDialog", [](QDialog* modal) {
        FindControl<QPushButton>(modal, IDCANCEL)->click();
        return true;
    });
    EXPECT_FALSE(RunOptionsDialog());
}
