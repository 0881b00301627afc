// Tests of INI-style files: the bytes written, reading malformed and repeated lines, long lines,
// numbers, refused values and failed saves.
#include "inifile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class IniFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_dir = m_folder.Path();
        m_path = m_folder.File("test.oss");
    }
    void Write(const std::string& bytes)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(m_path, bytes));
    }
    std::string Read() { return testsupport::ReadWholeFile(m_path).value_or(""); }
    testsupport::TempFolder m_folder{"ini"};
    std::string m_dir;
    std::string m_path;
};

} // namespace

namespace
{

// Runs what in a child process that has no privileges (as root: as the user "nobody"), where
// file permissions apply; true when it returned true.
template <typename F> bool RunWithoutPrivileges(F what)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(what() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(IniFileTest, SavesSectionsWithCrLfAndOneEmptyLineAfterEach)
{
    CIniFile ini(m_path);
    EXPECT_TRUE(ini.SetString("FormatInfo", "Type", "Session", true));
    EXPECT_TRUE(ini.SetInt("FormatInfo", "Version", 1, true));
    EXPECT_TRUE(ini.SetInt("SessionInfo", "ActiveTab", 0, true));
    EXPECT_TRUE(ini.SetInt("SessionInfo", "FrameCount", -2, true));
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(Read(), "[FormatInfo]\r\nType=Session\r\nVersion=1\r\n\r\n"
                      "[SessionInfo]\r\nActiveTab=0\r\nFrameCount=-2\r\n\r\n");
}

TEST_F(IniFileTest, LoadsMalformedAndRepeatedLinesAndSavesThemCleanly)
{
    const std::string longValue(5000, 'v');
    Write("top=level\n"
          "\r\n"
          "[[Main]]\r\n"
          "key = value \r\n"
          "a=b=c\r\n"
          "dup=first\r\n"
          "no equals sign\n"
          "[Empty]\r\n"
          "\r\n"
          "[Main]\n"
          "dup=second\n"
          "new=x\n"
          "[]\n"
          "blank=\n"
          "[\n"
          "long=" +
          longValue +
          "\n"
          "last=no line end");
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.GetString("", "top", "?"), "level");
    EXPECT_EQ(ini.GetString("Main", "key ", "?"), " value ");
    EXPECT_EQ(ini.GetString("Main", "key", "?"), "?");
    EXPECT_EQ(ini.GetString("Main", "a", "?"), "b=c");
    EXPECT_EQ(ini.GetString("Main", "dup", "?"), "second");
    EXPECT_EQ(ini.GetString("main", "dup", "?"), "?"); // names keep their case
    EXPECT_EQ(ini.GetString("", "blank", "?"), "");
    // "[" alone is a key line without "=" and is skipped; the lines after it stay in the
    // empty-named section.
    EXPECT_EQ(ini.GetString("", "long", "?"), longValue);
    EXPECT_EQ(ini.GetString("", "last", "?"), "no line end");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(Read(), "[]\r\ntop=level\r\nblank=\r\nlong=" + longValue +
                          "\r\nlast=no line end\r\n\r\n"
                          "[Main]\r\nkey = value \r\na=b=c\r\ndup=second\r\nnew=x\r\n\r\n");

    // Loading again adds to what is there.
    CIniFile again(m_path);
    ASSERT_TRUE(again.SetString("Main", "extra", "1", true));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetString("Main", "extra", "?"), "1");
    EXPECT_EQ(again.GetString("Main", "new", "?"), "x");
}

TEST_F(IniFileTest, MissingFileAndSetWithoutCreate)
{
    CIniFile ini(m_dir + "/none.osp");
    ASSERT_TRUE(ini.SetString("S", "k", "v", true));
    EXPECT_FALSE(ini.Load());
    EXPECT_EQ(ini.GetString("S", "k", "?"), "v");
    EXPECT_FALSE(CIniFile(m_dir).Load()); // a folder is no file

    EXPECT_FALSE(ini.SetString("T", "k", "v", false));
    EXPECT_FALSE(ini.SetString("S", "other", "v", false));
    EXPECT_TRUE(ini.SetString("S", "k", "w", false));
    EXPECT_EQ(ini.GetString("S", "k", "?"), "w");
    EXPECT_EQ(ini.GetString("T", "k", "?"), "?");
    EXPECT_EQ(ini.GetString("S", "other", "?"), "?");
    ini.Clear();
    EXPECT_EQ(ini.GetString("S", "k", "?"), "?");
}

