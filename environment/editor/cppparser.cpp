// The C/C++ parser: line and block comments, preprocessor lines, string and character literals,
// backslash continuation, keywords, the unit library's names and C numbers.
#include "cppparser.h"

#include "keywordtable.h"
#include "textbuffer.h"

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
    int wordStart = -1;
    int openingStar = -1; // the asterisk of a "/*" opened on this line

    for (int i = 0;; ++i) {
        if (wordStart >= 0 && (i == length || !IsWordChar(text, length, i))) {
            const unsigned char* word = text + wordStart;
            const int size = i - wordStart;
            if (Keywords().Contains(reinterpret_cast<const char*>(word), size))
                AddBlock(sink, wordStart, CI_KEYWORD);
            else if (SecondList().Contains(reinterpret_cast<const char*>(word), size))
                AddBlock(sink, wordStart, CI_USER1);
            else if (IsNumber(word, size))
                AddBlock(sink, wordStart, CI_NUMBER);
            else if (IsFollowedByParen(text, length, i))
                AddBlock(sink, wordStart, CI_FUNCTION_NAME);
            wordStart = -1;
            newBlock = true;
        }
        if (i >= length)
            break;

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

        const unsigned char c = text[i];
        if (cookie & COOKIE_LINE_COMMENT)
            break; // a comment continued from the line before covers the whole line

        if (ScanOpenLiteral(cookie, kLiterals, text, i, newBlock))
            continue;
        if (cookie & COOKIE_BLOCK_COMMENT) {
            if (c == '/' && i >= 1 && text[i - 1] == '*' && i - 1 != openingStar) {
                cookie &= ~COOKIE_BLOCK_COMMENT;
                newBlock = true;
            }
            continue;
        }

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
            continue;
        }

        if (OpenLiteral(cookie, kLiterals, sink, text, length, i))
            continue;
        if (slashStar) {
            AddBlock(sink, i, CI_COMMENT);
            cookie |= COOKIE_BLOCK_COMMENT;
            openingStar = ++i;
            firstChar = false;
            continue;
        }
        if (firstChar) {
            if (c == '#') {
                AddBlock(sink, i, CI_PREPROCESSOR);
                cookie |= COOKIE_PREPROCESSOR;
                continue;
            }
            if (!IsSpace(c))
                firstChar = false;
        }
        // Words are classified only for colouring; the cookie does not depend on them.
        if (sink != nullptr && wordStart < 0 && IsWordChar(text, length, i))
            wordStart = i;
    }

    if (text[length - 1] == '\\')
        return cookie;
    return cookie & COOKIE_BLOCK_COMMENT;
}
