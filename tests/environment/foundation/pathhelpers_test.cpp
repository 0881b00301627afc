// Tests of the path helpers, relative paths, existence tests and resource strings.
#include "loadresstring.h"
#include "pathhelpers.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

// Checks the path functions as plain text first, then against a small folder tree on disk, and
// ends with the resource strings. The text cases need no files, while the existence and relative
// path tests get their tree from a fixture that builds it anew for each test. Tables hold the
// cases, and the loops use non-fatal checks, so one wrong case does not hide the ones after it.
// The string table is compiled in a second time here, which lets its entries be compared with what
// the lookup returns.
TEST(PathHelpers, TakingApartAndJoining)
{
    struct Case {
        // Printed with a failure, because the macro itself only shows c.actual and not the call
        // behind it.
        const char* what;
        std::string actual;
        std::string expected;
    };
    // JoinPath takes the separator from the folder and converts the name to it: "C:\d" with "x/y"
    // gives "C:\d\x\y". An empty folder gets a backslash. GetPathDirectory leaves a path that ends
    // in a separator as it is, so "C:\a\" comes back whole. Title and extension part at the last
    // dot of the last component: "b.tar.gz" gives "b.tar" and "gz", and the dot in "/a.d/makefile"
    // does not count.
    const Case cases[] = {
        {"slashes", ToBackslashes("a/b\\c/"), "a\\b\\c\\"},
        {"slashes", ToForwardSlashes("a/b\\c\\"), "a/b/c/"},
        {"join trims", JoinPath("C:\\dir\\\\", "\\name"), "C:\\dir\\name"},
        {"join root", JoinPath("C:\\", ""), "C:"},
        {"join empty dir", JoinPath("", "name"), "\\name"},
        {"join forward", JoinPath("/home/u/", "src\\a.c"), "/home/u/src/a.c"},
        {"join forward name only", JoinPath("C:\\d", "x/y"), "C:\\d\\x\\y"},
        {"join root slash", JoinPath("/", "x"), "/x"},
        {"drive", GetPathDrive("C:\\x"), "C:"},
        {"no drive", GetPathDrive("/x"), ""},
        {"dir", GetPathDirectory("C:\\a\\b.c"), "C:\\a"},
        {"dir forward", GetPathDirectory("/home/u/b.c"), "/home/u"},
        {"dir trailing", GetPathDirectory("C:\\a\\"), "C:\\a\\"},
        {"dir bare", GetPathDirectory("b.c"), ""},
        {"name", GetPathFileName("C:\\a\\b.c"), "b.c"},
        {"name after drive", GetPathFileName("C:b.c"), ""},
        {"name bare", GetPathFileName("b.c"), "b.c"},
        {"name forward", GetPathFileName("/a/b.c"), "b.c"},
        {"ext", GetPathExtension("/a/b.tar.gz"), "gz"},
        {"ext dot in folder", GetPathExtension("/a.d/makefile"), ""},
        {"ext empty name", GetPathExtension("/a/"), ""},
        {"title two dots", GetPathTitle("/a/b.tar.gz"), "b.tar"},
        {"title no dot", GetPathTitle("/a/makefile"), "makefile"},
        {"title empty", GetPathTitle("/a/"), ""},
        {"without ext", GetPathWithoutExtension("/a/b.c"), "/a/b"},
        {"without ext backslash", GetPathWithoutExtension("C:\\a\\b"), "C:\\a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(HasForwardSlash("a/b"));
    EXPECT_FALSE(HasForwardSlash("a\\b"));
}

namespace
{

class PathsOnDisk : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Must come first: with an empty path the calls below would create "/proj" and "/other" at
        // the root of the file system.
        ASSERT_FALSE(m_folder.Path().empty());
        m_dir = m_folder.Path();
        // mkdir makes one level at a time, so a parent has to come before its child.
        mkdir((m_dir + "/proj").c_str(), 0755);
        mkdir((m_dir + "/proj/src").c_str(), 0755);
        mkdir((m_dir + "/other").c_str(), 0755);
        // Each temporary stream creates an empty file and closes it at the end of its statement,
        // so the files are there when the test body starts.
        std::ofstream(m_dir + "/proj/a.osp") << "";
        std::ofstream(m_dir + "/proj/src/main.c") << "";
        std::ofstream(m_dir + "/other/x.h") << "";
        std::ofstream(m_dir + "/proj/Main.c") << "";
    }
    testsupport::TempFolder m_folder{"paths"};
    std::string m_dir;
};

} // namespace

