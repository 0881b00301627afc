// Tests of the C/C++ parser: the colour of every character of short lines, and the state that
// block comments, literals and continuation lines carry to the next line.
#include "cppparser.h"
#include "editortest.h"
#include "keywordtable.h"

#include <cstring>

using namespace editortest;

namespace {

TEST(CppParser, ColoursOfSingleLines)
{
    const LineCase cases[] = {
        {"keyword, operators, plain word", "int x;", "KKKo.o"},
        {"function name after blanks", "foo (a);", "FFFoo.oo"},
        {"function name with a number argument", "f(1)", "FoNo"},
        {"numbers", "x = 0x1F + 10UL + 1.5f;", ".oooNNNNoooNNNNoooNNNNo"},
        {"0x alone is no number", "y = 0x;", ".ooo..o"},
        {"second list, keyword, plain word", "BOOL bool Bool", "UUUUoKKKKo...."},
        {"apostrophe inside a word", "don't", "...o."},
        {"string with a semicolon", "s = \"a;b\" c", ".oooSSSSSo."},
        {"escaped apostrophe", "a = '\\'';", ".oooSSSSo"},
        {"escaped backslash before the quote", "s=\"a\\\\\"x", ".oSSSSS."},
        {"line comment", "a // b", ".oCCCC"},
        {"preprocessor line", "#include <stdio.h>", std::string(18, 'P')},
        {"indented preprocessor line with comment", "  #define X 1 // c", "ooPPPPPPPPPPPPCCCC"},
        {"number sign after other characters", "a # b", ".ooo."},
        {"block comment inside a line", "x /* y */ int", ".oCCCCCCCoKKK"},
        {"slash star slash does not close", "/*/ x", "CCCCC"},
        {"preprocessor line with block comment", "#if /* c */ X", "PPPPCCCCCCCPP"},
        {"number sign after a leading literal", "\"x\" #y", "SSSoPP"},
        {"high bytes are word characters", "\xE4int", "...."},
        {"period between letters is an operator", "a.b", ".o."},
    };
    CCppParser parser;
    ParserHarness harness(parser);
    for (const LineCase& c : cases) {
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
}

struct MultiLineCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> colours;
    std::vector<uint32_t> cookies;
};

TEST(CppParser, StateCarriedToTheNextLine)
{
    const MultiLineCase cases[] = {
        {"block comment closed on the next line",
         {"a /* b", "c */ int d;", "e"},
         {".oCCCC", "CCCCoKKKo.o", "."},
         {0x4, 0, 0}},
        {"closing at the first two characters", {"/*", "*/x"}, {"CC", "CC."}, {0x4, 0}},
        {"block comment survives an empty line",
         {"/* a", "", "b */"},
         {"CCCC", "", "CCCC"},
         {0x4, 0x4, 0}},
        {"preprocessor continuation",
         {"#define A \\", "  B", "C"},
         {std::string(11, 'P'), "PPP", "."},
         {0x2, 0, 0}},
        {"line comment continuation", {"// a \\", "b", "c"}, {"CCCCCC", "C", "."}, {0x1, 0, 0}},
        {"empty line ends a continuation",
         {"#define A \\", "", "B"},
         {std::string(11, 'P'), "", "."},
         {0x2, 0, 0}},
        {"string continued", {"s = \"ab\\", "cd\" x"}, {".oooSSSS", "SSSo."}, {0x8, 0}},
    };
    CCppParser parser;
    ParserHarness harness(parser);
    for (const MultiLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(harness.Colour(c.lines), c.colours);
        EXPECT_EQ(harness.cookies, c.cookies);
    }
}

TEST(CppParser, NumberRule)
{
    const std::pair<const char*, bool> cases[] = {
        {"0x1F", true}, {"0XaB", true}, {"0x", false}, {"0xG", false}, {"10UL", true},
        {"1.5f", true}, {"1e5", true},  {"7", true},   {"x1", false},  {"1x", false},
    };
    for (const auto& [word, number] : cases)
        EXPECT_EQ(CCppParser::IsNumber(reinterpret_cast<const unsigned char*>(word),
                                       static_cast<int>(std::strlen(word))),
                  number)
            << word;
}

TEST(CppParser, TablesHoldTheirWords)
{
    ExpectTableHolds(
        CCppParser::Keywords(),
        "__alignof __alignof__ __asm __asm__ __attribute __attribute__ __complex __complex__ "
        "__const __const__ __extension__ __imag __imag__ __inline __inline__ __label__ __null "
        "__real __real__ __restrict __restrict__ __signature__ __signed __signed__ __sigof__ "
        "__typeof __typeof__ __volatile __volatile__ __wchar_t and and_eq asm auto bitand bitor "
        "bool break case catch char class compl const const_cast continue default delete do "
        "double dynamic_cast else enum explicit export extern false float for friend goto if "
        "inline int long mutable namespace new not not_eq operator or or_eq private protected "
        "public register reinterpret_cast return short signature signed sigof sizeof static "
        "static_cast struct switch template this throw true try typedef typeid typename typeof "
        "union unsigned using virtual void volatile while xor xor_eq",
        false);
    ExpectTableHolds(
        CCppParser::SecondList(),
        "rtems_main rtems_workspace_start rtems_workspace_size BYTE BOOL TRUE FALSE WORD DWORD",
        false);
    EXPECT_EQ(CCppParser::Keywords().GetSize(), 106);
}

} // namespace
