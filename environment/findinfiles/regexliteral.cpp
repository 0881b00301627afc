// The required plain text of a regular expression, for the line filter of find in files.
#include "regexliteral.h"

#include "regexscan.h"

#include <cctype>
#include <cstring>

namespace
{

// Whether the "(" at index opens a group whose kind is known: a plain group, a group that
// captures nothing, or a look-around or independent group (all skipped whole). Inline options,
// comments, named groups and the rest change how what follows is read.
bool KnownGroup(const std::string& e, size_t i)
{
    if (i + 1 >= e.size() || e[i + 1] != '?')
        return true;
    const std::string kind = e.substr(i + 2, 2);
    return kind.rfind(':', 0) == 0 || kind.rfind('=', 0) == 0 || kind.rfind('!', 0) == 0 ||
           kind.rfind('>', 0) == 0 || kind == "<=" || kind == "<!";
}

// The index after the group that opens at index; npos when it never closes or holds a group of
// an unknown kind.
size_t SkipGroup(const std::string& e, size_t i)
{
    const size_t n = e.size();
    int depth = 0;
    while (i < n) {
        const char c = e[i];
        if (c == '\\') {
            // Quoted text ("\\Q...\\E") may hold anything, brackets included.
            if (i + 1 < n && e[i + 1] == 'Q')
                return std::string::npos;
            i += 2;
            continue;
        }
        if (c == '[') {
            i = SkipRegexClass(e, i);
            if (i == std::string::npos)
                return i;
            continue;
        }
        if (c == '(') {
            if (!KnownGroup(e, i))
                return std::string::npos;
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return std::string::npos;
}

} // namespace

std::string RequiredRegexLiteral(const std::string& e)
{
    std::string best;
    std::string run;
    // The last atom read is the last character of run (a repeat that may match it zero times
    // takes it off again).
    bool lastInRun = false;
    const auto endRun = [&]() {
        if (run.size() > best.size())
            best = run;
        run.clear();
        lastInRun = false;
    };
    const size_t n = e.size();
    size_t i = 0;
    while (i < n) {
        const char c = e[i];
        switch (c) {
        case '|':
            return std::string(); // either branch may match: nothing is required
        case ')':
            return std::string();
        case '(': {
            const size_t end = SkipGroup(e, i);
            if (end == std::string::npos)
                return std::string();
            endRun();
            i = end;
            continue;
        }
        case '[': {
            const size_t end = SkipRegexClass(e, i);
            if (end == std::string::npos)
                return std::string();
            endRun();
            i = end;
            continue;
        }
        case '.':
        case '^':
        case '$':
            endRun();
            ++i;
            continue;
        case '*':
        case '?':
        case '+':
        case '{': {
            unsigned long minimum = c == '+' ? 1 : 0;
            size_t end = i + 1;
            if (c == '{' && !ReadRegexCount(e, i, end, minimum))
                return std::string();
            if (minimum == 0 && lastInRun)
                run.pop_back();
            endRun();
            // A lazy or possessive mark belongs to the repeat.
            if (end < n && (e[end] == '?' || e[end] == '+'))
                ++end;
            i = end;
            continue;
        }
        case '\\': {
            if (i + 1 >= n)
                return std::string();
            const char d = e[i + 1];
            if (std::strchr("wWsSdDbB<>", d) != nullptr) {
                endRun(); // a class of characters or a bound
                i += 2;
                continue;
            }
            if (d == '\0' || std::strchr(".*+?()[]{}|^$\\/-#\"!%&,:;=@~ ", d) == nullptr)
                return std::string(); // an escape that may stand for anything
            run += d;
            lastInRun = true;
            i += 2;
            continue;
        }
        case '\n':
        case '\r':
            return std::string();
        default:
            run += c;
            lastInRun = true;
            ++i;
            continue;
        }
    }
    endRun();
    return best;
}
