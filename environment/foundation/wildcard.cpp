// File-name pattern matching.
#include "wildcard.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace {

constexpr char kRunWithoutDot = 0x1A;
constexpr char kLiteral = '`';

unsigned char Lower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// The matcher works on positions; the results of (pattern position, name position) pairs are
// remembered, so patterns with many stars stay linear in the product of the lengths.
class Matcher {
public:
    Matcher(const char* pattern, const char* name)
        : m_pattern(pattern), m_name(name), m_patternLength(std::strlen(pattern)),
          m_nameLength(std::strlen(name)), m_memo((m_patternLength + 1) * (m_nameLength + 1), 0)
    {
    }

    bool Match(size_t p, size_t n)
    {
        char& memo = m_memo[p * (m_nameLength + 1) + n];
        if (memo == 0)
            memo = MatchHere(p, n) ? 1 : 2;
        return memo == 1;
    }

private:
    // A name without a dot has an empty extension: at its end, a "." followed only by stars
    // still matches.
    bool EmptyExtension(size_t p) const
    {
        if (m_pattern[p] != '.')
            return false;
        for (size_t i = p + 1; i < m_patternLength; ++i)
            if (m_pattern[i] != '*')
                return false;
        return std::memchr(m_name, '.', m_nameLength) == nullptr;
    }

    bool MatchSet(size_t& p, size_t n)
    {
        // p is just past the "[".
        bool negate = false;
        if (p < m_patternLength && m_pattern[p] == '!') {
            negate = true;
            ++p;
        }
        const unsigned char c = Lower(m_name[n]);
        bool hit = false;
        for (;;) {
            if (p >= m_patternLength)
                return false;  // not closed
            if (m_pattern[p] == ']') {
                ++p;
                break;
            }
            if (m_pattern[p] == kLiteral)
                ++p;
            if (p >= m_patternLength)
                return false;
            const unsigned char low = Lower(m_pattern[p++]);
            unsigned char high = low;
            if (p < m_patternLength && m_pattern[p] == '-') {
                ++p;
                if (p < m_patternLength && m_pattern[p] == kLiteral)
                    ++p;
                if (p >= m_patternLength)
                    return false;
                high = Lower(m_pattern[p++]);
            }
            if (c >= low && c <= high)
                hit = true;
        }
        return hit != negate;
    }

    bool MatchHere(size_t p, size_t n)
    {
        while (p < m_patternLength) {
            const char pc = m_pattern[p];
            switch (pc) {
            case '?':
                if (n >= m_nameLength)
                    return false;
                ++p;
                ++n;
                break;
            case '*':
            case kRunWithoutDot: {
                size_t longest = m_nameLength;
                if (pc == kRunWithoutDot) {
                    const void* dot = std::memchr(m_name + n, '.', m_nameLength - n);
                    if (dot)
                        longest = static_cast<size_t>(static_cast<const char*>(dot) - m_name);
                }
                for (size_t end = longest + 1; end-- > n;)
                    if (Match(p + 1, end))
                        return true;
                return false;
            }
            case kLiteral:
                if (p + 1 >= m_patternLength || n >= m_nameLength)
                    return false;
                if (Lower(m_pattern[p + 1]) != Lower(m_name[n]))
                    return false;
                p += 2;
                ++n;
                break;
            case '[':
                if (n >= m_nameLength)
                    return false;
                ++p;
                if (!MatchSet(p, n))
                    return false;
                ++n;
                break;
            case '!':
                if (p + 1 >= m_patternLength)
                    return false;
                return !Match(p + 1, n);
            default:
                if (n >= m_nameLength)
                    return EmptyExtension(p);
                if (Lower(pc) != Lower(m_name[n]))
                    return false;
                ++p;
                ++n;
                break;
            }
        }
        return n >= m_nameLength;
    }

    const char* m_pattern;
    const char* m_name;
    size_t m_patternLength;
    size_t m_nameLength;
    std::vector<char> m_memo;  // 0 unknown, 1 match, 2 no match
};

} // namespace

bool CheckWildcard(const char* pattern)
{
    if (!pattern)
        return false;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '!' || *p == kLiteral) {
            if (!p[1])
                return false;
            ++p;
        } else if (*p == '[') {
            ++p;
            if (*p == '!')
                ++p;
            for (;;) {
                if (!*p)
                    return false;
                if (*p == ']')
                    break;
                if (*p == kLiteral)
                    ++p;
                if (!*p)
                    return false;
                ++p;
                if (*p == '-') {
                    ++p;
                    if (*p == kLiteral)
                        ++p;
                    if (!*p)
                        return false;
                    ++p;
                }
            }
        }
    }
    return true;
}

bool MatchWildcard(const char* pattern, const char* name)
{
    assert(pattern && name && "MatchWildcard needs a pattern and a name");
    Matcher matcher(pattern, name);
    return matcher.Match(0, 0);
}

bool MatchWildcardUnchecked(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    return MatchWildcard(pattern, name);
}
