// Drops the comment groups of a regular expression that the library's parser never gets past.
#include "regexcomments.h"

#include "regexscan.h"

#include <algorithm>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string WithoutStallingComments(const std::string& e)
{
    // What the last piece read was: a repeat applies to an atom, and a "+" right after a repeat
    // (or after its lazy mark) makes it possessive. Comments are not pieces: the library reads
    // past them.
    enum class Last { Other, Atom, Repeat, Lazy, Possessive };
    Last last = Last::Other;
    // A possessive repeat followed by nothing but blanks and comments.
    bool stalls = false;
    std::string out;
    out.reserve(e.size());
    const size_t n = e.size();
    size_t i = 0;
    while (i < n) {
        const char c = e[i];
        if (e.compare(i, 3, "(?#") == 0) {
            // The library ends a comment at its first ")", escaped or not.
            const size_t close = e.find(')', i + 3);
            const size_t end = close == std::string::npos ? n : close + 1;
            if (!stalls)
                out.append(e, i, end - i);
            i = end;
            continue;
        }
        size_t end = i + 1;
        Last piece = Last::Atom;
        switch (c) {
        case '\\':
            if (e.compare(i, 2, "\\Q") == 0) {
                const size_t quoteEnd = e.find("\\E", i + 2);
                end = quoteEnd == std::string::npos ? n : quoteEnd + 2;
            } else {
                end = std::min(n, i + 2);
            }
            break;
        case '[': {
            const size_t classEnd = SkipRegexClass(e, i);
            end = classEnd == std::string::npos ? n : classEnd;
            break;
        }
        case '(':
        case '|':
        case '^':
        case '$':
            piece = Last::Other;
            break;
        case '*':
        case '?':
        case '+':
        case '{': {
            unsigned long minimum = 0;
            if (c == '{' && !ReadRegexCount(e, i, end, minimum))
                break; // a "{" that starts no count is a plain character
            // A repeat may be marked lazy ("?"), possessive ("+") or both ("?+").
            if (last == Last::Atom)
                piece = Last::Repeat;
            else if (last == Last::Repeat && c == '?')
                piece = Last::Lazy;
            else if ((last == Last::Repeat || last == Last::Lazy) && c == '+')
                piece = Last::Possessive;
            else
                piece = Last::Other;
            break;
        }
        default:
            break;
        }
        // Blanks after a possessive repeat keep the stall: "(?x)" skips them, and where they are
        // characters the library reads past a comment after them all the same.
        stalls = piece == Last::Possessive || (stalls && IsBlank(c));
        last = piece;
        out.append(e, i, end - i);
        i = end;
    }
    return out;
}