TEST_F(IniFileTest, LineEndsInsideEntriesAreRefused)
{
    CIniFile ini(m_path);
    EXPECT_FALSE(ini.SetString("S", "k", "two\r\nlines", true));
    EXPECT_FALSE(ini.SetString("S", "k\n", "v", true));
    EXPECT_FALSE(ini.SetString("S\r", "k", "v", true));
    EXPECT_EQ(ini.Format(), "");
}

TEST_F(IniFileTest, GetIntConvertsAsAtol)
{
    CIniFile ini(m_path);
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"\t 3 4", 3},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ini.SetString("N", "v", c.value, true));
        EXPECT_EQ(ini.GetInt("N", "v", 77), c.expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(ini.GetInt("N", "missing", 77), 77);
    EXPECT_EQ(ini.GetInt("Missing", "v", -5), -5);
}

TEST_F(IniFileTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    Write("[Old]\r\nk=v\r\n\r\n");
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.SetString("New", "k", "v", true));
    // A path whose folder does not exist fails.
    CIniFile nowhere(m_dir + "/missing/x.oss");
    ASSERT_TRUE(nowhere.SetString("S", "k", "v", true));
    EXPECT_FALSE(nowhere.Save());
    // A write that runs out of room (here: the largest file the process may write) fails and
    // leaves the old file, also where it has to be written in place.
    chmod(m_path.c_str(), 0666);
    chmod(m_dir.c_str(), 0555);
    CIniFile large(m_path);
    ASSERT_TRUE(large.SetString("New", "k", std::string(200000, 'x'), true));
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {
            4096, 4096
        };
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 && !large.Save();
    }));
    chmod(m_dir.c_str(), 0755);
    EXPECT_EQ(Read(), "[Old]\r\nk=v\r\n\r\n");
    // And a good save replaces the file whole.
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(Read(), "[New]\r\nk=v\r\n\r\n");
}

TEST_F(IniFileTest, SaveWhereTheFolderForbidsNewFilesWritesTheFileInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file that another user may write";
    // A shared project folder: the project file may be written, the folder may not (or, with
    // the sticky bit, its files may not be replaced by another user). The save writes the
    // file itself; owner and mode stay, and no temporary file is left.
    struct Case {
        const char* what;
        mode_t folderMode;
    } cases[] = {{"folder without write permission", 0555}, {"sticky folder", 01777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("[Old]\r\nk=a much longer value than the new one\r\n\r\n");
        ASSERT_EQ(chmod(m_path.c_str(), 0666), 0);
        ASSERT_EQ(chmod(m_dir.c_str(), c.folderMode), 0);
        CIniFile ini(m_path);
        ASSERT_TRUE(ini.SetString("New", "k", "v", true));
        EXPECT_TRUE(RunWithoutPrivileges([&] { return ini.Save(); }));
        ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
        EXPECT_EQ(Read(), "[New]\r\nk=v\r\n\r\n");
        struct stat st = {};
        ASSERT_EQ(stat(m_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1);
    }
}

TEST_F(IniFileTest, SaveThroughASymbolicLinkChangesTheFileItPointsTo)
{
    // A project file kept elsewhere and reached by a link: saving changes that file, and the
    // link stays a link.
    const std::string target = m_dir + "/real.osp";
    ASSERT_TRUE(testsupport::WriteWholeFile(target, "[Old]\r\nk=v\r\n\r\n"));
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink(target.c_str(), m_path.c_str()), 0);
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.SetString("Old", "k", "w", false));
    ASSERT_TRUE(ini.Save());
    struct stat st = {};
    ASSERT_EQ(lstat(m_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testsupport::ReadWholeFile(target), "[Old]\r\nk=w\r\n\r\n");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplacedEvenWhereItsFolderIsWritable)
{
    Write("[Old]\r\nk=v\r\n\r\n");
    chmod(m_dir.c_str(), 0777);
    chmod(m_path.c_str(), 0444);
    const std::string path = m_path;
    // The folder would take a new file, so a rename could replace the old one; writing to the
    // file itself is not allowed, and the save must say so and leave it.
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        CIniFile ini(path);
        return ini.SetString("New", "k", "v", true) && !ini.Save();
    }));
    EXPECT_EQ(Read(), "[Old]\r\nk=v\r\n\r\n");
    chmod(m_path.c_str(), 0644);
}
