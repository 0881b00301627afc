// Tests of the command placeholders and the placeholder menus.
#include "expandcommandmacros.h"
#include "placeholdermenus.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Runs the expander over tables of format strings and compares whole results, with a real
// temporary folder supplying the project and document paths that are spliced into the expected
// texts. The menu tests need no files and so do without this fixture. They tie the two halves
// together: the text each menu item inserts is fed back through ExpandCommandMacros, and the
// arguments menu is also compared entry by entry with a full table, so a change to an item has to
// be made in both places.
class ExpandCommandMacrosTest : public ::testing::Test
{
  protected:
    // Runs before each test on a new fixture object. The fatal assertion keeps the test body from
    // running with an empty folder path, which would turn "/src" into a path at the root.
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_dir = m_folder.Path();
        mkdir((m_dir + "/src").c_str(), 0755);
        std::ofstream(m_dir + "/src/main.c") << "int main;\n";
        std::ofstream(m_dir + "/src/Makefile") << "all:\n";
    }
    testsupport::TempFolder m_folder{"macros"};
    std::string m_dir;
};

} // namespace

// On these paths the slash and short variants give the same text as the plain ones, so the rows
// show that each spelling is recognised, not that its result differs.
TEST_F(ExpandCommandMacrosTest, ProjectDocumentLineAndSelection)
{
    const std::string project = m_dir;
    const std::string doc = m_dir + "/src/main.c";
    const std::string src = m_dir + "/src";
    struct Case {
        std::string format;
        std::string expected;
    };
    // For src/main.c the five document parts are the folder, "main.c", "main", "c" and the path up
    // to "main". In the last row "%%%dm" is read from the left: the first two signs give "%", then
    // "%dm" expands. The single sign at the end has nothing to introduce and stays.
    const Case cases[] = {
        {"%dm|%Dm|%sdm|%sDm", project + "|" + project + "|" + project + "|" + project},
        {"%pc", doc},
        {"%dc %nc %tc %ec %bc", src + " main.c main c " + src + "/main"},
        {"%Pc %Dc %Bc", doc + " " + src + " " + src + "/main"},
        {"%spc %sdc %snc %stc %sec %sbc", doc + " " + src + " main.c main c " + src + "/main"},
        {"%sPc %sDc %sBc", doc + " " + src + " " + src + "/main"},
        {"-C %dm line %l: %s", "-C " + project + " line 12: word"},
        // Placeholders are case-sensitive; "%rc" is offered but never expanded.
        {"%DM %PC %rc", "%DM %PC %rc"},
        // A doubled percent sign protects what follows it.
        {"%%dm %%%dm 100%% %", "%dm %" + project + " 100% %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCommandMacros(c.format.c_str(), project.c_str(), doc.c_str(), 12, "word"),
                  c.expected)
            << c.format;
}

TEST_F(ExpandCommandMacrosTest, AbsentValuesLeavePlaceholdersAsTyped)
{
    struct Case {
        const char* format;
        const char* project;
        const char* document;
        int line;
        const char* selection;
        std::string expected;
    };
    // Doubled percent signs are reduced even when no value is given at all, so "%%dm" still
    // becomes "%dm". A null format gives an empty result, whatever the other arguments are.
    const Case cases[] = {
        {"%pc %dc %nc", nullptr, nullptr, -1, nullptr, "%pc %dc %nc"},
        {"%s", nullptr, nullptr, -1, nullptr, "%s"},
        {"%%dm", nullptr, nullptr, -1, nullptr, "%dm"},
        {"%l", nullptr, nullptr, -1, nullptr, "%l"},
        {"%l", nullptr, nullptr, 0, nullptr, "0"},
        // Without a project "%sdm" waits for the selection step: its "%s" takes the text.
        {"%sdm", nullptr, nullptr, -1, "sel", "seldm"},
        {"%sdm", nullptr, nullptr, -1, nullptr, "%sdm"},
        // The build passes an empty project path: project placeholders give empty text.
        {"-r -R -s debug %dm%Dm%sdm", "", nullptr, -1, nullptr, "-r -R -s debug "},
        // A project folder that does not exist has no short form: the long one is used.
        {"%sdm", "/no/such/folder", nullptr, -1, nullptr, "/no/such/folder"},
        {nullptr, "x", "y", 1, "z", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCommandMacros(c.format, c.project, c.document, c.line, c.selection),
                  c.expected)
            << (c.format ? c.format : "(null)");
}

TEST_F(ExpandCommandMacrosTest, DocumentWithoutExtension)
{
    const std::string doc = m_dir + "/src/Makefile";
    // The document is present, so "%ec" becomes empty text instead of staying as typed; the
    // brackets make that visible. With no extension to remove, "%bc" equals the full path and
    // "%tc" the full name.
    EXPECT_EQ(ExpandCommandMacros("[%ec][%bc][%tc]", nullptr, doc.c_str(), -1, nullptr),
              "[][" + doc + "][Makefile]");
}

// Guards against expanding in successive passes over the same text. If the result were scanned
// again for "%l", the project path "/home/a%lb" would arrive as "/home/a5b".
TEST_F(ExpandCommandMacrosTest, InsertedTextIsNeverExpandedAgain)
{
    // A project path holding "%l" and a selection holding "%dm" arrive intact.
    EXPECT_EQ(ExpandCommandMacros("%dm %s %l", "/home/a%lb", nullptr, 5, "x%dm%%"),
              "/home/a%lb x%dm%% 5");
    // Reducing "%%" after the values are in would shorten this file name to "100%.c".
    EXPECT_EQ(ExpandCommandMacros("%pc", nullptr, "/p/100%%.c", -1, nullptr), "/p/100%%.c");
    // A BEL in a value stays a BEL.
    EXPECT_EQ(ExpandCommandMacros("%s", nullptr, nullptr, -1, "a\ab"), "a\ab");
}

TEST(PlaceholderMenus, ItemsAndInsertedTexts)
{
    const auto args = GetPlaceholderMenu(IDR_POPUP_PLACEHOLDER);
    // Fatal, because the fixed indexes below rely on the menu having its entries.
    ASSERT_EQ(args.size(), 29u);
    EXPECT_EQ(args[0].commandId, 38101u);
    EXPECT_STREQ(args[0].menuText, "Project's full directory path");
    // Command id 0 marks a separator, here the one that closes the project group.
    EXPECT_EQ(args[4].commandId, 0u);
    EXPECT_EQ(args.back().commandId, 38140u);
    EXPECT_STREQ(args.back().menuText, "Percent sign ('%')");

    const auto dirs = GetPlaceholderMenu(IDR_POPUP_PLACEHOLDER_DIR);
    std::vector<unsigned> ids;
    for (const auto& item : dirs)
        ids.push_back(item.commandId);
    // Comparing the whole list fixes the order and the places of the separators as well as the
    // choice of items.
    EXPECT_EQ(ids, (std::vector<unsigned>{38101, 38102, 38111, 38112, 0, 38126, 38127, 38135, 38136,
                                          0, 38140}));
    // An unknown menu id gives an empty menu, not an error.
    EXPECT_TRUE(GetPlaceholderMenu(1).empty());

    // Every item inserts a placeholder that the expander knows (or "%rc", which stays).
    const std::string doc = "/p/src/main.c";
    for (const auto& item : args) {
        if (item.commandId == 0)
            continue;
        const std::string inserted = GetPlaceholderInsertText(item.commandId);
        ASSERT_FALSE(inserted.empty()) << item.commandId;
        ASSERT_EQ(inserted[0], '%');
        // Each value differs from every placeholder's spelling, so an unchanged result means the
        // expander did not know it. "%dm" becomes "/p", "%l" becomes "3", and "%%" also passes
        // because it shrinks to "%".
        const std::string expanded =
            ExpandCommandMacros(inserted.c_str(), "/p", doc.c_str(), 3, "sel");
        if (item.commandId == 38125)
            EXPECT_EQ(expanded, "%rc");
        else
            EXPECT_NE(expanded, inserted) << item.commandId;
    }
    EXPECT_EQ(GetPlaceholderInsertText(38136), "%sDc");
    EXPECT_EQ(GetPlaceholderInsertText(38309), "%s");
}

TEST(PlaceholderMenus, ArgumentsMenuHoldsEveryItemWithItsTextAndInsertedString)
{
    // Separator rows leave both strings null; the loop below must not compare them as text.
    struct Item {
        unsigned id;
        const char* text;
        const char* inserted;
    };
    // Menu 217 in its order; id 0 is a separator.
    const Item expected[] = {
        {38101, "Project's full directory path", "%dm"},
        {38102, "Project's full directory path (using '/' as separator)", "%Dm"},
        {38111, "Project's full directory path (8.3-format)", "%sdm"},
        {38112, "Project's full directory path (8.3-format) (using '/' as separator)", "%sDm"},
        {0, nullptr, nullptr},
        {38121, "Current document's full path", "%pc"},
        {38123, "Current document's full path without extension", "%bc"},
        {38125, "Current document's drive letter followed by colon (':')", "%rc"},
        {38126, "Current document's full directory path", "%dc"},
        {38128, "Current document's name (with extension)", "%nc"},
        {38129, "Current document's title (without extension)", "%tc"},
        {38130, "Current document's extension", "%ec"},
        {0, nullptr, nullptr},
        {38122, "Current document's full path (using '/' as separator)", "%Pc"},
        {38124, "Current document's full path without extension (using '/' as separator)", "%Bc"},
        {38127, "Current document's full directory path (using '/' as separator)", "%Dc"},
        {0, nullptr, nullptr},
        {38131, "Current document's full path (8.3-format)", "%spc"},
        {38133, "Current document's full path without extension (8.3-format)", "%sbc"},
        {38135, "Current document's full directory path (8.3-format)", "%sdc"},
        {0, nullptr, nullptr},
        {38132, "Current document's full path (using '/' as separator) (8.3-format)", "%sPc"},
        {38134,
         "Current document's full path without extension (using '/' as separator) (8.3-format)",
         "%sBc"},
        // Its string is ours to choose: the short directory with forward slashes, which the
        // expander knows and no other item offers.
        {38136, "Current document's full directory path (using '/' as separator) (8.3-format)",
         "%sDc"},
        {0, nullptr, nullptr},
        {38137, "Current document's active line number", "%l"},
        {38309, "Selected text or active word in the current document", "%s"},
        {0, nullptr, nullptr},
        {38140, "Percent sign ('%')", "%%"},
    };
    const auto menu = GetPlaceholderMenu(IDR_POPUP_PLACEHOLDER);
    // Must be fatal: the loop runs to the size of the menu but also indexes the expected table, so
    // a longer menu would read past the end of the array.
    ASSERT_EQ(menu.size(), std::size(expected));
    for (size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].commandId, expected[i].id) << i;
        // The ids are compared first, since the expected id then decides whether the row is
        // checked as a separator or as an item.
        if (expected[i].id == 0) {
            // A separator must have a null text, not an empty one.
            EXPECT_EQ(menu[i].menuText, nullptr) << i;
            continue;
        }
        ASSERT_NE(menu[i].menuText, nullptr) << i;
        EXPECT_STREQ(menu[i].menuText, expected[i].text) << expected[i].id;
        EXPECT_EQ(GetPlaceholderInsertText(expected[i].id), expected[i].inserted) << expected[i].id;
    }
}
