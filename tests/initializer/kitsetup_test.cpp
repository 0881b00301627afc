// Tests of the machine's set-up for the kit against sandboxed hives and a kit root of the test's
// own: a fresh machine, a second run, and a machine that already has a kit or settings.
#include "kitsetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "registrystore.h"
#include "testsupport.h"

namespace
{

// Runs the kit's set-up against throwaway hives and checks both the disk and what the set-up
// reports about itself. The fixture prepares a kit and an empty folder for the root; each test
// then builds a CKitSetup, calls its steps and reads Done() for what was changed and Problems()
// for what went wrong. The tests cover a fresh machine with a second run, roots and settings that
// already exist, and a machine hive that cannot be written.
const std::string Mounts = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";
const char* Company = "Software\\Pellwick";

// Writes the file, making the folders above it.
void Write(const std::string& path, const std::string& text)
{
    // Without the parent folders the write would fail, as callers name paths several levels deep.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(testsupport::WriteWholeFile(path, text));
}

class KitSetupTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Makes the kit itself but only the parent of m_root, so a test starts with nothing at the
        // root's own path.
        Write(m_kit + "/make/common.mak", "# the kit\n");
        std::filesystem::create_directories(m_dir + "/root");
    }
    std::optional<std::string> Machine(const std::string& key, const char* name)
    {
        // Empty when the value is missing, so comparing it with a text also checks that the value
        // exists.
        return registry::GetString(RegHive::LocalMachine, key, name);
    }
    // One run as ostrasetup does it.
    CKitSetup Run()
    {
        // The returned object holds the reports of all three steps together, in the order they
        // ran.
        CKitSetup setup(m_kit, 0x01020003, m_root);
        setup.MakeKitRoot();
        setup.CompleteMachineSettings();
        setup.CompleteUserSettings();
        return setup;
    }

    // Members are initialized in the order declared: the sandbox must come first because m_dir
    // takes its path, and the members below are built from m_dir.
    testsupport::RegistrySandbox m_registry;
    std::string m_dir = m_registry.Path();
    testsupport::ScopedEnv m_output{"OSTRAKINE_OUTPUT", m_dir + "/products"};
    std::string m_kit = m_dir + "/kit";
    std::string m_root = m_dir + "/root/Ostrakine.sdk";
};

TEST_F(KitSetupTest, AFreshMachineGetsTheLinkTheMountsAndTheVersionAndASecondRunChangesNothing)
{
    CKitSetup first = Run();
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(first.Problems().empty()) << first.Problems().front();
    EXPECT_FALSE(first.NeedsMoreRights());
    // One entry for each step: the link, the machine's hive, the user's hive. ASSERT stops the
    // test here, before the indexes below could run past a shorter list.
    ASSERT_EQ(first.Done().size(), 3u);
    EXPECT_NE(first.Done()[0].find("a link to the kit"), std::string::npos) << first.Done()[0];
    EXPECT_NE(first.Done()[1].find(m_registry.MachineHive()), std::string::npos);
    EXPECT_NE(first.Done()[2].find(m_registry.UserHive()), std::string::npos);

    EXPECT_EQ(std::filesystem::read_symlink(m_root), m_kit);
    EXPECT_EQ(Machine(Mounts, "cygdrive prefix"), "/cygdrive");
    // The backslash separates registry keys, so this is the subkey named "/" below the mounts key.
    EXPECT_EQ(Machine(Mounts + "\\/", "native"), "/");
    // The mount names the root, which leads to the kit.
    EXPECT_EQ(Machine(Mounts + "\\/Ostrakine.sdk", "native"), m_root);
    EXPECT_EQ(registry::GetDword(RegHive::LocalMachine, Company, "Version"), 0x01020003u);
    // The user's settings as ostrastart leaves them.
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 0x01020003u);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser,
                                  "Software\\Pellwick\\Ostrakine Toolkit\\Settings", "apppath"),
              m_dir + "/products");
    EXPECT_TRUE(first.MachineComplete());

    struct stat machine1 {
    }, user1{};
    // Taken between the two runs: a hive replaced by a new file would show another inode even if
    // its text were the same.
    ASSERT_EQ(::stat(m_registry.MachineHive().c_str(), &machine1), 0);
    ASSERT_EQ(::stat(m_registry.UserHive().c_str(), &user1), 0);
    CKitSetup second = Run();
    EXPECT_TRUE(second.Done().empty()) << second.Done().front();
    EXPECT_TRUE(second.Problems().empty());
    struct stat machine2 {
    }, user2{};
    ASSERT_EQ(::stat(m_registry.MachineHive().c_str(), &machine2), 0);
    ASSERT_EQ(::stat(m_registry.UserHive().c_str(), &user2), 0);
    // Not even rewritten.
    EXPECT_EQ(machine1.st_ino, machine2.st_ino);
    EXPECT_EQ(user1.st_ino, user2.st_ino);
}

