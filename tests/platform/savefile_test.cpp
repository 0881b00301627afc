// Tests of the file writer every save goes through: modes and refusals, nothing left behind by a
// failure or a kill, paths that lead elsewhere since the file was read, other users' files.
#include "nativefs.h"
#include "savefile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Save(const std::string& path, const std::string& data, const CSaveFile::Options& options)
{
    CSaveFile file;
    return file.Open(path, options) && file.Write(data) && file.Commit();
}

class UmaskScope
{
  public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

  private:
    mode_t m_old;
};

TEST(SaveFile, ModesAndRefusals)
{
    const UmaskScope mask(022);
    const TempFolder dir("savefile");
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
    const struct {
        const char* name;
        const char* old; // null: no file there
        mode_t oldMode;
        bool forceMode;
        bool saved;
        mode_t modeAfter;
    } cases[] = {
        {"new.txt", nullptr, 0, false, true, 0644},
        {"kept.txt", "old", 0640, false, true, 0640},
        {"forced.txt", "old", 0644, true, true, 0600},
        {"protected.txt", "old", 0444, false, false, 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        if (c.old) {
            ASSERT_TRUE(WriteWholeFile(path, c.old));
            ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
        }
        CSaveFile::Options options;
        options.newFileMode = c.forceMode ? 0600 : 0666;
        options.forceMode = c.forceMode;
        EXPECT_EQ(Save(path, "new", options), c.saved);
        EXPECT_EQ(ReadWholeFile(path), c.saved ? "new" : c.old);
        EXPECT_EQ(ModeOf(path), c.modeAfter);
    }

    // A folder is never a file; a device is written as it is only where the caller asks so.
    CSaveFile file;
    EXPECT_FALSE(file.Open(dir.File("folder")));
    EXPECT_FALSE(file.Open("/dev/null"));
    EXPECT_FALSE(file.ErrorString().empty());
    CSaveFile::Options device;
    device.nonRegular = CSaveFile::NonRegular::WriteAsItIs;
    EXPECT_TRUE(Save("/dev/null", "bytes", device));
    struct stat st = {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"folder", "forced.txt", "kept.txt",
                                                             "new.txt", "protected.txt"}));
}

TEST(SaveFile, FailureAndDiscardLeaveTheOldFileAndNothingElse)
{
    const TempFolder dir("savefile");
    const std::string path = dir.File("doc.c");
    ASSERT_TRUE(WriteWholeFile(path, "old"));
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named staging" : "unnamed staging");
        CSaveFile::UseNamedStagingForTesting(named);
        {
            CSaveFile file;
            ASSERT_TRUE(file.Open(path));
            ASSERT_TRUE(file.Write("new contents"));
        } // dropped without Commit
        {
            CSaveFile file;
            ASSERT_TRUE(file.Open(path));
            ASSERT_TRUE(file.Write("new contents"));
            file.Fail(EIO);
            EXPECT_FALSE(file.Write("more"));
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(file.Error(), EIO);
        }
        EXPECT_EQ(ReadWholeFile(path), "old");
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"doc.c"});
    }
    CSaveFile::UseNamedStagingForTesting(false);
}

// Saves data to path in a child process that the system kills half way through the write (the
// file size limit is below the data's size).
void SaveAndGetKilled(const std::string& path, size_t size, bool namedStaging)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CSaveFile::UseNamedStagingForTesting(namedStaging);
        const rlimit limit{size / 2, size / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        nativefs::SaveFileContents(path, std::string(size, 'k'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut short";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST(SaveFile, ASaveKilledHalfWayLeavesNoFileBehind)
{
    const TempFolder dir("savefile");
    const std::string path = dir.File("demo.osp");
    ASSERT_TRUE(WriteWholeFile(path, "old project"));

    SaveAndGetKilled(path, 4 << 20, false);
    EXPECT_EQ(ReadWholeFile(path), "old project");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"demo.osp"});

    // Where the file system cannot make unnamed files, the name the killed save left is removed
    // by the next save of the same file.
    SaveAndGetKilled(path, 4 << 20, true);
    EXPECT_EQ(ReadWholeFile(path), "old project");
    const auto left = Entries(dir.Path());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].rfind("demo.osp.~", 0), 0u) << left[1];
    ASSERT_TRUE(WriteWholeFile(dir.File("other.osp.~1-0~"), "not ours to remove"));
    ASSERT_TRUE(nativefs::SaveFileContents(path, "new project"));
    EXPECT_EQ(ReadWholeFile(path), "new project");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"demo.osp", "other.osp.~1-0~"}));
}

TEST(SaveFile, APathThatLeadsElsewhereSinceItWasRead)
{
    const TempFolder dir("savefile");
    const std::string path = dir.File("doc.c");
    const std::string victim = dir.File("victim");
    ASSERT_TRUE(WriteWholeFile(victim, "precious"));

    // A link planted in the file's place after it was read: nothing is written through it, and
    // the message says where it leads.
    ASSERT_TRUE(WriteWholeFile(path, "read"));
    CSaveFile::Identity read = CSaveFile::IdentityOf(path);
    EXPECT_FALSE(read.link);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink("victim", path.c_str()), 0);
    CSaveFile::Options options;
    options.expected = &read;
    CSaveFile file;
    EXPECT_FALSE(file.Open(path, options));
    EXPECT_TRUE(file.TargetChanged());
    EXPECT_NE(file.ErrorString().find("\"" + victim + "\""), std::string::npos)
        << file.ErrorString();
    EXPECT_EQ(ReadWholeFile(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    // A link that was there when the file was read is followed: its file is replaced, the link
    // stays.
    read = CSaveFile::IdentityOf(path);
    EXPECT_TRUE(read.link);
    EXPECT_TRUE(Save(path, "through the link", options));
    EXPECT_EQ(ReadWholeFile(victim), "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    // Another file put in its place (another program's save) is replaced, not written into.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_TRUE(WriteWholeFile(path, "read"));
    read = CSaveFile::IdentityOf(path);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), path.c_str()), 0);
    EXPECT_TRUE(Save(path, "mine", options));
    EXPECT_EQ(ReadWholeFile(path), "mine");
    EXPECT_EQ(ReadWholeFile(victim), "through the link");
}

TEST(SaveFile, AnotherUsersFileInASharedFolderKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users need root to make";
    constexpr uid_t owner = 4001;
    constexpr uid_t colleague = 4002;
    constexpr gid_t team = 4242;
    const TempFolder dir("savefile");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    } cases[] = {
        {"group folder", 0775, 0664},
        {"setgid folder", 02775, 0664},
        {"sticky folder", 01777, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(std::to_string(c.folderMode));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, team), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/shared.c";
        ASSERT_TRUE(WriteWholeFile(path, "the owner's text"));
        ASSERT_EQ(::chown(path.c_str(), owner, team), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);

        EXPECT_TRUE(testsupport::RunAsUser(colleague, colleague, {team}, [&] {
            return nativefs::SaveFileContents(path, "the colleague's text");
        }));
        EXPECT_EQ(ReadWholeFile(path), "the colleague's text");
        struct stat st = {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, team);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"shared.c"});

        // The owner's own save still replaces the file whole.
        EXPECT_TRUE(testsupport::RunAsUser(owner, owner, {team}, [&] {
            CSaveFile file;
            return file.Open(path) && file.Write("the owner's again") && file.Commit() &&
                   !file.WroteInPlace();
        }));
        EXPECT_EQ(ReadWholeFile(path), "the owner's again");
    }
}

} // namespace
