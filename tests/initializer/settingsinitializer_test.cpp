// Tests of the settings initializer against seeded hives: first run, unchanged rerun, a new
// machine version, existing toolkit settings, and every exit code.
#include "settingsinitializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "registrystore.h"
#include "testsupport.h"

namespace
{

const char* MountKey = "Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk";
const char* UserMounts = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";
const char* Company = "Software\\Pellwick";
const char* Keyboard =
    "Software\\Pellwick\\Ostrakine Development Environment\\User Interface\\BCGKeyboard-0";
const char* UserInterface = "Software\\Pellwick\\Ostrakine Development Environment\\User Interface";
const char* Settings = "Software\\Pellwick\\Ostrakine Toolkit\\Settings";

// Both hives in a folder of the test's own, named through OSTRAKINE_HKCU and OSTRAKINE_HKLM.
class SettingsInitializerTest : public testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }

    // An installed kit: the mount of its root and its version.
    void SeedMachine(uint32_t version, const std::string& folder = "/opt/ostrakine")
    {
        ASSERT_TRUE(registry::SetString(RegHive::LocalMachine, MountKey, "native", folder));
        ASSERT_TRUE(registry::SetString(RegHive::LocalMachine, MountKey, "flags", "10"));
        ASSERT_TRUE(registry::SetDword(RegHive::LocalMachine, Company, "Version", version));
    }
    // A user of an older kit: own mounts, a keyboard map and other settings.
    void SeedUser(std::optional<uint32_t> version)
    {
        if (version) {
            ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser, Company, "Version", *version));
        }
        for (const char* mount : {"/gcc-m68k", "/Ostrakine.sdk", "/home"}) {
            ASSERT_TRUE(registry::SetString(
                RegHive::CurrentUser, std::string(UserMounts) + "\\" + mount, "native", "/old"));
        }
        ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, Keyboard, "Accelerators",
                                       RegValue::Binary("\x01\x02", 2)));
        ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser, UserInterface, "MDITabs", 1));
    }
    bool UserKey(const std::string& key) { return registry::KeyExists(RegHive::CurrentUser, key); }
    std::optional<std::string> UserString(const char* key, const char* name)
    {
        return registry::GetString(RegHive::CurrentUser, key, name);
    }
    int Run()
    {
        CSettingsInitializer initializer;
        return initializer.Run();
    }

    testsupport::RegistrySandbox m_registry;
    std::string m_dir = m_registry.Path();
    std::string m_user = m_registry.UserHive();
    std::string m_machine = m_registry.MachineHive();
    // The user's data folder, where builds put their products.
    testsupport::ScopedEnv m_noOutput{"OSTRAKINE_OUTPUT", std::nullopt};
    testsupport::ScopedEnv m_data{"XDG_DATA_HOME", m_dir + "/data"};
    std::string m_products = m_dir + "/data/ostrakine";
};

TEST_F(SettingsInitializerTest, FirstRunForANewUser)
{
    SeedMachine(0x0103);
    SeedUser(std::nullopt);
    EXPECT_EQ(Run(), InitOk);

    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 0x0103u);
    auto version = registry::GetValue(RegHive::CurrentUser, Company, "Version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->type, REG_DWORD);
    EXPECT_FALSE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
    EXPECT_FALSE(UserKey(std::string(UserMounts) + "\\/Ostrakine.sdk"));
    EXPECT_TRUE(UserKey(std::string(UserMounts) + "\\/home"));
    EXPECT_FALSE(UserKey(Keyboard));
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, UserInterface, "MDITabs"), 1u);
    // The toolkit's dialogs start in the folder that the builds put the products in, made
    // ready for them.
    auto apppath = registry::GetValue(RegHive::CurrentUser, Settings, "apppath");
    ASSERT_TRUE(apppath);
    EXPECT_EQ(*apppath, RegValue::String(m_products)); // REG_SZ with its zero
    EXPECT_EQ(UserString(Settings, "midipath"), m_products);
    struct stat folder = {};
    EXPECT_EQ(::stat(m_products.c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
}

TEST_F(SettingsInitializerTest, TheToolkitFoldersFollowTheOutputFolderTheMakeFilesUse)
{
    // OSTRAKINE_OUTPUT first, then $XDG_DATA_HOME/ostrakine, then ~/.local/share/ostrakine;
    // relative folders do not count. Without any home folder, the kit's folder.
    const struct {
        std::optional<std::string> output, data, home;
        std::string expected;
    } cases[] = {
        {m_dir + "/out", m_dir + "/data", m_dir, m_dir + "/out"},
        {"relative", m_dir + "/data", m_dir, m_dir + "/data/ostrakine"},
        {std::nullopt, "relative", m_dir + "/home", m_dir + "/home/.local/share/ostrakine"},
        {std::nullopt, std::nullopt, m_dir + "/home", m_dir + "/home/.local/share/ostrakine"},
    };
    SeedMachine(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        testsupport::ScopedEnv output("OSTRAKINE_OUTPUT", c.output);
        testsupport::ScopedEnv data("XDG_DATA_HOME", c.data);
        testsupport::ScopedEnv home("HOME", c.home);
        ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, Company) || !UserKey(Company));
        EXPECT_EQ(Run(), InitOk);
        EXPECT_EQ(UserString(Settings, "apppath"), c.expected);
        EXPECT_EQ(UserString(Settings, "midipath"), c.expected);
    }
}

