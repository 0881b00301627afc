// Tests of the Cygwin mount table: reading the prefix and the mounts from either hive, their
// order, and translating POSIX paths.
#include "cygwinmounts.h"

#include "registrystore.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

const std::string kMounts = CYGWIN_MOUNTS_KEY;

class CygwinMounts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_registry.Path().empty());
        m_dir = m_registry.Path();
        // A fake SDK folder with the make program.
        m_sdk = m_dir + "/sdk";
        mkdir(m_sdk.c_str(), 0755);
        mkdir((m_sdk + "/bin").c_str(), 0755);
        mkdir((m_sdk + "/bin/coldfire").c_str(), 0755);
        std::ofstream(m_sdk + "/bin/coldfire/make.exe") << "";
        FreeCygwinMounts();
    }
    void TearDown() override { FreeCygwinMounts(); }
    void Mount(RegHive hive, const std::string& posix, const std::string& native)
    {
        ASSERT_TRUE(registry::SetString(hive, kMounts + "\\" + posix, "native", native));
    }
    void Prefix(RegHive hive, const std::string& prefix)
    {
        ASSERT_TRUE(registry::SetString(hive, kMounts, "cygdrive prefix", prefix));
    }

    testsupport::RegistrySandbox m_registry;
    std::string m_dir;
    std::string m_sdk;
};

} // namespace

TEST_F(CygwinMounts, TranslatesThroughTheLongestMountFirst)
{
    Prefix(RegHive::CurrentUser, "/cygdrive");
    Mount(RegHive::CurrentUser, "/", "/");
    Mount(RegHive::CurrentUser, "/Ostrakine.sdk", m_sdk);
    ASSERT_TRUE(ReadCygwinMounts());
    EXPECT_EQ(g_strCygdrivePrefix, "/cygdrive/");
    EXPECT_EQ(g_nCygdrivePrefixLength, 10);
    ASSERT_EQ(g_mountList.size(), 2u);
    EXPECT_EQ(g_mountList[0].m_posixPath, "/Ostrakine.sdk");
    EXPECT_EQ(g_mountList[0].m_posixLength, 14);
    EXPECT_EQ(g_mountList[1].m_posixPath, "/");

    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"/Ostrakine.sdk/bin/coldfire/make.exe", m_sdk + "/bin/coldfire/make.exe"},
        // Case is ignored in the mount comparison.
        {"/OSTRAKINE.SDK/bin/coldfire/make.exe", m_sdk + "/bin/coldfire/make.exe"},
        {"/Ostrakine.sdk", m_sdk},
        // The longer mount covers it, and only that one is tried: missing is empty.
        {"/Ostrakine.sdk/bin/missing.exe", ""},
        // The root mount translates absolute paths to themselves, the root included.
        {m_sdk + "/bin", m_sdk + "/bin"},
        {"/", "/"},
        {"//", "/"},
        {"/usr", "/usr"},
        {"/no/such/path", ""},
        // Under the cygdrive prefix: drive letter, colon, the rest with backslashes, untested.
        {"/cygdrive/c/work/main.c", "c:\\work\\main.c"},
        {"/CYGDRIVE/d/x", "d:\\x"},
        {"/cygdrive/c", ""},
        {"/cygdrive/cx", ""},
        {"relative/path", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateCygwinPath(c.input), c.expected) << c.input;

    // Read once: a later call neither re-reads nor fails.
    Mount(RegHive::CurrentUser, "/later", "/");
    EXPECT_TRUE(ReadCygwinMounts());
    EXPECT_EQ(g_mountList.size(), 2u);
}

TEST_F(CygwinMounts, MountWithoutBoundaryCoversLongerNames)
{
    Prefix(RegHive::CurrentUser, "/cygdrive");
    Mount(RegHive::CurrentUser, "/sd", m_dir);
    ASSERT_TRUE(ReadCygwinMounts());
    // "/sdk" begins with "/sd": the rest "k" is joined to the mount's folder.
    mkdir((m_dir + "/k").c_str(), 0755);
    EXPECT_EQ(TranslateCygwinPath("/sdk"), m_dir + "/k");
    EXPECT_EQ(TranslateCygwinPath("/SDk"), m_dir + "/k");
}

TEST_F(CygwinMounts, FallsBackToTheMachineWhenAUserMountIsBroken)
{
    // The user's prefix wins; the user's mount without "native" sends the reader to the
    // machine's mounts, and the user's mounts read before it stay.
    Prefix(RegHive::CurrentUser, "/u");
    Prefix(RegHive::LocalMachine, "/m");
    Mount(RegHive::CurrentUser, "/a", "/");
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, kMounts + "\\/b"));
    Mount(RegHive::LocalMachine, "/Ostrakine.sdk", m_sdk);
    Mount(RegHive::LocalMachine, "/", "/");
    // As long as the user's "/a": read later, so it comes after it.
    Mount(RegHive::LocalMachine, "/m", m_dir);
    ASSERT_TRUE(ReadCygwinMounts());
    EXPECT_EQ(g_strCygdrivePrefix, "/u/");
    ASSERT_EQ(g_mountList.size(), 4u);
    EXPECT_EQ(g_mountList[0].m_posixPath, "/Ostrakine.sdk");
    EXPECT_EQ(g_mountList[1].m_posixPath, "/a");
    EXPECT_EQ(g_mountList[2].m_posixPath, "/m");
    EXPECT_EQ(g_mountList[3].m_posixPath, "/");
    EXPECT_EQ(TranslateCygwinPath("/Ostrakine.sdk/bin"), m_sdk + "/bin");
}

TEST_F(CygwinMounts, UserPrefixWithoutMountsUsesTheMachineMounts)
{
    Prefix(RegHive::CurrentUser, "/cygdrive");
    Mount(RegHive::LocalMachine, "/Ostrakine.sdk", m_sdk);
    ASSERT_TRUE(ReadCygwinMounts());
    ASSERT_EQ(g_mountList.size(), 1u);
    EXPECT_EQ(TranslateCygwinPath("/Ostrakine.sdk/bin/coldfire/make.exe"),
              m_sdk + "/bin/coldfire/make.exe");
}

TEST_F(CygwinMounts, WithoutPrefixNothingIsRead)
{
    Mount(RegHive::CurrentUser, "/Ostrakine.sdk", m_sdk);
    EXPECT_FALSE(ReadCygwinMounts());
    EXPECT_EQ(g_strCygdrivePrefix, "");
    EXPECT_EQ(g_nCygdrivePrefixLength, 0);
    EXPECT_TRUE(g_mountList.empty());
    // Only the empty prefix applies: a path whose second character is "/" gives its first
    // character as the drive; every other path nothing.
    EXPECT_EQ(TranslateCygwinPath("c/work"), "c:\\work");
    EXPECT_EQ(TranslateCygwinPath("/Ostrakine.sdk/bin"), "");
    // Once read (even without success) it is not read again until freed.
    Prefix(RegHive::CurrentUser, "/cygdrive");
    EXPECT_TRUE(ReadCygwinMounts());
    EXPECT_TRUE(g_mountList.empty());
    FreeCygwinMounts();
    EXPECT_TRUE(ReadCygwinMounts());
    EXPECT_EQ(g_mountList.size(), 1u);
}
