// File-name pattern matching.
#include "wildcard.h"

#include "nocase.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr char kRunWithoutDot = 0x1A;
constexpr char kLiteral = '`';

unsigned char Lower(char c)
{
    return static_cast<unsigned char>(LowerAscii(c));
}

// The pattern is read once into tokens; the match is then worked out for every position of the
// name, token by token from the last one back to the first, keeping one row of results per
// token. Nothing recurses, so no pattern can exhaust the stack, and the work is the number of
// tokens times the length of the name.
class Matcher
{
  public:
    Matcher(const char* pattern, const char* name) : m_name(name), m_nameLength(std::strlen(name))
    {
        Compile(pattern, std::strlen(pattern));
    }

    bool Match()
    {
        const size_t n = m_nameLength;
        const bool nameHasDot = std::memchr(m_name, '.', n) != nullptr;
        // next[i]: the rest of the pattern after the token matches the name from i on.
        std::vector<char> next(n + 1, 0);
        std::vector<char> row(n + 1, 0);
        next[n] = 1; // the end of the pattern matches the end of the name
        for (size_t t = m_tokens.size(); t-- > 0;) {
            const Token& token = m_tokens[t];
            switch (token.kind) {
            case Kind::Literal:
                for (size_t i = 0; i < n; ++i)
                    row[i] = Lower(m_name[i]) == token.low && next[i + 1];
                // A name without a dot has an empty extension: at its end, a "." followed only
                // by stars still matches.
                row[n] = token.emptyExtension && !nameHasDot;
                break;
            case Kind::Any:
                for (size_t i = 0; i < n; ++i)
                    row[i] = next[i + 1];
                row[n] = 0;
                break;
            case Kind::Star:
                // Any run, the empty one included: some later position matches the rest.
                row[n] = next[n];
                for (size_t i = n; i-- > 0;)
                    row[i] = next[i] || row[i + 1];
                break;
            case Kind::RunWithoutDot:
                // The run ends at the name's next dot at the latest.
                row[n] = next[n];
                for (size_t i = n; i-- > 0;)
                    row[i] = next[i] || (m_name[i] != '.' && row[i + 1]);
                break;
            case Kind::Set:
                for (size_t i = 0; i < n; ++i)
                    row[i] = next[i + 1] && InSet(token, Lower(m_name[i]));
                row[n] = 0;
                break;
            case Kind::Not:
                for (size_t i = 0; i <= n; ++i)
                    row[i] = !next[i];
                break;
            case Kind::Fail:
                std::fill(row.begin(), row.end(), 0);
                break;
            }
            row.swap(next);
        }
        return next[0] != 0;
    }

  private:
    enum class Kind { Literal, Any, Star, RunWithoutDot, Set, Not, Fail };
    struct Token {
        Kind kind;
        unsigned char low = 0;       // a literal's character, lowered
        bool emptyExtension = false; // a literal "." followed only by stars
        bool negate = false;         // a set
        size_t first = 0;            // a set's ranges in m_ranges
        size_t count = 0;
    };

    bool InSet(const Token& token, unsigned char c) const
    {
        bool hit = false;
        for (size_t r = token.first; r < token.first + token.count && !hit; ++r)
            hit = c >= m_ranges[r].first && c <= m_ranges[r].second;
        return hit != token.negate;
    }

    void Add(Token token)
    {
        // Runs of the same kind one after another match what one of them matches.
        if ((token.kind == Kind::Star || token.kind == Kind::RunWithoutDot) && !m_tokens.empty() &&
            m_tokens.back().kind == token.kind)
            return;
        m_tokens.push_back(token);
    }

    void Compile(const char* pattern, size_t length)
    {
        // Where the pattern holds nothing but stars from each position on.
        std::vector<char> starsOnly(length + 1, 1);
        for (size_t i = length; i-- > 0;)
            starsOnly[i] = pattern[i] == '*' && starsOnly[i + 1];
        size_t p = 0;
        while (p < length) {
            const char pc = pattern[p];
            Token token{Kind::Fail};
            switch (pc) {
            case '?':
                token.kind = Kind::Any;
                ++p;
                break;
            case '*':
                token.kind = Kind::Star;
                ++p;
                break;
            case kRunWithoutDot:
                token.kind = Kind::RunWithoutDot;
                ++p;
                break;
            case kLiteral:
                if (p + 1 >= length) {
                    Add(token); // a backquote at the end matches nothing
                    return;
                }
                token.kind = Kind::Literal;
                token.low = Lower(pattern[p + 1]);
                p += 2;
                break;
            case '[':
                if (!CompileSet(pattern, length, p, token)) {
                    Add(Token{Kind::Fail}); // a set that is not closed matches nothing
                    return;
                }
                break;
            case '!':
                if (p + 1 >= length) {
                    Add(token); // a "!" at the end matches nothing
                    return;
                }
                token.kind = Kind::Not;
                ++p;
                break;
            default:
                token.kind = Kind::Literal;
                token.low = Lower(pc);
                token.emptyExtension = pc == '.' && starsOnly[p + 1];
                ++p;
                break;
            }
            Add(token);
        }
    }

    // p is at the "["; on success it ends just past the "]".
    bool CompileSet(const char* pattern, size_t length, size_t& p, Token& token)
    {
        ++p;
        token.kind = Kind::Set;
        token.first = m_ranges.size();
        if (p < length && pattern[p] == '!') {
            token.negate = true;
            ++p;
        }
        for (;;) {
            if (p >= length)
                return false;
            if (pattern[p] == ']') {
                ++p;
                break;
            }
            if (pattern[p] == kLiteral)
                ++p;
            if (p >= length)
                return false;
            const unsigned char low = Lower(pattern[p++]);
            unsigned char high = low;
            if (p < length && pattern[p] == '-') {
                ++p;
                if (p < length && pattern[p] == kLiteral)
                    ++p;
                if (p >= length)
                    return false;
                high = Lower(pattern[p++]);
            }
            m_ranges.emplace_back(low, high);
        }
        token.count = m_ranges.size() - token.first;
        return true;
    }

    const char* m_name;
    size_t m_nameLength;
    std::vector<Token> m_tokens;
    std::vector<std::pair<unsigned char, unsigned char>> m_ranges;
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
    return matcher.Match();
}

bool MatchWildcardUnchecked(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    return MatchWildcard(pattern, name);
}
