// Tests of the wildcard matcher and its syntax check.
#include "wildcard.h"

#include <gtest/gtest.h>

#include <string>

// Runs tables of patterns through MatchWildcard and CheckWildcard, and puts patterns to the
// matcher that would be too slow for plain backtracking or too deep for recursion. Matching
// ignores case and has to cover the whole name. The syntax check is tested apart from matching,
// since a valid pattern may still match nothing.
TEST(Wildcard, Matching)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool expected;
    };
    // A broken pattern matches nothing: "[abc" fails on "a" although the set lists it. In "[+-]]"
    // the range runs from 0x2B to 0x5D, which includes "5" at 0x35. A "!" inverts the result for
    // the rest of the name, so "a!b" takes "ac" and refuses "ab", and a second "!" cancels the
    // first.
    const Case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"abc", "ABC", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?", "", false},
        {"*", "", true},
        {"*", "anything.at.all", true},
        {"*.C", "main.c", true},
        {"*.c", "main.cpp", false},
        {"*.c;*.h", "a.c", false}, // no list syntax in one pattern
        {"a*b*c*d", "aXbYcZd", true},
        {"a*b*c*d", "aXbYcZ", false},
        // "*.*" also matches a name without a dot, as "make.*" matches "make".
        {"*.*", "Makefile", true},
        {"*.*", "a.b", true},
        {"make.*", "make", true},
        {"*.", "Makefile", true},
        {"*.", "a.c", false},
        {"*.c", "Makefile", false},
        // 0x1A: a run without a dot.
        {"\x1A.c", "main.c", true},
        {"\x1A", "main.c", false},
        {"\x1A", "makefile", true},
        {"\x1A.c", "a.b.c", false},
        {"\x1A*", "a.b.c", true},
        // Sets, ranges, negation, backquotes.
        {"[abc]x", "Bx", true},
        {"[a-c]x", "dx", false},
        {"[A-C]*", "b.txt", true},
        {"[!a-c]*", "B.txt", false},
        {"[!a-c]*", "d.txt", true},
        {"[a`-c]", "-", true},
        {"[a`-c]", "b", false},
        {"[`]]", "]", true},
        {"[]", "a", false},
        {"[!]", "a", true},
        {"[+-]]", "5", true}, // "-" then "]" takes the "]" as the end of the range
        {"[abc", "a", false},
        {"abc[", "abc", false},
        {"[a]", "", false},
        {"`*", "*", true},
        {"`*", "a", false},
        {"a`", "a", false},
        {"``", "`", true},
        // "!" outside a set negates the rest.
        {"!*.c", "main.c", false},
        {"!*.c", "main.h", true},
        {"a!b", "ac", true},
        {"a!b", "ab", false},
        {"!", "", false},
        {"!!a", "a", true},
    };
    for (const Case& c : cases) {
        // The quotes in the message keep empty patterns and names visible.
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.expected)
            << '"' << c.pattern << "\" on \"" << c.name << '"';
    }
}

TEST(Wildcard, ManyStarsStayFast)
{
    // Without a "b" in the name the first match must fail, and trying every way to share 200
    // letters among the stars would practically never end. No time is measured; a slow matcher
    // shows as a test that hangs.
    const std::string name(200, 'a');
    EXPECT_FALSE(MatchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
    EXPECT_TRUE(MatchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*", name.c_str()));
}

TEST(Wildcard, HugePatternsNeedNoDeepStack)
{
    // Patterns far longer than any stack has frames for.
    const std::string stars(200000, '*');
    EXPECT_TRUE(MatchWildcard((stars + "b").c_str(), "aaab"));
    EXPECT_FALSE(MatchWildcard((stars + "b").c_str(), "aaa"));
    EXPECT_TRUE(MatchWildcard((stars + ".c").c_str(), "main.c"));
    // 200000 is even, so the negations cancel and the pattern means "a". The extra "!" in the next
    // two checks makes the count odd and turns the result round.
    const std::string nots(200000, '!');
    EXPECT_TRUE(MatchWildcard((nots + "a").c_str(), "a"));
    EXPECT_FALSE(MatchWildcard((nots + "!a").c_str(), "a"));
    EXPECT_TRUE(MatchWildcard((nots + "!a").c_str(), "b"));
    std::string mixed;
    // Each round needs one character for its "?", so 500 rounds need at least 500: a name of 1000
    // matches and one of 499 cannot.
    for (int i = 0; i < 500; ++i)
        mixed += "?\x1A*";
    EXPECT_TRUE(MatchWildcard(mixed.c_str(), std::string(1000, 'a').c_str()));
    EXPECT_FALSE(MatchWildcard(mixed.c_str(), std::string(499, 'a').c_str()));
}

TEST(Wildcard, UncheckedRefusesNull)
{
    EXPECT_FALSE(MatchWildcardUnchecked(nullptr, "a"));
    EXPECT_FALSE(MatchWildcardUnchecked("*", nullptr));
    // The counterpart with both arguments present, which shows that the refusals above come from
    // the null.
    EXPECT_TRUE(MatchWildcardUnchecked("*", "a"));
}

TEST(Wildcard, SyntaxCheck)
{
    struct Case {
        const char* pattern;
        bool valid;
    };
    // A backquote takes the next character literally: in "[a-`]]" the first "]" ends the range and
    // the second closes the set. A backquote or a "!" at the very end is invalid, as nothing
    // follows for it to act on.
    const Case cases[] = {
        {"", true},      {"*.c", true},    {"[a-c]*.h", true}, {"[!a-c]", true},
        {"[`]]", true},  {"[a-`]]", true}, {"[abc", false},    {"[", false},
        {"[!", false},   {"[a-", false},   {"[a-`", false},    {"abc`", false},
        {"abc!", false}, {"!x", true},     {"`!", true},       {"\x1A.c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckWildcard(c.pattern), c.valid) << c.pattern;
    // Null is refused, unlike the empty pattern, which is valid.
    EXPECT_FALSE(CheckWildcard(nullptr));
}
