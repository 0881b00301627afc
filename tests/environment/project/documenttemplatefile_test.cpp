// Tests of document templates: the header rules, the body with its placeholders and line ends,
// exclusive creation, and the kit's own templates.
#include "documenttemplatefile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

class DocumentTemplateFileTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    // Raises the count before it builds the name, so one test gets t1.ost, t2.ost and so on, and
    // no template overwrites an earlier one. A failed write is noted with EXPECT, since ASSERT
    // can't be used in a function that returns a value.
    std::string Template(const std::string& bytes)
    {
        const std::string path = m_folder.File("t" + std::to_string(++m_count) + ".ost");
        EXPECT_TRUE(testsupport::WriteWholeFile(path, bytes));
        return path;
    }

    testsupport::TempFolder m_folder{"documenttemplate"};
    int m_count = 0;
};

// The fifth line, "skipped", belongs neither to the header nor to the body. Text appended to this
// constant therefore starts the body at line six, which the body tests rely on.
const char* const kHeader = "%TEMPLATE: Document\n%TITLE: C File\n%DESCRIPTION: A file.\n"
                            "%EXTENSION: .c\nskipped\n";

} // namespace

TEST_F(DocumentTemplateFileTest, HeaderRules)
{
    struct Case {
        const char* bytes;
        bool accepted;
    };
    // Each refused case breaks one rule: the first line in lower case, a space after it, no space
    // after "%TITLE:", a missing extension line, and description and extension swapped.
    const Case cases[] = {
        {kHeader, true},
        // Prefixes of lines 2 to 4 ignore case; the first line does not.
        {"%TEMPLATE: Document\r\n%title: T\r\n%description: D\r\n%Extension: .x\r\n", true},
        {"%template: document\n%TITLE: T\n%DESCRIPTION: D\n%EXTENSION: .x\n", false},
        {"%TEMPLATE: Document \n%TITLE: T\n%DESCRIPTION: D\n%EXTENSION: .x\n", false},
        {"%TEMPLATE: Document\n%TITLE:T\n%DESCRIPTION: D\n%EXTENSION: .x\n", false},
        {"%TEMPLATE: Document\n%TITLE: T\n%DESCRIPTION: D\n", false},
        {"%TEMPLATE: Document\n%TITLE: T\n%EXTENSION: .x\n%DESCRIPTION: D\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CDocumentTemplateFile file;
        EXPECT_EQ(file.Read(Template(c.bytes)), c.accepted) << c.bytes;
    }
    CDocumentTemplateFile file;
    // Of the two spaces after "%TITLE:" the first belongs to the prefix and the second to the
    // title, which also keeps its trailing space. Just the line end, here a carriage return and
    // line feed, is cut off.
    ASSERT_TRUE(file.Read(Template("%TEMPLATE: Document\r\n%TITLE:  Spaced \r\n"
                                   "%DESCRIPTION: Says what.\r\n%EXTENSION: .asm\r\n")));
    EXPECT_EQ(file.GetTitle(), " Spaced ");
    EXPECT_EQ(file.GetDescription(), "Says what.");
    EXPECT_EQ(file.GetExtension(), ".asm");
    EXPECT_FALSE(CDocumentTemplateFile().Read(m_folder.File("missing.ost")));
}

TEST_F(DocumentTemplateFileTest, OnlyRegularFilesAndABoundedHeaderAreRead)
{
    // A FIFO in a template's place is no template, and reading it never waits for a writer.
    const std::string fifo = m_folder.File("fifo.ost");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // Lives in its own block so that the deadline covers the FIFO read alone. Fired() tells a
        // read that returned by itself from one that was still waiting after five seconds.
        testsupport::FifoDeadline deadline(fifo, std::chrono::seconds(5));
        EXPECT_FALSE(CDocumentTemplateFile().Read(fifo));
        EXPECT_FALSE(deadline.Fired()) << "the read waited on the FIFO";
    }
    EXPECT_FALSE(CDocumentTemplateFile().Read(m_folder.Path())) << "a folder";

    // The four lines must end within the bound; a body of any length after them is no matter.
    const std::string longTitle(CDocumentTemplateFile::kMaxHeaderBytes, 'T');
    const std::string head = "%TEMPLATE: Document\n%TITLE: ";
    const std::string tail = "\n%DESCRIPTION: D\n%EXTENSION: .c\n";
    EXPECT_FALSE(CDocumentTemplateFile().Read(Template(head + longTitle + tail)));
    // Head and tail take 28 and 32 bytes, so this title is 60 bytes shorter than the bound and the
    // header, its last line feed included, ends exactly on it. The title above fills the bound by
    // itself and is refused.
    const std::string fits(CDocumentTemplateFile::kMaxHeaderBytes - head.size() - tail.size(), 'T');
    CDocumentTemplateFile file;
    ASSERT_TRUE(file.Read(Template(head + fits + tail + std::string(3 << 20, 'b'))));
    EXPECT_EQ(file.GetTitle(), fits);
    EXPECT_EQ(file.GetExtension(), ".c");
    // A large file without a single line end.
    const std::string sparse = m_folder.File("sparse.ost");
    ASSERT_TRUE(testsupport::WriteWholeFile(sparse, "%TEMPLATE: Document"));
    // Growing the file this way adds zero bytes and no line feed, so the first line never ends
    // within the header bound although its start is right.
    ASSERT_EQ(::truncate(sparse.c_str(), 64 << 20), 0);
    EXPECT_FALSE(CDocumentTemplateFile().Read(sparse));
}

