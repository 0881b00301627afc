// Tests of the makefile and plain text parsers.
#include "editortest.h"
#include "keywordtable.h"
#include "makparser.h"
#include "txtparser.h"

using namespace editortest;

namespace
{

// Blanks take the operator colour here, so "Define x" reads "......o.": the blank is the 'o', and
// the capital D keeps the word from matching "define".
TEST(MakParser, ColoursOfSingleLines)
{
    // A function name is coloured only after "$(", so "patsubst x" stays normal. A conditional
    // colours its whole line up to the '#': 14 bytes of 'P', blanks included, then "CCC".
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
    // Declared after the parser so that it is destroyed first: its destructor still calls SetView
    // on the parser.
    ParserHarness harness(parser);
    for (const LineCase& c : cases) {
        // A row whose strings differ in length is a mistake in the table, so the test stops there.
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
    // Colour clears the cookies first, so just these two lines are checked.
    harness.Colour({"ifdef X", "x"});
    EXPECT_EQ(harness.cookies, (std::vector<uint32_t>{0, 0})) << "nothing carries over";
}

TEST(MakParser, TablesHoldTheirWords)
{
    // Adjacent literals join without a separator, hence the blank that ends each piece.
    const struct {
        const CKeywordTable& table;
        const char* words;
    } tables[] = {
        {CMakParser::Directives(), "define endef override export unexport vpath"},
        {CMakParser::Functions(),
         "subst patsubst strip findstring filter sort dir notdir suffix basename addsuffix "
         "addprefix join word words wordlist firstword wildcard error warning shell origin "
         "foreach call"},
        {CMakParser::Conditionals(), "ifdef ifeq ifneq else endif include sinclude"},
        {CMakParser::Variables(), "PHONY DEFAULT MAKE MAKECMDGOALS MAKEFILES SHELL VPATH "
                                  "MAKESHELL MAKELEVEL MAKEFLAGS CURDIR SUFFIXES LIBPATTERNS"},
    };
    // Case counts: "DEFINE" must be absent, while "PHONY" is its own capital form and must be
    // found.
    for (const auto& t : tables)
        ExpectTableHolds(t.table, t.words, false);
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