TEST_F(SettingsInitializerTest, UnchangedRerunChangesNothing)
{
    SeedMachine(7);
    EXPECT_EQ(Run(), InitOk);
    // Mounts made after the first run stay, and the hive file is not even rewritten.
    SeedUser(7);
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, Settings, "apppath", "/mine"));
    const std::string before = testsupport::ReadWholeFile(m_user).value_or("");
    struct stat st1 = {};
    ASSERT_EQ(::stat(m_user.c_str(), &st1), 0);
    EXPECT_EQ(Run(), InitOk);
    struct stat st2 = {};
    ASSERT_EQ(::stat(m_user.c_str(), &st2), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(m_user), before);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
}

TEST_F(SettingsInitializerTest, NewMachineVersionKeepsToolkitSettings)
{
    SeedMachine(1);
    EXPECT_EQ(Run(), InitOk);
    SeedUser(1);
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, Settings, "apppath", "/my/apps"));
    ASSERT_TRUE(registry::DeleteValue(RegHive::CurrentUser, Settings, "midipath"));

    SeedMachine(2, "/opt/ostrakine-2");
    EXPECT_EQ(Run(), InitOk);
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 2u);
    EXPECT_FALSE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
    EXPECT_FALSE(UserKey(std::string(UserMounts) + "\\/Ostrakine.sdk"));
    EXPECT_FALSE(UserKey(Keyboard));
    // The toolkit's own settings are its own, even a missing value stays missing.
    EXPECT_EQ(UserString(Settings, "apppath"), "/my/apps");
    EXPECT_FALSE(UserString(Settings, "midipath"));
}

TEST_F(SettingsInitializerTest, ExistingEmptyToolkitSettingsStayEmpty)
{
    SeedMachine(3);
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, Settings));
    EXPECT_EQ(Run(), InitOk);
    EXPECT_TRUE(UserKey(Settings));
    EXPECT_FALSE(UserString(Settings, "apppath"));
    EXPECT_FALSE(UserString(Settings, "midipath"));
}

TEST_F(SettingsInitializerTest, VersionOfAnyTypeUpToFourBytes)
{
    // Two bytes of binary data read as the low bytes of the version.
    ASSERT_TRUE(registry::SetString(RegHive::LocalMachine, MountKey, "native", "/kit"));
    ASSERT_TRUE(registry::SetValue(RegHive::LocalMachine, Company, "Version",
                                   RegValue::Binary("\x34\x12", 2)));
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, Company, "Version",
                                   RegValue::Binary("\x34\x12\x00\x00", 4)));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, std::string(UserMounts) + "\\/gcc-m68k",
                                    "native", "/old"));
    EXPECT_EQ(Run(), InitOk);
    // Same version: the mount stays and the user's value keeps its type.
    EXPECT_TRUE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
    EXPECT_EQ(registry::GetValue(RegHive::CurrentUser, Company, "Version")->type, REG_BINARY);
}

TEST_F(SettingsInitializerTest, UserVersionThatCannotBeReadCountsAsZero)
{
    // Five bytes cannot be read as the user's version: it counts as 0 and differs from 7.
    SeedMachine(7);
    SeedUser(std::nullopt);
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, Company, "Version",
                                   RegValue::Binary("\x07\x00\x00\x00\x00", 5)));
    EXPECT_EQ(Run(), InitOk);
    EXPECT_FALSE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
    EXPECT_FALSE(UserKey(Keyboard));
    EXPECT_EQ(registry::GetValue(RegHive::CurrentUser, Company, "Version"), RegValue::Dword(7));

    // A machine version of 0 equals a missing user version: nothing is deleted or recorded, but
    // the toolkit's settings are still made.
    ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, "Software"));
    SeedMachine(0);
    SeedUser(std::nullopt);
    EXPECT_EQ(Run(), InitOk);
    EXPECT_TRUE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
    EXPECT_TRUE(UserKey(Keyboard));
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, Company, "Version"));
    EXPECT_EQ(UserString(Settings, "apppath"), m_products);
}

TEST_F(SettingsInitializerTest, NativeFolderThatCannotBeRead)
{
    // Longer than 260 bytes: the run still succeeds, and the folders are the user's output
    // folder, which does not depend on the kit's folder.
    SeedMachine(5, std::string(260, 'f'));
    EXPECT_EQ(Run(), InitOk);
    EXPECT_TRUE(UserKey(Settings));
    EXPECT_EQ(UserString(Settings, "apppath"), m_products);
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 5u);

    ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, Settings));
    SeedMachine(5, std::string(259, 'f'));
    EXPECT_EQ(Run(), InitOk);
    EXPECT_EQ(UserString(Settings, "apppath"), m_products);
}

