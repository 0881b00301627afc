// Pieces of reading a regular expression, shared by the readers of find in files.
#include "regexscan.h"

#include <cctype>

// Two index-based readers walk pieces of an expression for the code that scans it: one steps over
// a character class, the other parses a counted repeat. Neither changes the expression, and both
// report where reading goes on.
size_t SkipRegexClass(const std::string& e, size_t i)
{
    const size_t n = e.size();
    ++i;
    if (i < n && e[i] == '^')
        ++i;
    if (i < n && e[i] == ']')
        ++i; // a "]" first in the class is one of its characters
    while (i < n) {
        const char c = e[i];
        if (c == ']')
            return i + 1;
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c == '[' && i + 1 < n && (e[i + 1] == ':' || e[i + 1] == '=' || e[i + 1] == '.')) {
            // Inside "[:", "[=" or "[." a "]" does not close the class. In "[[:alpha:]]" the ":]"
            // is found at 8, so scanning resumes at 10 and 11 is returned.
            const char closer[3] = {e[i + 1], ']', '\0'};
            const size_t end = e.find(closer, i + 2);
            if (end == std::string::npos)
                return std::string::npos;
            i = end + 2;
            continue;
        }
        ++i;
    }
    return std::string::npos;
}

bool ReadRegexCount(const std::string& e, size_t i, size_t& end, unsigned long& minimum)
{
    const size_t n = e.size();
    size_t j = i + 1;
    const size_t digits = j;
    while (j < n && std::isdigit(static_cast<unsigned char>(e[j])))
        ++j;
    // Six digits at most keep std::stoul from throwing on overflow.
    if (j == digits || j - digits > 6)
        return false;
    minimum = std::stoul(e.substr(digits, j - digits));
    if (j < n && e[j] == ',') {
        ++j;
        while (j < n && std::isdigit(static_cast<unsigned char>(e[j])))
            ++j;
    }
    if (j >= n || e[j] != '}')
        return false;
    // Set only on success, so a caller's preset end survives a false. For "a{2,5}" at index 1,
    // minimum is 2 and end is 6.
    end = j + 1;
    return true;
}
