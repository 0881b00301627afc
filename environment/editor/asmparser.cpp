// The assembler parser: semicolon comments, string and character literals, mnemonics,
// directives, registers, memory-space prefixes and the assembler's number forms.
#include "asmparser.h"

#include "keywordtable.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Builds the list from two sources: ten families crossed with eighteen condition codes, giving 180
// words, and then the fixed mnemonics. A family is a prefix and a suffix around the condition, so
// "if", "cc" and ".u" give "ifcc.u".
std::vector<std::string> MnemonicWords()
{
    static const char* const kConditions[] = {"cc", "hs", "cs", "lo", "ge", "lt", "ne", "eq", "pl",
                                              "mi", "nn", "nr", "ec", "es", "lc", "ls", "gt", "le"};
    // Each conditional family has one mnemonic per condition code.
    static const char* const kFamilies[][2] = {{"b", ""},  {"brk", ""},  {"bs", ""}, {"debug", ""},
                                               {"if", ""}, {"if", ".u"}, {"j", ""},  {"js", ""},
                                               {"t", ""},  {"trap", ""}};
    // The pieces join into one string, so each line but the last must end in a blank. Without it
    // "bsr" and "bsset" would become the single word "bsrbsset".
    static const char kOthers[] =
        "abs adc add addl addr and andi asl asr bchg bclr bra brclr brk brset bsclr bset bsr "
        "bsset btst clb clr cmp cmpm cmpu debug dec div dmac do forever dor enddo eor extract "
        "extractu inc insert jclr jmp jsclr jset jsr jsset lra lsl lsr lua mac maci macsu macuu "
        "macr macri max maxm merge move movec movem movep mpy mpysu mpyuu mpyi mpyr mpyri neg nop "
        "norm normf not or ori pflush pflushun pfree plock plockr punlock punlockr rep reset rnd "
        "rol ror rti rts sbc stop sub subl subr swi tfr trap tst vsl wait";
    std::vector<std::string> words;
    for (const auto& family : kFamilies)
        for (const char* condition : kConditions)
            words.push_back(std::string(family[0]) + condition + family[1]);
    std::string_view rest = kOthers;
    while (!rest.empty()) {
        // No blank follows the last word; find then returns npos, which the minimum turns into the
        // remaining length.
        const size_t blank = std::min(rest.find(' '), rest.size());
        words.emplace_back(rest.substr(0, blank));
        // Skips the word and its blank. For the final "wait", blank + 1 is 5 but only 4 characters
        // remain, and remove_prefix must not go past the end.
        rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    return words;
}

} // namespace

// Built at the first call and shared from then on, as are the two tables below. Case is ignored,
// so "MOVE" and "move" both match.
const CKeywordTable& CAsmParser::Mnemonics()
{
    static const CKeywordTable table(MnemonicWords(), CKeywordTable::IgnoreCase);
    return table;
}

const CKeywordTable& CAsmParser::Directives()
{
    static const CKeywordTable table(
        "comment define end fail force himem include lomem mode msg org radix rdirect scsjmp "
        "scsreg undef warn endsec equ global gset local section set xdef xref baddr bsb bsc bsm "
        "buffer dc dcb ds dsm dsr endbuf list lstcol nolist opt page prctl stitle tabs title cobj "
        "ident symobj dup dupa dupc dupf else endif endm exitm if maclib macro pmacro",
        CKeywordTable::IgnoreCase);
    return table;
}

// X and Y are registers here but also memory-space prefixes. ClassifyWord tests for a following
// colon first, so "X:" is coloured as an operator and a plain "X" as a register.
const CKeywordTable& CAsmParser::Registers()
{
    static const CKeywordTable table(
        "R0 R1 R2 R3 R4 R5 R6 R7 N0 N1 N2 N3 N4 N5 N6 N7 M0 M1 M2 M3 M4 M5 M6 M7 X0 X1 Y0 Y1 X Y "
        "A B A0 A1 A2 B0 B1 B2 AB BA A10 B10 PC MR CCR SR EOM COM OMR SZ SC VBA LA LC SP SSH SSL "
        "SS",
        CKeywordTable::IgnoreCase);
    return table;
}

// A prefix fixes the digits allowed after it: hexadecimal for a dollar sign, binary for a percent
// sign, decimal for a backquote. "$1F" is a number; "$" alone and "%102" are not.
bool CAsmParser::IsNumber(const unsigned char* text, int length)
{
    if (length < 1)
        return false;
    const unsigned char first = text[0];
    if (first == '$' || first == '%' || first == '`') {
        if (length < 2)
            return false;
        for (int i = 1; i < length; ++i) {
            const unsigned char c = text[i];
            const bool ok = first == '$'   ? IsHexDigit(c)
                            : first == '%' ? (c == '0' || c == '1')
                                           : IsDigit(c);
            if (!ok)
                return false;
        }
        return true;
    }
    if (!IsDigit(first) && first != '.')
        return false;
    // Checks only which characters occur, not their order: "1.5e3" passes and "12ab" fails at the
    // "a".
    for (int i = 1; i < length; ++i) {
        const unsigned char c = text[i];
        if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != 'E' && c != 'e')
            return false;
    }
    return true;
}