TEST_F(DocumentTemplateFileTest, BodyIsWrittenWithTheTitleAndLineFeedsOnly)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    // "%title%" becomes the target's name without its extension, foo for foo.c, and "%TITLE%" the
    // same in capitals. The mixed "%Title%" is no placeholder and stays. A last line without an
    // end gets a line feed, but an empty body stays empty.
    const Case cases[] = {
        {"", ""},
        {"int %title%_x = %TITLE%;\n", "int foo_x = FOO;\n"},
        {"a\r\n\r\n%title%%title% %Title%\r\nlast", "a\n\nfoofoo %Title%\nlast\n"},
    };
    for (const Case& c : cases) {
        CDocumentTemplateFile file;
        ASSERT_TRUE(file.Read(Template(kHeader + c.body)));
        const std::string target = m_folder.File("foo.c");
        ASSERT_TRUE(file.Create(target)) << c.body;
        EXPECT_EQ(testsupport::ReadWholeFile(target).value_or("<missing>"), c.expected);
        // Create refuses a target that exists, so the next case needs the name free again.
        fs::remove(target);
    }
    // A header with fewer than five lines has no body at all.
    CDocumentTemplateFile shortOne;
    ASSERT_TRUE(shortOne.Read(Template("%TEMPLATE: Document\n%TITLE: T\n%DESCRIPTION: D\n"
                                       "%EXTENSION: .c")));
    ASSERT_TRUE(shortOne.Create(m_folder.File("bar.c")));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("bar.c")).value_or("<missing>"), "");
}

TEST_F(DocumentTemplateFileTest, NewFilesAreCreatedExclusively)
{
    CDocumentTemplateFile file;
    ASSERT_TRUE(file.Read(Template(std::string(kHeader) + "body\n")));
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File("there.c"), "keep"));
    EXPECT_FALSE(file.Create(m_folder.File("there.c")));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("there.c")).value_or(""), "keep");
    // The link points at a file that does not exist. A creation that followed it would make
    // target.c, so the test looks for that file as well as for the refusal.
    ASSERT_EQ(symlink(m_folder.File("target.c").c_str(), m_folder.File("link.c").c_str()), 0);
    EXPECT_FALSE(file.Create(m_folder.File("link.c")));
    EXPECT_FALSE(fs::exists(m_folder.File("target.c")));
    EXPECT_FALSE(file.Create(m_folder.File("no/such/folder.c")));

    EXPECT_TRUE(CreateNewEmptyFile(m_folder.File("empty.txt")));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder.File("empty.txt")).value_or("<missing>"), "");
    EXPECT_FALSE(CreateNewEmptyFile(m_folder.File("there.c")));
    EXPECT_FALSE(CreateNewEmptyFile(m_folder.File("link.c")));
    EXPECT_FALSE(fs::exists(m_folder.File("target.c")));
}

TEST_F(DocumentTemplateFileTest, TheKitsTemplatesAreValid)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(OSTRAKINE_TEMPLATES_DIR)) {
        if (entry.path().extension() != ".ost")
            continue;
        ++count;
        CDocumentTemplateFile file;
        ASSERT_TRUE(file.Read(entry.path().string())) << entry.path();
        EXPECT_FALSE(file.GetTitle().empty());
        EXPECT_FALSE(file.GetDescription().empty());
        EXPECT_EQ(file.GetExtension().front(), '.');
        const std::string target = m_folder.File("module" + file.GetExtension());
        ASSERT_TRUE(file.Create(target));
        const std::string body = testsupport::ReadWholeFile(target).value_or("");
        // A percent sign left in the output would be a placeholder that was not replaced, so the
        // kit's templates may not use the character for anything else.
        EXPECT_EQ(body.find('%'), std::string::npos) << entry.path();
        EXPECT_EQ(body.find('\r'), std::string::npos) << entry.path();
        fs::remove(target);
    }
    // Without this count an empty or wrong folder would pass, as the loop would check nothing. It
    // has to change whenever a template is added or removed.
    EXPECT_EQ(count, 4);
}
