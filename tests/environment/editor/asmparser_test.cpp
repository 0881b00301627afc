// Tests of the assembler parser: mnemonics, registers, memory-space prefixes, numbers with their
// prefix characters, directives, literals and comments, one line at a time.
#include "asmparser.h"
#include "editortest.h"
#include "keywordtable.h"

#include <cstring>

using namespace editortest;

namespace {

TEST(AsmParser, ColoursOfSingleLines)
{
    const LineCase cases[] = {
        {"move with prefix, registers and a comment", "move x:(r0)+,a ; remark",
         "KKKKooooUUoooUoCCCCCCCC"},
        {"hexadecimal number with its prefix", "move #$FF,a", "KKKKooNNNoU"},
        {"binary number with its prefix", "move #%1010,b", "KKKKooNNNNNoU"},
        {"1F is no number", "move #1F,b", "KKKKoo..oU"},
        {"decimal number after a backquote", "move #`99,b", "KKKKooNNNoU"},
        {"fraction starting with a period", "move #.5,b", "KKKKooNNoU"},
        {"exponent", "move #1.5e+3,x0", "KKKKooNNNNoNoUU"},
        {"directive line with a comment", "include 'file.asm' ; c", std::string(19, 'P') + "CCC"},
        {"semicolon inside a string", "move \"a;b\",a", "KKKKoSSSSSoU"},
        {"character literal", "move #'A',a", "KKKKooSSSoU"},
        {"case does not matter", "MOVE Move move", "KKKKoKKKKoKKKK"},
        {"memory-space prefix with an address", "p:$100", "ooNNNN"},
        {"label", "start: nop", ".....ooKKK"},
        // Any word that starts with a memory-space letter and stands before a colon counts as a
        // prefix, a label included; a mnemonic or directive is classified first.
        {"label starting with a memory-space letter", "loop: nop", "ooooooKKK"},
        {"mnemonic before a colon", "lua: nop", "KKKooKKK"},
        {"function-like word", "foo (x)", "FFFooUo"},
        {"registers", "a10 b10 sp ssh", "UUUoUUUoUUoUUU"},
        {"conditional mnemonics", "jcc bsle", "KKKoKKKK"},
        {"a suffixed family splits at the period", "ifcc.u", "KKKKo."},
        {"upper-case directive", "ORG p:0", "PPPPPPP"},
        {"comment only", "; all of it", std::string(11, 'C')},
        {"apostrophe inside a word", "don't", "...o."},
    };
    CAsmParser parser;
    ParserHarness harness(parser);
    for (const LineCase& c : cases) {
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
}

TEST(AsmParser, NothingCarriesOver)
{
    CAsmParser parser;
    ParserHarness harness(parser);
    EXPECT_EQ(harness.Colour({"move \"abc", "nop", "", "dc 1"}),
              (std::vector<std::string>{"KKKKoSSSS", "KKK", "", "PPPP"}));
    EXPECT_EQ(harness.cookies, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(AsmParser, NumberRule)
{
    const std::pair<const char*, bool> cases[] = {
        {"$FF", true},  {"$fg", false},   {"$", false},   {"%101", true},
        {"%12", false}, {"`99", true},    {"`9a", false}, {"12", true},
        {".5", true},   {"1.5E-3", true}, {"1F", false},  {"e5", false},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(CAsmParser::IsNumber(reinterpret_cast<const unsigned char*>(text),
                                       static_cast<int>(std::strlen(text))),
                  number)
            << text;
}

TEST(AsmParser, TableSizes)
{
    EXPECT_EQ(CAsmParser::Mnemonics().GetSize(), 279);
    EXPECT_EQ(CAsmParser::Directives().GetSize(), 61);
    EXPECT_EQ(CAsmParser::Registers().GetSize(), 58);
}

} // namespace