TEST_F(SettingsInitializerTest, ExitCodes)
{
    struct Case {
        const char* name;
        void (*seed)();
        int exitCode;
        bool userKeyMade; // step 3 ran
    };
    const Case cases[] = {
        {"no machine hive", [] {}, InitNoKitMount, false},
        {"no kit mount",
         [] {
             registry::SetDword(RegHive::LocalMachine, Company, "Version", 1);
             registry::SetString(RegHive::LocalMachine,
                                 "Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/usr", "native",
                                 "/usr");
         },
         InitNoKitMount, false},
        {"no company key",
         [] { registry::SetString(RegHive::LocalMachine, MountKey, "native", "/kit"); },
         InitNoMachineKey, false},
        {"no machine version",
         [] {
             registry::SetString(RegHive::LocalMachine, MountKey, "native", "/kit");
             registry::SetString(RegHive::LocalMachine, Company, "Other", "x");
         },
         InitNoMachineVersion, true},
        {"machine version too long",
         [] {
             registry::SetString(RegHive::LocalMachine, MountKey, "native", "/kit");
             registry::SetValue(RegHive::LocalMachine, Company, "Version",
                                RegValue::Binary("\x01\x00\x00\x00\x00", 5));
         },
         InitNoMachineVersion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(m_user.c_str());
        ::unlink(m_machine.c_str());
        c.seed();
        // A user whose settings must survive any failed run.
        ASSERT_TRUE(registry::SetString(RegHive::CurrentUser,
                                        std::string(UserMounts) + "\\/gcc-m68k", "native", "/x"));
        EXPECT_EQ(Run(), c.exitCode);
        EXPECT_TRUE(UserKey(std::string(UserMounts) + "\\/gcc-m68k"));
        EXPECT_FALSE(UserKey(Settings));
        EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, Company, "Version"));
        EXPECT_EQ(UserKey(Company), c.userKeyMade);
    }
}

TEST_F(SettingsInitializerTest, UserHiveThatCannotBeWritten)
{
    SeedMachine(1);
    // The user's hive lies below a plain file: no folder, no lock, no write.
    ASSERT_TRUE(std::ofstream(m_dir + "/plain") << "x");
    ::setenv("OSTRAKINE_HKCU", (m_dir + "/plain/user.reg").c_str(), 1);
    EXPECT_EQ(Run(), InitNoUserKey);

    // A hive with a line that cannot be read is brought up to date, and the line is kept.
    ::setenv("OSTRAKINE_HKCU", m_user.c_str(), 1);
    ASSERT_TRUE(std::ofstream(m_user) << "Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\Pellwick]\n"
                                         "this is no value line\n");
    EXPECT_EQ(Run(), InitOk);
    EXPECT_TRUE(UserKey(Settings));
    EXPECT_NE(testsupport::ReadWholeFile(m_user).value_or("").find(
                  "[HKEY_CURRENT_USER\\Software\\Pellwick]\n\"Version\"=dword:00000001\n"
                  "this is no value line\n"),
              std::string::npos);
}

TEST_F(SettingsInitializerTest, SaveThatFailsIsNoSuccess)
{
    // A readable hive of an older user that cannot be saved: nothing of the update reached the
    // disk, so the run must not end with 0, and the hive stays as it was.
    SeedMachine(2);
    SeedUser(1);
    const std::string before = testsupport::ReadWholeFile(m_user).value_or("");
    registry::SetWriteFaultForTesting(0);
    EXPECT_EQ(Run(), InitNoUserKey);
    registry::SetWriteFaultForTesting(-1);
    EXPECT_EQ(testsupport::ReadWholeFile(m_user), before);
    // The next run that can save does the whole update.
    EXPECT_EQ(Run(), InitOk);
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 2u);
    EXPECT_FALSE(UserKey(Keyboard));
    EXPECT_EQ(UserString(Settings, "apppath"), m_products);

    // Without the machine's version: making the user's key comes first (3); a user who has the
    // key needs no save, and the missing version is what is reported (4).
    ASSERT_TRUE(registry::DeleteValue(RegHive::LocalMachine, Company, "Version"));
    ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, Company));
    registry::SetWriteFaultForTesting(0);
    EXPECT_EQ(Run(), InitNoUserKey);
    registry::SetWriteFaultForTesting(-1);
    EXPECT_FALSE(UserKey(Company));
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, Company));
    registry::SetWriteFaultForTesting(0);
    EXPECT_EQ(Run(), InitNoMachineVersion);
    registry::SetWriteFaultForTesting(-1);
    EXPECT_TRUE(UserKey(Company));
}

TEST_F(SettingsInitializerTest, ProgramExitCode)
{
    // The program itself reads no command line and gives the exit code of the run.
    const std::string program = std::string(OSTRAKINE_BIN_DIR) + "/ostrastart";
    auto run = [&] {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(program.c_str(), "ostrastart", "--ignored", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(), InitNoKitMount);
    SeedMachine(9);
    EXPECT_EQ(run(), InitOk);
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, Company, "Version"), 9u);
    EXPECT_EQ(UserString(Settings, "apppath"), m_products);
}

} // namespace
