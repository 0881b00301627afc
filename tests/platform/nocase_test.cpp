// The case-blind comparisons: ASCII letters only, every other byte as it is.
#include "nocase.h"

#include <gtest/gtest.h>

namespace
{

// Puts pairs of strings through the four case-blind comparisons, with the pair in the message on a
// mismatch, and then one string through each of the two case converters.
TEST(NoCase, ComparesAsciiLettersOnly)
{
    // The order in a pair counts: b is looked for in a, so "dword:0000000a" starts with "DWORD:",
    // and an empty b is found in "x".
    const struct {
        const char* a;
        const char* b;
        bool equal, starts, ends, contains;
    } cases[] = {
        {"Makefile", "MAKEFILE", true, true, true, true},
        {"main.C", ".c", false, false, true, true},
        {"dword:0000000a", "DWORD:", false, true, false, true},
        {"abc", "abcd", false, false, false, false},
        {"x", "", false, true, true, true},
        {"", "", true, true, true, true},
        // Bytes above 127 and the neighbours of the letters are not folded.
        {"\xC4", "\xE4", false, false, false, false},
        {"[", "{", false, false, false, false},
        {"a: Warning: b", ": WARNING: ", false, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
        EXPECT_EQ(EndsWithNoCase(c.a, c.b), c.ends) << c.a << " / " << c.b;
        EXPECT_EQ(ContainsNoCase(c.a, c.b), c.contains) << c.a << " / " << c.b;
    }
    // '@' and '[' stand next to 'A' and 'Z', so a range one too wide changes them.
    EXPECT_EQ(ToLowerAscii("HKEY_Current_User\xC4@["), "hkey_current_user\xC4@[");
    EXPECT_EQ(ToUpperAscii("%title%\xE4`{"), "%TITLE%\xE4`{");
}

} // namespace
