// Build configurations: adding, the active configuration, and its store in the user's registry.
#include "buildtestsupport.h"
#include "profilemap.h"
#include "registrystore.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace buildtest;

namespace
{

// Exercises CProfileMap against a sandboxed registry: profiles go in by name, one of them is
// active, and saving or loading carries only that one's name to or from the current user's hive.
// The profiles themselves are not read back, so a map must be filled before a load can select
// anything in it. Maps within one test share the fixture's sandbox, which lets a later map read
// what was stored earlier.
CProfile MakeProfile(const std::string& path, const std::string& args)
{
    CProfile profile;
    profile.SetCommandLine(path, args);
    return profile;
}

// Each test gets hives of its own.
class ProfileMapTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test writes to the registry
    // without a sandbox path.
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }
    // The order matters: Debug goes in first and so becomes the active profile, which the tests
    // rely on as the fallback.
    void AddDefaults(CProfileMap& map)
    {
        map.AddProfile("Ostrakine Debug", MakeProfile("/sdk/make.exe", "-r -R -s debug"));
        map.AddProfile("Ostrakine Release", MakeProfile("/sdk/make.exe", "-r -R -s release"));
    }
    testsupport::RegistrySandbox m_registry;
};

} // namespace

TEST_F(ProfileMapTest, FirstAddedBecomesActiveAndNamesAreKeptOnce)
{
    CProfileMap map;
    EXPECT_EQ(map.GetActiveProfile(), nullptr);
    EXPECT_EQ(map.GetActiveProfileName(), "");

    AddDefaults(map);
    // A duplicate name is refused and the first entry stays as it was; the path and arguments
    // checked below are still the original ones.
    EXPECT_FALSE(map.AddProfile("Ostrakine Debug", MakeProfile("/other", "x")));
    ASSERT_NE(map.GetActiveProfile(), nullptr);
    EXPECT_EQ(map.GetActiveProfileName(), "Ostrakine Debug");
    EXPECT_EQ(map.GetActiveProfile()->GetPath(), "/sdk/make.exe");
    EXPECT_EQ(map.GetActiveProfile()->GetArgs(), "-r -R -s debug");

    EXPECT_TRUE(map.ProfileExists("Ostrakine Release"));
    EXPECT_FALSE(map.ProfileExists("ostrakine release"));
    EXPECT_FALSE(map.SetActiveProfile("ostrakine release"));
    EXPECT_TRUE(map.SetActiveProfile("Ostrakine Release"));
    EXPECT_EQ(map.GetActiveProfile()->GetArgs(), "-r -R -s release");

    // The vector starts with an entry to show that GetProfileNames replaces the contents instead
    // of appending.
    std::vector<std::string> names = {"stale"};
    map.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Ostrakine Debug", "Ostrakine Release"}));

    map.RemoveAll();
    EXPECT_EQ(map.GetActiveProfile(), nullptr);
    EXPECT_EQ(map.GetActiveProfileName(), "");
}

TEST_F(ProfileMapTest, TheStoredActiveNameComesBackOnlyWhenItNamesAConfiguration)
{
    {
        CProfileMap map;
        EXPECT_FALSE(map.LoadActiveProfile()); // nothing stored yet
        AddDefaults(map);
        map.SetActiveProfile("Ostrakine Release");
        EXPECT_TRUE(map.SaveActiveProfile());
    }
    // Spelled out here, while the other tests ask GetRegistryKey, so a changed storage location
    // shows up as a failure.
    const std::string key = "Software\\Pellwick\\Ostrakine Development Environment\\Profiles";
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "ActiveProfile"), "Ostrakine Release");

    struct Case {
        const char* stored;
        const char* active;
    } cases[] = {
        {"Ostrakine Release", "Ostrakine Release"},
        {"ostrakine release", "Ostrakine Debug"}, // names keep their case
        {"Gone", "Ostrakine Debug"},
        {"", "Ostrakine Debug"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        registry::SetString(RegHive::CurrentUser, CProfileMap::GetRegistryKey(), "ActiveProfile",
                            c.stored);
        CProfileMap map;
        AddDefaults(map);
        // The result is true even if the stored name is unknown: with "Gone" stored, the load
        // succeeds and Debug, active since it was added, stays active.
        EXPECT_TRUE(map.LoadActiveProfile());
        EXPECT_EQ(map.GetActiveProfileName(), c.active);
    }
}

TEST_F(ProfileMapTest, SavingMakesTheKeyAfreshAndWritesAnEmptyNameWithoutConfigurations)
{
    const std::string key = CProfileMap::GetRegistryKey();
    registry::SetString(RegHive::CurrentUser, key, "Leftover", "x");
    // A subkey is planted as well as a value, because saving has to clear the whole tree below the
    // key.
    registry::SetString(RegHive::CurrentUser, key + "\\Below", "y", "z");

    CProfileMap map;
    EXPECT_TRUE(map.SaveActiveProfile());
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "ActiveProfile"), "");
    // Listing the values shows that ActiveProfile exists although its text is empty, and that
    // Leftover is gone.
    EXPECT_EQ(registry::EnumValues(RegHive::CurrentUser, key),
              (std::vector<std::string>{"ActiveProfile"}));
    EXPECT_EQ(registry::EnumKeys(RegHive::CurrentUser, key), std::vector<std::string>{});
}
