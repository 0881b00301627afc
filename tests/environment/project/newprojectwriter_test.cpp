// Tests of the New Project wizard's files: the starter project compared with whole expected
// files, refused names, an existing location, folders made on the way, exclusive creation, and
// nothing left behind by a failure.
#include "newprojectwriter.h"

#include "ostrakineproject.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string ReadFixture(const std::string& path)
{
    auto bytes = testsupport::ReadWholeFile(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes.value_or("");
}

std::string Fixture(const std::string& name)
{
    return ReadFixture(std::string(OSTRAKINE_TEST_DATA) + "/" + name);
}

// A file of the starter project "abc" as the wizard must write it.
std::string StarterFile(const std::string& name)
{
    return ReadFixture(std::string(OSTRAKINE_STARTER_PROJECT) + "/" + name);
}

// Every entry below root, relative and sorted, folders marked with a trailing "/".
std::vector<std::string> Tree(const std::string& root)
{
    std::vector<std::string> entries;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory())
            name += "/";
        entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class NewProjectWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    testsupport::TempFolder m_folder{"newprojectwriter"};
    COstrakineProject m_project;
};

} // namespace

TEST_F(NewProjectWriterTest, BasicProjectMatchesTheExpectedFilesByteForByte)
{
    const std::string location = m_folder.File("work/abc");
    ASSERT_EQ(CNewProjectWriter::CreateProject(m_project, location, "abc"),
              CNewProjectWriter::Created);
    EXPECT_EQ(m_project.GetPathName(), location + "/prj/abc.osp");
    EXPECT_FALSE(m_project.IsModified());
    EXPECT_EQ(Tree(location),
              (std::vector<std::string>{"dsp/", "dsp/main.asm", "dsp/makefile", "main.c",
                                        "makefile", "prj/", "prj/abc.osp", "prj/makefile"}));
    for (const char* name : {"prj/makefile", "makefile", "main.c", "dsp/makefile", "dsp/main.asm"})
        EXPECT_EQ(testsupport::ReadWholeFile(location + "/" + name).value_or("<missing>"),
                  StarterFile(name))
            << name;
    EXPECT_EQ(testsupport::ReadWholeFile(location + "/prj/abc.osp").value_or("<missing>"),
              Fixture("abc.osp"));
    // The banner lines stand exactly 80 characters wide.
    for (const auto& file : CNewProjectWriter::GetStarterFiles())
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ(file.lines[line].size(), 80u) << file.path << " line " << line + 1;
}

TEST_F(NewProjectWriterTest, RefusedNamesAndExistingLocationsCreateNothing)
{
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "\\", "/"}) {
        EXPECT_EQ(CNewProjectWriter::CreateProject(m_project, m_folder.File("x"), name),
                  CNewProjectWriter::InvalidName)
            << name;
    }
    ASSERT_EQ(mkdir(m_folder.File("folder").c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("file"), "keep"));
    ASSERT_EQ(symlink("nowhere", m_folder.File("dangling").c_str()), 0);
    for (const char* name : {"folder", "file", "dangling"})
        EXPECT_EQ(CNewProjectWriter::CreateProject(m_project, m_folder.File(name), name),
                  CNewProjectWriter::LocationExists)
            << name;
    EXPECT_EQ(Tree(m_folder.Path()), (std::vector<std::string>{"dangling", "file", "folder/"}));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("file")).value_or(""), "keep");
    EXPECT_FALSE(fs::exists(m_folder.File("nowhere")));
}

TEST_F(NewProjectWriterTest, AFailureLeavesNoPartialProject)
{
    // The parent of the location cannot take new folders: nothing is made, the project keeps no
    // path of the failed attempt.
    const std::string locked = m_folder.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    if (access(locked.c_str(), W_OK) == 0) {
        // Root writes into any folder; make the failure come from a folder that is a file.
        ASSERT_EQ(rmdir(locked.c_str()), 0);
        ASSERT_TRUE(testsupport::WriteWholeFile(locked, ""));
    }
    m_project.SetPathName("");
    EXPECT_EQ(CNewProjectWriter::CreateProject(m_project, locked + "/deeper/abc", "abc"),
              CNewProjectWriter::Failed);
    EXPECT_EQ(m_project.GetPathName(), "");
    EXPECT_FALSE(fs::exists(locked + "/deeper"));

    // A starter file that cannot be written whole: the files are limited in size, so that the
    // two makefiles are written and main.c fails halfway. Everything goes again.
    struct rlimit previous = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = CNewProjectWriter::CreateProject(m_project, m_folder.File("abc"), "abc");
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, CNewProjectWriter::Failed);
    EXPECT_FALSE(fs::exists(m_folder.File("abc")));
    EXPECT_EQ(m_project.GetPathName(), "");

    // Files are made exclusively: neither an existing file nor a link is written through.
    const std::string location = m_folder.File("abc");
    ASSERT_EQ(CNewProjectWriter::CreateProject(m_project, location, "abc"),
              CNewProjectWriter::Created);
    EXPECT_FALSE(WriteTemplateFile(location + "/main.c", "abc", {"overwritten"}));
    EXPECT_EQ(testsupport::ReadWholeFile(location + "/main.c").value_or(""), StarterFile("main.c"));
    ASSERT_EQ(symlink(m_folder.File("target").c_str(), m_folder.File("link").c_str()), 0);
    EXPECT_FALSE(WriteTemplateFile(m_folder.File("link"), "abc", {"x"}));
    EXPECT_FALSE(fs::exists(m_folder.File("target")));
}

TEST_F(NewProjectWriterTest, CreateDirectoryPathMakesEveryMissingLevel)
{
    std::vector<std::string> made;
    EXPECT_FALSE(CreateDirectoryPath("", &made));
    EXPECT_TRUE(CreateDirectoryPath(m_folder.Path(), &made));
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(CreateDirectoryPath(m_folder.File("a/b/c"), &made));
    EXPECT_EQ(made, (std::vector<std::string>{m_folder.File("a"), m_folder.File("a/b"),
                                              m_folder.File("a/b/c")}));
    // Backslashes separate as well.
    EXPECT_TRUE(CreateDirectoryPath(m_folder.Path() + "\\d\\e"));
    EXPECT_TRUE(fs::is_directory(m_folder.File("d/e")));
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("plain"), ""));
    EXPECT_FALSE(CreateDirectoryPath(m_folder.File("plain/sub")));
}
