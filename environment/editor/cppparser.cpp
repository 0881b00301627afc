// The C/C++ parser: line and block comments, preprocessor lines, string and character literals,
// backslash continuation, keywords, the unit library's names and C numbers.
#include "cppparser.h"

#include "keywordtable.h"

#include <cstring>

// Case counts, as in the language: "int" is a keyword and "Int" is not. The table is built at the
// first call and then shared.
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

// Looked up after the keywords and shown in a colour of its own. Case counts here too: "BYTE"
// matches and "byte" does not.
const CKeywordTable& CCppParser::SecondList()
{
    static const CKeywordTable table(
        "rtems_main rtems_workspace_start rtems_workspace_size BYTE BOOL TRUE FALSE WORD DWORD",
        CKeywordTable::MatchCase);
    return table;
}

// Accepts hexadecimal digits after "0x", or a word that starts with a digit and holds only
// characters found in decimal numbers.
bool CCppParser::IsNumber(const unsigned char* word, int length)
{
    // Asks for at least one digit after the prefix. A bare "0x" falls through to the decimal test
    // and fails there at the "x".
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
        // Signs, point, exponent and suffix letters pass in any order: "10UL" and "1.5e3f" are
        // numbers, "12ab" is not.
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

// The first match wins. Keywords come before the parenthesis test, so the "if" of "if (x)" is not
// taken for a function name. A word that matches nothing gets no block here.
void CCppParser::ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length, int start,
                              int end)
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

// Finds the slash that ends a block comment and returns its index, or -1 when the comment stays
// open on this line. It looks for slashes with memchr and then checks the character before each.
int CCppParser::FindCommentClose(const unsigned char* text, int length, int index, int openingStar)
{
    while (index < length) {
        const void* found = std::memchr(text + index, '/', static_cast<size_t>(length - index));
        if (found == nullptr)
            return -1;
        const int at = static_cast<int>(static_cast<const unsigned char*>(found) - text);
        if (at >= 1 && text[at - 1] == '*' && at - 1 != openingStar)
            return at;
        index = at + 1;
    }
    return -1;
}

// The C/C++ steps of the shared line scan.
struct CCppParser::Scan : LineScan {
    static constexpr bool kStateEndsWithLine = false;

    Scan(const LineScan& line, uint32_t cookie) : LineScan(line)
    {
        state = cookie;
        // An open block comment from the line before still allows a directive once it closes. Any
        // other bit in the cookie's low byte, such as a continued directive, rules it out.
        firstChar = (cookie & 0xFF & ~COOKIE_BLOCK_COMMENT) == 0;
    }

    // Several bits can be set at once, so the order matters: a block comment inside a directive
    // keeps the directive's bit but must show as a comment. When it closes, the directive's colour
    // returns.
    bool OpenRun(int i)
    {
        if (state & (COOKIE_LINE_COMMENT | COOKIE_BLOCK_COMMENT))
            AddBlock(sink, i, CI_COMMENT);
        else if (state & (COOKIE_STRING | COOKIE_CHAR))
            AddBlock(sink, i, CI_STRING);
        else if (state & COOKIE_PREPROCESSOR)
            AddBlock(sink, i, CI_PREPROCESSOR);
        else
            return OpenPlainRun(sink, text, length, i);
        return false;
    }

    bool ContinueRun(int& i)
    {
        if (state & COOKIE_LINE_COMMENT) {
            i = length; // a comment continued from the line before covers the whole line
            return true;
        }
        const int literalEnd = ScanOpenLiteralRun(state, kLiterals, text, length, i, newBlock);
        if (literalEnd >= 0) {
            i = literalEnd;
            return true;
        }
        if (state & COOKIE_BLOCK_COMMENT) {
            // No close on this line leaves the bit set, and EndCookie passes it to the next line.
            const int close = FindCommentClose(text, length, i, openingStar);
            if (close < 0) {
                i = length;
            } else {
                state &= ~COOKIE_BLOCK_COMMENT;
                // The text behind the comment needs a block of its own, or it would keep the
                // comment's colour.
                newBlock = true;
                // close is the index of the slash, so the scan goes on one past it.
                i = close + 1;
            }
            return true;
        }
        return false;
    }

    void Word(int start, int end)
    {
        // On a preprocessor line words are not classified.
        if (state & COOKIE_PREPROCESSOR)
            return;
        // A number sign after a word no longer opens a directive.
        firstChar = false;
        // Words are classified only for colouring; the cookie does not depend on them.
        if (sink != nullptr) {
            ClassifyWord(sink, text, length, start, end);
            newBlock = true;
        }
    }

    // Large, but run for most characters that are not words: kept in the loop.
    [[gnu::always_inline]] int Other(int i)
    {
        const unsigned char c = text[i];
        // Comments are tested before the directive check below, so that the comment in "#define A
        // 1 // note" is still recognised.
        if (c == '/' && i + 1 < length) {
            if (text[i + 1] == '/') {
                AddBlock(sink, i, CI_COMMENT);
                state |= COOKIE_LINE_COMMENT;
                return length;
            }
            if (text[i + 1] == '*') {
                AddBlock(sink, i, CI_COMMENT);
                state |= COOKIE_BLOCK_COMMENT;
                // Remembered for FindCommentClose, which must not take this asterisk for the
                // closing one.
                openingStar = i + 1;
                firstChar = false;
                // Steps over both characters, so the search for the close starts behind the
                // opening.
                return i + 2;
            }
        }
        // On a preprocessor line only comments count.
        if (state & COOKIE_PREPROCESSOR)
            return i + 1;
        if (OpenLiteral(state, kLiterals, sink, text, length, i))
            return i + 1;
        if (firstChar) {
            if (c == '#') {
                AddBlock(sink, i, CI_PREPROCESSOR);
                state |= COOKIE_PREPROCESSOR;
                return i + 1;
            }
            // Blanks leave the flag alone, so an indented number sign still opens a directive.
            if (!IsSpace(c))
                firstChar = false;
        }
        return i + 1;
    }

    // A line that ends in a backslash hands on all its state; any other only an open block
    // comment.
    uint32_t EndCookie() const
    {
        // After "#define A \" the directive's bit goes on to the next line, and a line comment or
        // literal continues the same way. The length test keeps an empty line from reading before
        // its start.
        if (length > 0 && text[length - 1] == '\\')
            return state;
        // Drops an unclosed literal, so that one missing quote does not colour the lines that
        // follow.
        return state & COOKIE_BLOCK_COMMENT;
    }

    bool firstChar;       // nothing but blanks before: a number sign opens a directive
    int openingStar = -1; // the asterisk of a "/*" opened on this line
};

// Takes the cookie that the line before returned and gives back the one for the next line, so a
// changed result means the next line must be parsed again. Word accepts a null sink, which allows
// a pass for the cookie alone.
uint32_t CCppParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    return ScanLine<Scan>(cookie, line, sink);
}