TEST_F(KitSetupTest, WhatIsThereStaysAndOnlyWhatIsMissingIsAdded)
{
    // Each case puts something different at the root. The set-up must leave it there in all four,
    // but reports a problem only for the dangling link and the plain file.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make; // makes something at the kit's root
        bool problem;                                 // a word is said about it
    } roots[] = {
        {"a kit",
         [](const std::string& root) { Write(root + "/make/common.mak", "# a real kit\n"); },
         false},
        {"a link to another kit",
         [this](const std::string& root) {
             Write(m_dir + "/other/make/common.mak", "# other\n");
             std::filesystem::create_symlink(m_dir + "/other", root);
         },
         false},
        {"a link into nothing",
         [this](const std::string& root) {
             std::filesystem::create_symlink(m_dir + "/gone", root);
         },
         true},
        {"a file", [](const std::string& root) { Write(root, "x"); }, true},
    };
    for (const auto& c : roots) {
        SCOPED_TRACE(c.name);
        // Removes a link itself and not the folder it leads to. The machine's hive goes too, so
        // that no case sees the settings of the one before.
        std::filesystem::remove_all(m_root);
        std::filesystem::remove(m_registry.MachineHive());
        c.make(m_root);
        // Does not follow links, so a link into nothing still counts as a link, and a link
        // replaced by a folder would be noticed.
        const auto before = std::filesystem::symlink_status(m_root).type();
        // Settings of an earlier installation: kept as they are.
        ASSERT_TRUE(registry::SetString(RegHive::LocalMachine, Mounts + "\\/Ostrakine.sdk",
                                        "native", "/opt/kit"));
        // 7 differs from the 0x01020003 given to the set-up, so an overwritten version would show.
        ASSERT_TRUE(registry::SetDword(RegHive::LocalMachine, Company, "Version", 7));
        CKitSetup setup(m_kit, 0x01020003, m_root);
        setup.MakeKitRoot();
        setup.CompleteMachineSettings();
        EXPECT_EQ(std::filesystem::symlink_status(m_root).type(), before);
        EXPECT_EQ(setup.Problems().empty(), !c.problem);
        EXPECT_EQ(Machine(Mounts + "\\/Ostrakine.sdk", "native"), "/opt/kit");
        EXPECT_EQ(registry::GetDword(RegHive::LocalMachine, Company, "Version"), 7u);
        EXPECT_EQ(Machine(Mounts + "\\/", "native"), "/");
        EXPECT_EQ(Machine(Mounts, "cygdrive prefix"), "/cygdrive");
        // The root was left alone and the user's step is not called, so the single entry is the
        // machine's settings, and it names just the two parts that were missing.
        ASSERT_EQ(setup.Done().size(), 1u);
        EXPECT_NE(setup.Done()[0].find("the cygdrive prefix and the mount \"/\""),
                  std::string::npos)
            << setup.Done()[0];
    }
}

TEST_F(KitSetupTest, SettingsThatCannotBeWrittenAreReportedAndNothingIsClaimed)
{
    // The machine's file below a plain file: no program may write it.
    Write(m_dir + "/plain", "x");
    // Overrides the sandbox's machine hive until the test ends; the user's hive stays the
    // sandbox's.
    testsupport::ScopedEnv machine("OSTRAKINE_HKLM", m_dir + "/plain/machine.reg");
    // MakeKitRoot is not called here, so the one problem expected below can come only from the
    // machine's settings.
    CKitSetup setup(m_kit, 1, m_root);
    EXPECT_FALSE(setup.MachineComplete());
    setup.CompleteMachineSettings();
    EXPECT_TRUE(setup.Done().empty());
    ASSERT_EQ(setup.Problems().size(), 1u);
    EXPECT_NE(setup.Problems()[0].find(m_dir + "/plain/machine.reg"), std::string::npos);
    EXPECT_TRUE(setup.NeedsMoreRights());
    // The user's step adds a problem of its own, and the machine's stays in the list: 1 becomes 2.
    setup.CompleteUserSettings();
    EXPECT_EQ(setup.Problems().size(), 2u);
}

} // namespace
