// The history combo boxes: the order and bounds of the history, its registry section written as
// one update, the drop-down refill, and the remembered edit selection.
#include "mrucombobox.h"
#include "mrutrackselcombobox.h"
#include "registrystore.h"
#include "settingsapp.h"
#include "testsupport.h"
#include "winapp.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Tests the history combo boxes against a sandboxed registry. The fixture's two readers bring both
// sides of a box into comparable form: the numbered values under the test key, and the texts of
// the drop-down. Tests seed or clear the key, drive a box built on the same section and "Q%d"
// format, then compare what was stored with what a refill shows. The last test works on the line
// edit alone and follows the selection that a mouse release leaves behind.
const std::string kKey = "Software\\Pellwick\\Ostrakine Development Environment\\Settings\\X";

class MRUComboBoxTest : public ::testing::Test
{
  protected:
    // Reads Q1, Q2 and so on up to the first missing number, so a value behind a gap is not seen.
    // The limit of 20 lies above the ten entries the boxes hold, so an overlong history would show
    // up.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> values;
        for (int i = 1; i <= 20; ++i) {
            const auto value =
                registry::GetString(RegHive::CurrentUser, kKey, "Q" + std::to_string(i));
            if (!value)
                break;
            values.push_back(*value);
        }
        return values;
    }
    std::vector<std::string> Items(const QComboBox& box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box.count(); ++i)
            items.push_back(box.itemText(i).toStdString());
        return items;
    }

    // Members are built in this order and destroyed in reverse, so the settings application lives
    // wholly inside the registry sandbox.
    testsupport::AppInstance app;
    testsupport::RegistrySandbox registry;
    CSettingsApp winApp;
};

TEST_F(MRUComboBoxTest, HistoryOrderBoundsAndRegistry)
{
    struct Case {
        const char* name;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back("t" + std::to_string(i));
    const std::vector<Case> cases = {
        {"newest first, a repeat moves up", {"a", "b", "a"}, {"a", "b"}},
        {"an empty text changes nothing", {"a", "", "b"}, {"b", "a"}},
        {"case counts", {"Text", "text"}, {"text", "Text"}},
        {"the eleventh drops the oldest",
         eleven,
         {"t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2"}},
    };
    for (const Case& c : cases) {
        // The cases share one key, so each starts by dropping what the one before it saved.
        registry::DeleteKey(RegHive::CurrentUser, kKey);
        // A stale value beyond what the history will hold goes when it is saved.
        registry::SetString(RegHive::CurrentUser, kKey, "Q12", "stale");
        {
            // The inner block ends the box's life before the registry is read, because here the
            // destructor does the saving.
            CMRUComboBox box("Settings\\X", "Q%d", 10);
            for (const std::string& text : c.added)
                EXPECT_TRUE(box.AddToMRU(text));
        } // saved on destroy
        EXPECT_EQ(Stored(), c.expected) << c.name;
        // No case stores more than ten values, so Q12 can only be the stale one.
        EXPECT_FALSE(registry::GetString(RegHive::CurrentUser, kKey, "Q12")) << c.name;
        CMRUComboBox again("Settings\\X", "Q%d", 10);
        again.RefreshList();
        EXPECT_EQ(Items(again), c.expected) << c.name << ": read back";
    }
}

TEST_F(MRUComboBoxTest, AGapEndsTheValidEntriesAndRefreshKeepsTheEditText)
{
    registry::SetString(RegHive::CurrentUser, kKey, "Q1", "one");
    // Q2 is left out on purpose: the history counts only "one", while the refilled drop-down still
    // lists "three" from behind the gap.
    registry::SetString(RegHive::CurrentUser, kKey, "Q3", "three");
    CMRUComboBox box("Settings\\X", "Q%d", 10, true, false);
    ASSERT_NE(box.GetHistory(), nullptr);
    EXPECT_EQ(box.GetHistory()->GetCount(), 1);
    box.setEditText("typed");
    box.RefreshList();
    EXPECT_EQ(box.currentText(), "typed");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"one", "three"}));
    // Saving after each addition and refilling after each addition.
    EXPECT_FALSE(box.SetAutoSave(true));
    EXPECT_FALSE(box.SetAutoRefresh(true));
    box.AddToMRU("two");
    // "two" goes in front of the single valid entry, giving Q1 "two" and Q2 "one" while the box is
    // still alive.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(Items(box).front(), "two");
}

TEST_F(MRUComboBoxTest, InvalidSettingsTouchNothing)
{
    // Each row spoils one setting: no section, a format without a number place, a maximum of zero.
    for (const auto& [section, format, maximum] :
         std::vector<std::tuple<std::string, std::string, int>>{
             {"", "Q%d", 10}, {"Settings\\X", "Q", 10}, {"Settings\\X", "Q%d", 0}}) {
        CMRUComboBox box(section, format, maximum, true, true);
        EXPECT_FALSE(box.IsConfigValid());
        EXPECT_FALSE(box.LoadMRU());
        EXPECT_FALSE(box.AddToMRU("x"));
        EXPECT_FALSE(box.SaveMRU());
    }
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, kKey));
}

TEST_F(MRUComboBoxTest, TheTrackingBoxRemembersTheSelectionWhereTheMouseLetGo)
{
    CMRUTrackSelComboBox box("Settings\\X", "Q%d", 10, false, false);
    box.resize(300, 30);
    box.show();
    box.setEditText("find this text");
    // Selects "this", characters 5 to 8; setting a selection from code must not be remembered.
    box.lineEdit()->setSelection(5, 4);
    EXPECT_EQ(box.m_selStart, 0);
    QTest::mouseRelease(box.lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The release itself may move the line edit's cursor; whatever it shows is remembered.
    const QLineEdit* edit = box.lineEdit();
    // Without a selection Qt has no start or end to give, so the cursor position serves as both.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    EXPECT_EQ(box.m_selStart, start);
    EXPECT_EQ(box.m_selEnd, end);
    // A different selection, 2 to 5, goes in first, so that a right release that was counted could
    // be noticed.
    box.lineEdit()->setSelection(2, 3);
    QTest::mouseRelease(box.lineEdit(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(box.m_selStart, start) << "only the left button counts";
}

} // namespace
