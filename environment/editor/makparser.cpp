// The makefile parser: number-sign comments, directives, functions after "$(", conditional and
// include lines, and make's own variables.
#include "makparser.h"

#include "keywordtable.h"
#include "textbuffer.h"

#include <cstring>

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

uint32_t CMakParser::ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                                  int start, int end)
{
    const auto* word = reinterpret_cast<const char*>(text + start);
    const int size = end - start;
    if (Directives().Contains(word, size)) {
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
    int i = 0;
    while (i < length) {
        if (newBlock) {
            newBlock = false;
            if (state & COOKIE_CONDITIONAL) {
                sink->AddBlock(i, CI_PREPROCESSOR);
            } else {
                newBlock = OpenPlainRun(sink, text, length, i);
            }
        }
        if (state & COOKIE_CONDITIONAL) {
            // The rest of a conditional line is the conditional's, up to a comment.
            const void* hash = std::memchr(text + i, '#', static_cast<size_t>(length - i));
            if (hash != nullptr)
                sink->AddBlock(static_cast<int>(static_cast<const unsigned char*>(hash) - text),
                               CI_COMMENT);
            break;
        }
        if (text[i] == '#') {
            sink->AddBlock(i, CI_COMMENT);
            break;
        }
        if (IsWordChar(text, length, i)) {
            const int end = ScanWordRun(text, length, i);
            state |= ClassifyWord(sink, text, length, i, end);
            newBlock = true;
            i = end;
            continue;
        }
        // A run of blanks is one operator run.
        i = text[i] == ' ' || text[i] == '\t' ? SkipBlanks(text, length, i + 1) : i + 1;
    }
    return 0;
}