TEST_F(PathsOnDisk, ExistenceAndShortPaths)
{
    EXPECT_TRUE(PathExists(m_dir + "/proj/a.osp"));
    EXPECT_TRUE(PathExists(m_dir + "/proj"));
    EXPECT_FALSE(PathExists(m_dir + "/proj/none"));
    EXPECT_FALSE(PathExists(""));
    // Backslashes reach the system in the native form.
    EXPECT_TRUE(PathExists(m_dir + "\\proj\\src\\main.c"));
    EXPECT_TRUE(IsDirectoryPath(m_dir + "/proj/src"));
    // False has two causes, a path that is a file and, in the next check, one that does not exist.
    EXPECT_FALSE(IsDirectoryPath(m_dir + "/proj/a.osp"));
    EXPECT_FALSE(IsDirectoryPath(m_dir + "/proj/none"));
    // No short names here: the path itself, or empty when it does not exist.
    EXPECT_EQ(GetShortPath(m_dir + "/proj/a.osp"), m_dir + "/proj/a.osp");
    // The result comes back with forward slashes even when the argument mixes both kinds.
    EXPECT_EQ(GetShortPath(m_dir + "/proj\\a.osp"), m_dir + "/proj/a.osp");
    EXPECT_EQ(GetShortPath(m_dir + "/none"), "");
    // File names differ by case here.
    EXPECT_FALSE(PathExists(m_dir + "/proj/src/MAIN.C"));
}

TEST_F(PathsOnDisk, RelativePaths)
{
    const std::string p = m_dir + "/proj";
    struct Case {
        std::string from;
        std::string to;
        std::string expected;
    };
    // A start that is a file counts from its folder. From "src/main.c" the way leads out of src
    // and out of proj, hence two ".." before "other/x.h". Equal folders give "." because an empty
    // result stands for failure.
    const Case cases[] = {
        {p + "/a.osp", p + "/src/main.c", "src/main.c"},
        {p, p + "/src/main.c", "src/main.c"},
        {p + "/", p + "/src/main.c", "src/main.c"},
        {p + "/src", p + "/a.osp", "../a.osp"},
        {p + "/src/main.c", m_dir + "/other/x.h", "../../other/x.h"},
        {p + "/a.osp", m_dir + "/other", "../other"},
        {p, p, "."},
        // Empty unless both exist.
        {p + "/a.osp", p + "/none.c", ""},
        {p + "/none", p + "/a.osp", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(LoadResString, KnownAndUnknownIds)
{
    // The text comes back raw: placeholders such as "%dm" and "%s" are left for the caller to
    // fill.
    EXPECT_EQ(LoadResString(38101), "%dm");
    EXPECT_EQ(LoadResString(16), "English");
    EXPECT_EQ(LoadResString(160), "--------------------Configuration: %s--------------------");
    // Ids that are not in the table give an empty text, whether below or above the known ones.
    EXPECT_EQ(LoadResString(1), "");
    EXPECT_EQ(LoadResString(99999), "");
}

namespace
{

struct TableEntry {
    // The included parts fill the members by position, so the id has to stay in front of the text.
    unsigned id;
    const char* text;
};

// The three parts of the string table as the table itself is built from them.
const TableEntry kTableEntries[] = {
#include "strings_editor.inc"
#include "strings_project.inc"
#include "strings_shell.inc"
};

} // namespace

TEST(LoadResString, EveryIdOfTheTableIsUniqueAndFoundWithItsText)
{
    // The parts are written by different hands: an id given twice would hide one of its texts.
    std::set<unsigned> seen;
    for (const TableEntry& entry : kTableEntries) {
        // insert reports false in second when the id was seen before. If two entries share an id
        // but not the text, the check below fails as well, since one id can return only one text.
        EXPECT_TRUE(seen.insert(entry.id).second) << "id " << entry.id << " appears twice";
        EXPECT_EQ(LoadResString(entry.id), entry.text) << entry.id;
    }
}
