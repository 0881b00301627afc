// The makefile parser: number-sign comments, directives, functions after "$(", conditional and
// include lines, and make's own variables.
#include "makparser.h"

#include "keywordtable.h"
#include "textbuffer.h"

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

const CKeywordTable& CMakParser::Variables()
{
    static const CKeywordTable table(
        "PHONY DEFAULT MAKE MAKECMDGOALS MAKEFILES SHELL VPATH MAKESHELL MAKELEVEL MAKEFLAGS "
        "CURDIR SUFFIXES LIBPATTERNS",
        CKeywordTable::MatchCase);
    return table;
}

uint32_t CMakParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    const CTextBuffer* buffer = FindBuffer();
    if (buffer == nullptr)
        return cookie;
    const int length = buffer->GetLineLength(line);
    if (sink == nullptr || length <= 0)
        return 0;
    const auto* text = reinterpret_cast<const unsigned char*>(buffer->GetLineText(line));

    uint32_t state = 0;
    bool newBlock = true;
    int wordStart = -1;
    for (int i = 0;; ++i) {
        if (wordStart >= 0 && (i == length || !IsWordChar(text, length, i))) {
            const auto* word = reinterpret_cast<const char*>(text + wordStart);
            const int size = i - wordStart;
            if (Directives().Contains(word, size)) {
                sink->AddBlock(wordStart, CI_KEYWORD);
            } else if (wordStart >= 2 && text[wordStart - 2] == '$' && text[wordStart - 1] == '(' &&
                       Functions().Contains(word, size)) {
                sink->AddBlock(wordStart, CI_KEYWORD);
            } else if (Conditionals().Contains(word, size)) {
                sink->AddBlock(wordStart, CI_PREPROCESSOR);
                state |= COOKIE_CONDITIONAL;
            } else if (Variables().Contains(word, size)) {
                sink->AddBlock(wordStart, CI_USER1);
            } else if (IsFollowedByParen(text, length, i)) {
                sink->AddBlock(wordStart, CI_FUNCTION_NAME);
            }
            wordStart = -1;
            newBlock = true;
        }
        if (i >= length)
            break;

        if (newBlock) {
            newBlock = false;
            if (state & COOKIE_CONDITIONAL) {
                sink->AddBlock(i, CI_PREPROCESSOR);
            } else {
                newBlock = OpenPlainRun(sink, text, length, i);
            }
        }

        if (text[i] == '#') {
            sink->AddBlock(i, CI_COMMENT);
            break;
        }
        if (state & COOKIE_CONDITIONAL)
            continue;
        if (wordStart < 0 && IsWordChar(text, length, i))
            wordStart = i;
    }
    return 0;
}
