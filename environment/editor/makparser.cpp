// The makefile parser: number-sign comments, directives, functions after "$(", conditional and
// include lines, and make's own variables.
#include "makparser.h"

#include "keywordtable.h"

// Colours a makefile line by sorting its words into directives, functions, conditionals and
// variables. ParseLine runs the line through ScanLine with Scan as its steps; Scan::Word passes
// each word to ClassifyWord, which looks it up in case-sensitive tables built on first use. A
// conditional word returns COOKIE_CONDITIONAL, which Word adds to state, and from then on OpenRun
// and ContinueRun treat the text as part of the conditional.
const CKeywordTable& CMakParser::Directives()
{
    static const CKeywordTable table("define endef override export unexport vpath",
                                     CKeywordTable::MatchCase);
    return table;
}

const CKeywordTable& CMakParser::Functions()
{
    static const CKeywordTable table(
        "subst patsubst strip findstring filter sort dir notdir suffix basename addsuffix "
        "addprefix join word words wordlist firstword wildcard error warning shell origin foreach "
        "call",
        CKeywordTable::MatchCase);
    return table;
}

const CKeywordTable& CMakParser::Conditionals()
{
    static const CKeywordTable table("ifdef ifeq ifneq else endif include sinclude",
                                     CKeywordTable::MatchCase);
    return table;
}

// Unlike the functions, these names match with or without "$(" before them.
const CKeywordTable& CMakParser::Variables()
{
    static const CKeywordTable table(
        "PHONY DEFAULT MAKE MAKECMDGOALS MAKEFILES SHELL VPATH MAKESHELL MAKELEVEL MAKEFLAGS "
        "CURDIR SUFFIXES LIBPATTERNS",
        CKeywordTable::MatchCase);
    return table;
}

// The first match wins and the parenthesis test comes last, so a listed word such as ifeq keeps
// its own colour even when a parenthesis follows. A word that matches nothing adds no block.
uint32_t CMakParser::ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                                  int start, int end)
{
    const auto* word = reinterpret_cast<const char*>(text + start);
    const int size = end - start;
    if (Directives().Contains(word, size)) {
        // In "$(shell ls)" the word starts at 2, just behind the two characters tested; the check
        // on start keeps the look back inside the text.
        sink->AddBlock(start, CI_KEYWORD);
    } else if (start >= 2 && text[start - 2] == '$' && text[start - 1] == '(' &&
               Functions().Contains(word, size)) {
        sink->AddBlock(start, CI_KEYWORD);
    } else if (Conditionals().Contains(word, size)) {
        sink->AddBlock(start, CI_PREPROCESSOR);
        return COOKIE_CONDITIONAL;
    } else if (Variables().Contains(word, size)) {
        sink->AddBlock(start, CI_USER1);
    } else if (IsFollowedByParen(text, length, end)) {
        sink->AddBlock(start, CI_FUNCTION_NAME);
    }
    return 0;
}

// The makefile's steps of the shared line scan; nothing carries over from line to line.
struct CMakParser::Scan : OneLineScan {
    using OneLineScan::OneLineScan;

    bool OpenRun(int i)
    {
        if (!(state & COOKIE_CONDITIONAL))
            return OpenPlainRun(sink, text, length, i);
        sink->AddBlock(i, CI_PREPROCESSOR);
        return false;
    }

    bool ContinueRun(int& i)
    {
        if (!(state & COOKIE_CONDITIONAL))
            return false;
        // The rest of a conditional line is the conditional's, up to a comment.
        AddCommentFrom(sink, text, length, i, '#');
        // With i at the end, nothing of the line is left to classify.
        i = length;
        return true;
    }

    void Word(int start, int end)
    {
        // Bits are only added, so a later word returning 0 cannot end the conditional.
        state |= ClassifyWord(sink, text, length, start, end);
        newBlock = true;
    }

    int Other(int i)
    {
        // Returning length makes the comment take the rest of the line; any other character is
        // passed over singly.
        if (text[i] == '#') {
            sink->AddBlock(i, CI_COMMENT);
            return length;
        }
        return i + 1;
    }
};

uint32_t CMakParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    return ScanLine<Scan>(cookie, line, sink);
}