// The first matching test decides the colour, so the order of the tests matters. A word that
// matches none gets no block here. Only a directive returns a cookie bit, which hands the rest of
// the line to ContinueRun.
uint32_t CAsmParser::ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                                  int start, int end)
{
    const auto* word = reinterpret_cast<const char*>(text + start);
    const int size = end - start;
    const unsigned char first = text[start];
    // Zero at the start of the line, where there is no character before the word to read.
    const unsigned char before = start > 0 ? text[start - 1] : 0;
    if (Mnemonics().Contains(word, size)) {
        sink->AddBlock(start, CI_KEYWORD);
    } else if (Directives().Contains(word, size)) {
        sink->AddBlock(start, CI_PREPROCESSOR);
        return COOKIE_DIRECTIVE;
    } else if (end < length && text[end] == ':' &&
               (first == 'E' || first == 'L' || first == 'P' || first == 'X' || first == 'Y' ||
                first == 'e' || first == 'l' || first == 'p' || first == 'x' || first == 'y')) {
        sink->AddBlock(start, CI_OPERATOR);
    } else if (Registers().Contains(word, size)) {
        sink->AddBlock(start, CI_USER1);
    } else if ((before == '$' || before == '%' || before == '.' || before == '`') &&
               IsNumber(text + start - 1, size + 1)) {
        // The prefix lies outside the word, so a block one character earlier colours it with the
        // digits. For "$1F" at the start of a line the word begins at 1 and the blocks go to 0 and
        // 1. This test precedes the plain number test, which would colour only the digits of
        // "%101".
        sink->AddBlock(start - 1, CI_NUMBER);
        sink->AddBlock(start, CI_NUMBER);
    } else if (IsNumber(text + start, size)) {
        sink->AddBlock(start, CI_NUMBER);
    } else if (IsFollowedByParen(text, length, end)) {
        sink->AddBlock(start, CI_FUNCTION_NAME);
    }
    return 0;
}

// The assembler's steps of the shared line scan. Nothing carries over from line to line, so only
// colouring needs the scan; literals, words and the directive's rest of the line are taken a run
// at a time.
struct CAsmParser::Scan : OneLineScan {
    using OneLineScan::OneLineScan;

    // Picks the colour of the run that starts at i from the open state; with no bit set, the
    // shared plain-text step takes over.
    bool OpenRun(int i)
    {
        if (state & (COOKIE_STRING | COOKIE_CHAR))
            sink->AddBlock(i, CI_STRING);
        else if (state & COOKIE_DIRECTIVE)
            sink->AddBlock(i, CI_PREPROCESSOR);
        else
            return OpenPlainRun(sink, text, length, i);
        return false;
    }

    // Returns true when it has consumed a run and moved i past it. False leaves the character to
    // the other steps.
    bool ContinueRun(int& i)
    {
        const int literalEnd = ScanOpenLiteralRun(state, kLiterals, text, length, i, newBlock);
        // A negative result means that no literal is open; zero or more is the position to go on
        // from.
        if (literalEnd >= 0) {
            i = literalEnd;
            return true;
        }
        if (!(state & COOKIE_DIRECTIVE))
            return false;
        // The rest of a directive line is the directive's, up to a comment.
        AddCommentFrom(sink, text, length, i, ';');
        i = length;
        return true;
    }

    void Word(int start, int end)
    {
        // Adds bits and never clears any, so a directive holds to the end of the line.
        state |= ClassifyWord(sink, text, length, start, end);
        // Starts a new block after the word, so that its colour does not run on into the text
        // behind it.
        newBlock = true;
    }

    int Other(int i)
    {
        if (text[i] == ';') {
            sink->AddBlock(i, CI_COMMENT);
            // Returning the length ends the scan: nothing after the semicolon is looked at.
            return length;
        }
        // A quote opens a literal; any other character is an operator run of its own.
        OpenLiteral(state, kLiterals, sink, text, length, i);
        return i + 1;
    }
};

// Scan supplies the steps and ScanLine drives them: OpenRun and ContinueRun deal with the open
// state, Word with whole words and Other with single characters.
uint32_t CAsmParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    return ScanLine<Scan>(cookie, line, sink);
}
