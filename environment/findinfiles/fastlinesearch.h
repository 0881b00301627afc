// A finite-automaton search for the lines of a piece of text that a regular expression matches,
// taken for the expressions whose meaning it keeps exactly.
#pragma once

#include <memory>
#include <string>

namespace re2
{
class RE2;
}

// The expression is read in the regular-expression library's default (Perl) syntax, as the line
// search of find in files compiles it in the C locale: lines of bytes, case folded for ASCII
// letters only. Only a subset is translated (literals, groups, alternation, counted and plain
// repeats, classes, \d \w \s and their negations, \b, ^ and $); anything else is refused and
// the caller keeps the library's own search.
class CFastLineSearch
{
  public:
    CFastLineSearch();
    ~CFastLineSearch();
    CFastLineSearch(const CFastLineSearch&) = delete;
    CFastLineSearch& operator=(const CFastLineSearch&) = delete;

    // False when the expression is not in the subset (the search is then unusable).
    bool Compile(const std::string& expression, bool ignoreCase);

    // The translation of an expression into the automaton's syntax for one line and for a whole
    // piece of lines; false when it is not in the subset.
    static bool Translate(const std::string& expression, bool ignoreCase, std::string& line,
                          std::string& piece, bool& anchors);

    // The start of the first line at or after from (a line start of the range [data, end))
    // that may hold a match; end when there is none. matchEnd is where the match found there
    // ends, for Confirmed.
    const char* NextCandidate(const char* data, const char* from, const char* end,
                              const char*& matchEnd) const;
    // Whether the candidate line [begin, lineEnd) matches without a second look: the match
    // found ends inside the line and nothing of the expression depends on the bytes around it.
    bool Confirmed(const char* lineEnd, const char* matchEnd) const
    {
        return !m_anchors && matchEnd <= lineEnd;
    }
    // 1 when the line (without its line end) matches, 0 when it does not, -1 when only the
    // library can tell (a CR or form feed inside a line makes ^ and $ differ).
    int MatchLine(const char* begin, const char* end) const;

  private:
    std::unique_ptr<re2::RE2> m_line;
    std::unique_ptr<re2::RE2> m_piece;
    bool m_anchors = false;
};
