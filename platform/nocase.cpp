// Case-blind comparisons of ASCII letters.
#include "nocase.h"

#include <algorithm>

// Makes lower-case and upper-case copies and tests equality, prefix, suffix and substring, folding
// byte by byte through LowerAscii and UpperAscii, whatever the locale.
std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

namespace
{

bool SameLetter(char a, char b)
{
    return LowerAscii(a) == LowerAscii(b);
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many bytes of b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    // An empty part needs its own test: in an empty text, search returns begin, which equals end
    // and would mean not found.
    return part.empty() || std::search(text.begin(), text.end(), part.begin(), part.end(),
                                       SameLetter) != text.end();
}
