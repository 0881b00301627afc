// Tests of the toolkit's registry settings and its recent-file list.
#include "flatcomboboxfiles.h"
#include "recentappfiles.h"
#include "registrysettings.h"
#include "registrystore.h"
#include "uitestsupport.h"

#include <gtest/gtest.h>

namespace
{

// Checks how single settings and the recent-file list travel between the typed helpers, the
// settings object and the registry store. Each test gets its own temporary registry, and several
// write through one layer and read through another, so a wrong key or value name shows. The recent
// list lives in a combo box: an item's text is the path and its data is the rank, 0 being the
// newest, while the items stand in text order. Saving writes the path of rank n as the value "app"
// followed by n.
const char* const SETTINGS_KEY = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";

class RegistrySettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The combo boxes in these tests are Qt widgets, which need an application object before
        // they are built.
        EnsureApp();
        TheRegistrySettings().SetNames(nullptr, "Pellwick", "Ostrakine Toolkit");
    }
    TempRegistry m_registry;
};

// Gives path and rank in display order, which is text order and not rank order.
std::vector<std::pair<std::string, int>> Items(const CFlatComboBoxFiles& combo)
{
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < combo.count(); ++i)
        items.emplace_back(combo.GetItemText(i), combo.GetItemData(i));
    return items;
}

// Text order differs from number order: app1.elf, app10.elf, app2.elf.
std::string Path(int n)
{
    return "/apps/app" + std::to_string(n) + ".elf";
}

} // namespace

TEST_F(RegistrySettingsTest, ReadingOnAFreshAccountGivesDefaultsAndMakesTheKeys)
{
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, SETTINGS_KEY));
    // The read itself creates the key, although there is no value to find.
    EXPECT_EQ(LoadPortIndex(), 0);
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, SETTINGS_KEY));
    // Starts non-empty, so the check proves that the loader overwrites the text when the value is
    // missing.
    std::string text = "x";
    LoadLogPath(text);
    EXPECT_EQ(text, "");
    LoadLastFolder("apppath", text);
    EXPECT_EQ(text, "");
}

TEST_F(RegistrySettingsTest, ValuesGoWhereTheSettingsInitializerAndOtherProgramsFindThem)
{
    SavePortIndex(3);
    SaveLogPath("/home/u/session.log");
    SaveLastFolder("midipath", "/home/u/midi");
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, SETTINGS_KEY, "port"), 3u);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "log"),
              "/home/u/session.log");
    EXPECT_EQ(LoadPortIndex(), 3);
    std::string folder;
    LoadLastFolder("midipath", folder);
    EXPECT_EQ(folder, "/home/u/midi");
}

TEST_F(RegistrySettingsTest, TextsThatDoNotFitTheBufferReadAsTheDefault)
{
    // 255 characters and a terminator fill 256 bytes exactly; 300 characters cannot fit.
    const std::string fits(255, 'a');
    const std::string tooLong(300, 'b');
    SaveLogPath(fits);
    std::string text;
    LoadLogPath(text);
    EXPECT_EQ(text, fits);
    SaveLogPath(tooLong);
    // text still holds the 255 characters read before, so an empty result shows that it was reset.
    LoadLogPath(text);
    EXPECT_EQ(text, "");
    // Stored without a terminator (a hive edited by hand): 255 characters fit, 256 do not.
    const std::string notTerminated(256, 'c');
    registry::SetValue(RegHive::CurrentUser, SETTINGS_KEY, "log",
                       RegValue::Binary(notTerminated.data(), 255));
    LoadLogPath(text);
    EXPECT_EQ(text, std::string(255, 'c'));
    registry::SetValue(RegHive::CurrentUser, SETTINGS_KEY, "log",
                       RegValue::Binary(notTerminated.data(), 256));
    LoadLogPath(text);
    EXPECT_EQ(text, "");
}

