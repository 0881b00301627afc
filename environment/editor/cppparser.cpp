// The C/C++ parser: line and block comments, preprocessor lines, string and character literals,
// backslash continuation, keywords, the unit library's names and C numbers.
#include "cppparser.h"

#include "keywordtable.h"
#include "textbuffer.h"

#include <cstring>

const CKeywordTable& CCppParser::Keywords()
{
    static const CKeywordTable table(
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
        CKeywordTable::MatchCase);
    return table;
}

const CKeywordTable& CCppParser::SecondList()
{
    static const CKeywordTable table(
        "rtems_main rtems_workspace_start rtems_workspace_size BYTE BOOL TRUE FALSE WORD DWORD",
        CKeywordTable::MatchCase);
    return table;
}

bool CCppParser::IsNumber(const unsigned char* word, int length)
{
    if (length > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        for (int i = 2; i < length; ++i)
            if (!IsHexDigit(word[i]))
                return false;
        return true;
    }
    if (length < 1 || !IsDigit(word[0]))
        return false;
    for (int i = 1; i < length; ++i) {
        const unsigned char c = word[i];
        if (IsDigit(c))
            continue;
        switch (c) {
        case '+':
        case '-':
        case '.':
        case 'E':
        case 'F':
        case 'L':
        case 'U':
        case 'e':
        case 'f':
        case 'l':
        case 'u':
            continue;
        default:
            return false;
        }
    }
    return true;
}

void CCppParser::ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                              int start, int end)
{
    const auto* word = reinterpret_cast<const char*>(text + start);
    const int size = end - start;
    if (Keywords().Contains(word, size))
        AddBlock(sink, start, CI_KEYWORD);
    else if (SecondList().Contains(word, size))
        AddBlock(sink, start, CI_USER1);
    else if (IsNumber(text + start, size))
        AddBlock(sink, start, CI_NUMBER);
    else if (IsFollowedByParen(text, length, end))
        AddBlock(sink, start, CI_FUNCTION_NAME);
}

int CCppParser::FindCommentClose(const unsigned char* text, int length, int index,
                                 int openingStar)
{
    while (index < length) {
        const void* found =
            std::memchr(text + index, '/', static_cast<size_t>(length - index));
        if (found == nullptr)
            return -1;
        const int at = static_cast<int>(static_cast<const unsigned char*>(found) - text);
        if (at >= 1 && text[at - 1] == '*' && at - 1 != openingStar)
            return at;
        index = at + 1;
    }
    return -1;
}

uint32_t CCppParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    const CTextBuffer* buffer = FindBuffer();
    if (buffer == nullptr)
        return cookie;
    const int length = buffer->GetLineLength(line);
    if (length <= 0)
        return cookie & COOKIE_BLOCK_COMMENT;
    const auto* text = reinterpret_cast<const unsigned char*>(buffer->GetLineText(line));

    bool firstChar = (cookie & 0xFF & ~COOKIE_BLOCK_COMMENT) == 0;
    bool newBlock = true; // the next character opens a colour run
    int openingStar = -1; // the asterisk of a "/*" opened on this line

    // Comments, literals and words are taken a run at a time; only operator characters go one
    // by one.
    int i = 0;
    while (i < length) {
        if (newBlock) {
            newBlock = false;
            if (cookie & (COOKIE_LINE_COMMENT | COOKIE_BLOCK_COMMENT)) {
                AddBlock(sink, i, CI_COMMENT);
            } else if (cookie & (COOKIE_STRING | COOKIE_CHAR)) {
                AddBlock(sink, i, CI_STRING);
            } else if (cookie & COOKIE_PREPROCESSOR) {
                AddBlock(sink, i, CI_PREPROCESSOR);
            } else {
                newBlock = OpenPlainRun(sink, text, length, i);
            }
        }
        if (cookie & COOKIE_LINE_COMMENT)
            break; // a comment continued from the line before covers the whole line

        const int literalEnd = ScanOpenLiteralRun(cookie, kLiterals, text, length, i, newBlock);
        if (literalEnd >= 0) {
            i = literalEnd;
            continue;
        }
        if (cookie & COOKIE_BLOCK_COMMENT) {
            const int close = FindCommentClose(text, length, i, openingStar);
            if (close < 0)
                break;
            cookie &= ~COOKIE_BLOCK_COMMENT;
            newBlock = true;
            i = close + 1;
            continue;
        }

        if (IsWordChar(text, length, i)) {
            const int end = ScanWordRun(text, length, i);
            // On a preprocessor line words are not classified.
            if (!(cookie & COOKIE_PREPROCESSOR)) {
                firstChar = false;
                // Words are classified only for colouring; the cookie does not depend on them.
                if (sink != nullptr) {
                    ClassifyWord(sink, text, length, i, end);
                    newBlock = true;
                }
            }
            i = end;
            continue;
        }

        const unsigned char c = text[i];
        const bool slashStar = c == '/' && i + 1 < length && text[i + 1] == '*';
        if (c == '/' && i + 1 < length && text[i + 1] == '/') {
            AddBlock(sink, i, CI_COMMENT);
            cookie |= COOKIE_LINE_COMMENT;
            break;
        }
        if (cookie & COOKIE_PREPROCESSOR) {
            if (slashStar) {
                AddBlock(sink, i, CI_COMMENT);
                cookie |= COOKIE_BLOCK_COMMENT;
                openingStar = ++i;
            }
            ++i;
            continue;
        }
        // A run of blanks is one operator run and changes no state.
        if (c == ' ' || c == '\t') {
            i = SkipBlanks(text, length, i + 1);
            continue;
        }
        if (OpenLiteral(cookie, kLiterals, sink, text, length, i)) {
            ++i;
            continue;
        }
        if (slashStar) {
            AddBlock(sink, i, CI_COMMENT);
            cookie |= COOKIE_BLOCK_COMMENT;
            openingStar = ++i;
            firstChar = false;
            ++i;
            continue;
        }
        if (firstChar) {
            if (c == '#') {
                AddBlock(sink, i, CI_PREPROCESSOR);
                cookie |= COOKIE_PREPROCESSOR;
                ++i;
                continue;
            }
            if (!IsSpace(c))
                firstChar = false;
        }
        ++i;
    }

    if (text[length - 1] == '\\')
        return cookie;
    return cookie & COOKIE_BLOCK_COMMENT;
}
