// Tests of the C/C++ parser: the colour of every character of short lines, and the state that
// block comments, literals and continuation lines carry to the next line.
#include "cppparser.h"
#include "editortest.h"
#include "keywordtable.h"

#include <cstring>
#include <string>

using namespace editortest;

namespace
{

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
        // A colour string that does not fit its line is an error in the table, and is reported as
        // such before the parser is blamed.
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
}

// The three vectors run in parallel: colours[i] belongs to lines[i], and cookies[i] is the state
// after that line, which is what the next line starts with.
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
        // Read after Colour(), as the cookies are those of the lines it has just coloured.
        EXPECT_EQ(harness.cookies, c.cookies);
    }
}

TEST(CppParser, NumberRule)
{
    // "0x" needs at least one hexadecimal digit, so it fails alone and before "G". Suffixes such
    // as UL and f belong to the number, but not every letter does: "1x" fails, and a word has to
    // start like a number, which "x1" does not.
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
    // The keywords, written here by what they are rather than copied from the parser: the 32 of
    // C, the 30 that C++ adds (without wchar_t), the 11 alternative operator names, three GNU
    // extensions and the GNU double-underscore spellings.
    std::string keywords =
        "auto break case char const continue default do double else enum extern float for goto "
        "if int long register return short signed sizeof static struct switch typedef union "
        "unsigned void volatile while "
        "asm bool catch class const_cast delete dynamic_cast explicit export false friend inline "
        "mutable namespace new operator private protected public reinterpret_cast static_cast "
        "template this throw true try typeid typename using virtual "
        "and and_eq bitand bitor compl not not_eq or or_eq xor xor_eq "
        "typeof signature sigof";
    // These twelve words exist in two spellings, with leading underscores only and with
    // underscores on both sides, such as "__asm" and "__asm__". The four words after them have the
    // second spelling only.
    for (const char* word : {"alignof", "asm", "attribute", "complex", "const", "imag", "inline",
                             "real", "restrict", "signed", "typeof", "volatile"})
        keywords += std::string(" __") + word + " __" + word + "__";
    for (const char* word : {"extension", "label", "signature", "sigof"})
        keywords += std::string(" __") + word + "__";
    // The leading blank is needed because the loops above put theirs before each word, leaving
    // none at the end of the string.
    keywords += " __null __wchar_t";
    ExpectTableHolds(CCppParser::Keywords(), keywords, false);
    ExpectTableHolds(
        CCppParser::SecondList(),
        "rtems_main rtems_workspace_start rtems_workspace_size BYTE BOOL TRUE FALSE WORD DWORD",
        false);
    // The sum is 32 + 30 + 11 + 3 = 76 words from the plain lists, 12 * 2 = 24 with two spellings,
    // 4 with one and the 2 just added, which makes 106.
    EXPECT_EQ(CCppParser::Keywords().GetSize(), 106);
}

} // namespace
