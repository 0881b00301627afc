// Tests of the makefile and plain text parsers.
#include "editortest.h"
#include "keywordtable.h"
#include "makparser.h"
#include "txtparser.h"

using namespace editortest;

namespace {

TEST(MakParser, ColoursOfSingleLines)
{
    const LineCase cases[] = {
        {"rule with a comment", "all: main.o # build it", "...oo....o.oCCCCCCCCCC"},
        {"function after $(", "OBJ = $(patsubst %.c,%.o,$(SRC))",
         "...ooooo"
         "KKKKKKKK"
         "ooo.ooo.ooo...oo"},
        {"function name standing alone", "patsubst x", "........o."},
        {".PHONY", ".PHONY: all", "oUUUUUoo..."},
        {"conditional line with a comment", "ifeq ($(A),b) # c", std::string(14, 'P') + "CCC"},
        {"Define is not a directive", "Define x", "......o."},
        {"directive", "define x", "KKKKKKo."},
        {"include line", "include common.mak", std::string(18, 'P')},
        {"shell function", "$(shell ls)", "ooKKKKKo..o"},
        {"function-like word", "foo (x)", "FFFoo.o"},
        {"variable", "$(MAKE) -C dsp", "ooUUUUooo.o..."},
    };
    CMakParser parser;
    ParserHarness harness(parser);
    for (const LineCase& c : cases) {
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
    harness.Colour({"ifdef X", "x"});
    EXPECT_EQ(harness.cookies, (std::vector<uint32_t>{0, 0})) << "nothing carries over";
}

TEST(MakParser, TableSizes)
{
    EXPECT_EQ(CMakParser::Directives().GetSize(), 6);
    EXPECT_EQ(CMakParser::Functions().GetSize(), 24);
    EXPECT_EQ(CMakParser::Conditionals().GetSize(), 7);
    EXPECT_EQ(CMakParser::Variables().GetSize(), 13);
}

TEST(TxtParser, EverythingIsNormalText)
{
    CTxtParser parser;
    ParserHarness harness(parser);
    const std::string line = "int main() /* x */ \"s\" # y ; z";
    EXPECT_EQ(harness.Colour({line, "#define"}),
              (std::vector<std::string>{std::string(line.size(), '.'), "......."}));
    EXPECT_EQ(harness.cookies, (std::vector<uint32_t>{0, 0}));
}

} // namespace