TEST_F(RegistrySettingsTest, IntegersAreReadFromAtMostFourBytesWhateverTheirType)
{
    CRegistrySettings& settings = TheRegistrySettings();
    // The low byte comes first: 07 01 reads as 0x0107. Five bytes are one more than an integer
    // holds, so the default -1 comes back and not the first four bytes.
    registry::SetValue(RegHive::CurrentUser, SETTINGS_KEY, "two", RegValue::Binary("\x07\x01", 2));
    registry::SetValue(RegHive::CurrentUser, SETTINGS_KEY, "five",
                       RegValue::Binary("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(settings.GetInt("Settings", "two", -1), 0x107);
    EXPECT_EQ(settings.GetInt("Settings", "five", -1), -1);
    EXPECT_EQ(settings.GetInt("Settings", "missing", 42), 42);
}

TEST_F(RegistrySettingsTest, WritingNoTextDeletesTheValueAndNoNameTheSection)
{
    CRegistrySettings& settings = TheRegistrySettings();
    ASSERT_TRUE(settings.WriteString("Settings", "log", "x"));
    // A null text deletes the value and a null name deletes the whole section; both report
    // success. The key above the section stays.
    EXPECT_TRUE(settings.WriteString("Settings", "log", nullptr));
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, SETTINGS_KEY, "log"));
    EXPECT_TRUE(settings.WriteString("Settings", nullptr, nullptr));
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, SETTINGS_KEY));
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, "Software\\Pellwick\\Ostrakine Toolkit"));
}

TEST_F(RegistrySettingsTest, RecentFilesKeepTenNewestFirstAndSortedForDisplay)
{
    CFlatComboBoxFiles combo;
    // One more than the list holds. Path(n) ends with rank 10 - n, so Path(10) has 0, Path(1) has
    // 9 and Path(0) drops out.
    for (int n = 0; n < 11; ++n)
        AddMruItem(combo, Path(n));
    ASSERT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.FindStringExact(Path(0)), -1); // the oldest is gone
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(10))), 0);
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(1))), 9);
    EXPECT_EQ(combo.currentText().toStdString(), Path(10));
    // The strict comparison rules out duplicates as well as a wrong order.
    for (int i = 1; i < combo.count(); ++i)
        EXPECT_LT(combo.GetItemText(i - 1), combo.GetItemText(i));

    // A path that is listed already moves to rank 0; the ranks above it stay.
    AddMruItem(combo, Path(5));
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(5))), 0);
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(10))), 1);
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(6))), 5);
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(Path(4))), 6);

    // Removing closes the gap.
    RemoveMruItem(combo, Path(10));
    std::vector<int> ranks;
    for (auto& [text, rank] : Items(combo))
        ranks.push_back(rank);
    // The ranks arrive in path order, so they are sorted to show that 0 to 8 are each present
    // once.
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RegistrySettingsTest, RecentFilesDifferingInCaseAreDifferentFiles)
{
    CFlatComboBoxFiles combo;
    AddMruItem(combo, "/apps/Main.elf");
    AddMruItem(combo, "/apps/main.elf");
    EXPECT_EQ(combo.count(), 2);
    // This spelling matches neither entry, so removing it changes nothing.
    RemoveMruItem(combo, "/apps/MAIN.elf");
    EXPECT_EQ(combo.count(), 2);
}

TEST_F(RegistrySettingsTest, SavingAndLoadingTheListKeepsItsOrderAndDropsStaleRanks)
{
    {
        CFlatComboBoxFiles combo;
        // Added oldest first, so Path(9) is saved as app0 and Path(0) as app9.
        for (int n = 0; n < 10; ++n)
            AddMruItem(combo, Path(n));
        SaveMruList(combo, "app");
    }
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "app0"), Path(9));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, SETTINGS_KEY, "app9"), Path(0));
    {
        CFlatComboBoxFiles combo;
        for (int n : {20, 21, 22})
            AddMruItem(combo, Path(n));
        SaveMruList(combo, "app");
    }
    // The shorter list has to delete app3 to app9 of the first save; otherwise a later load would
    // mix old paths in.
    for (int rank = 3; rank < 10; ++rank)
        EXPECT_FALSE(
            registry::GetValue(RegHive::CurrentUser, SETTINGS_KEY, "app" + std::to_string(rank)))
            << rank;
    CFlatComboBoxFiles loaded;
    LoadMruList(loaded, "app");
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.GetItemData(loaded.FindStringExact(Path(22))), 0);
    EXPECT_EQ(loaded.GetItemData(loaded.FindStringExact(Path(21))), 1);
    EXPECT_EQ(loaded.GetItemData(loaded.FindStringExact(Path(20))), 2);
    EXPECT_EQ(loaded.currentText().toStdString(), Path(22));
}
