// Tests of the assembler parser: mnemonics, registers, memory-space prefixes, numbers with their
// prefix characters, directives, literals and comments, one line at a time.
#include "asmparser.h"
#include "editortest.h"
#include "keywordtable.h"

#include <cstring>

using namespace editortest;

namespace
{

TEST(AsmParser, ColoursOfSingleLines)
{
    // Each expected string has one letter per character: K mnemonic, U register, P directive, N
    // number, S literal, C comment, F function-like word, o blank or operator, and a period for
    // plain text. In "move x:(r0)+,a ; remark" the blank, "x:" and "(" give "oooo", then r0 gives
    // "UU". A directive colours its whole line up to the comment, blanks included. In "1.5e+3" the
    // plus splits the word, so "1.5e" and "3" are two numbers with an operator between them.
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
        // Guards the table itself: a colour string of the wrong length is reported by the case's
        // name instead of as a parser failure.
        ASSERT_EQ(c.line.size(), c.colours.size()) << c.name;
        EXPECT_EQ(harness.ColourOne(c.line), c.colours) << c.name << ": " << c.line;
    }
}

TEST(AsmParser, NothingCarriesOver)
{
    CAsmParser parser;
    ParserHarness harness(parser);
    // The string in the first line is never closed, yet "nop" on the next line is a mnemonic
    // again: a literal ends with its line at the latest. The cookies, the state handed from line
    // to line, therefore stay 0 throughout.
    EXPECT_EQ(harness.Colour({"move \"abc", "nop", "", "dc 1"}),
              (std::vector<std::string>{"KKKKoSSSS", "KKK", "", "PPPP"}));
    EXPECT_EQ(harness.cookies, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(AsmParser, NumberRule)
{
    // "$" needs hexadecimal digits after it, "%" only 0 and 1, and a backquote decimal digits; a
    // prefix alone is no number. "1.5E-3" passes here as one word with its sign, since the rule
    // judges the text it is given and does no splitting.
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

TEST(AsmParser, TablesHoldTheirWords)
{
    // The conditional families, one word per condition code, and the other mnemonics.
    const std::string conditions = "cc hs cs lo ge lt ne eq pl mi nn nr ec es lc ls gt le";
    std::string mnemonics;
    for (const char* family : {"b", "brk", "bs", "debug", "if", "j", "js", "t", "trap"})
        for (size_t pos = 0; pos < conditions.size(); pos += 3)
            mnemonics += family + conditions.substr(pos, 2) + " ";
    // The "if" family exists twice, plain and with ".u", so "ifcc" and "ifcc.u" are separate words
    // of the table, although a line containing the latter is coloured in two pieces.
    for (size_t pos = 0; pos < conditions.size(); pos += 3)
        mnemonics += "if" + conditions.substr(pos, 2) + ".u ";
    mnemonics +=
        "abs adc add addl addr and andi asl asr bchg bclr bra brclr brk brset bsclr bset bsr "
        "bsset btst clb clr cmp cmpm cmpu debug dec div dmac do forever dor enddo eor extract "
        "extractu inc insert jclr jmp jsclr jset jsr jsset lra lsl lsr lua mac maci macsu macuu "
        "macr macri max maxm merge move movec movem movep mpy mpysu mpyuu mpyi mpyr mpyri neg "
        "nop norm normf not or ori pflush pflushun pfree plock plockr punlock punlockr rep reset "
        "rnd rol ror rti rts sbc stop sub subl subr swi tfr trap tst vsl wait";
    const struct {
        const CKeywordTable& table;
        std::string words;
    } tables[] = {
        {CAsmParser::Mnemonics(), mnemonics},
        {CAsmParser::Directives(),
         "comment define end fail force himem include lomem mode msg org radix rdirect scsjmp "
         "scsreg undef warn endsec equ global gset local section set xdef xref baddr bsb bsc bsm "
         "buffer dc dcb ds dsm dsr endbuf list lstcol nolist opt page prctl stitle tabs title "
         "cobj ident symobj dup dupa dupc dupf else endif endm exitm if maclib macro pmacro"},
        {CAsmParser::Registers(),
         "r0 r1 r2 r3 r4 r5 r6 r7 n0 n1 n2 n3 n4 n5 n6 n7 m0 m1 m2 m3 m4 m5 m6 m7 x0 x1 y0 y1 x y "
         "a b a0 a1 a2 b0 b1 b2 ab ba a10 b10 pc mr ccr sr eom com omr sz sc vba la lc sp ssh ssl "
         "ss"},
    };
    for (const auto& t : tables)
        ExpectTableHolds(t.table, t.words, true);
    // Nine families with 18 conditions make 162 words, the ".u" forms add 18 and the list above
    // 99, 279 in all. A mnemonic added to the parser has to be added here too, and the total
    // raised.
    EXPECT_EQ(CAsmParser::Mnemonics().GetSize(), 279);
}

} // namespace
