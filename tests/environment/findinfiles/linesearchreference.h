// The line-by-line search with the expression library alone, as the reference the engine's
// faster paths are held to.
#pragma once

#include "filegrep.h"
#include "regexcomments.h"

#include <boost/regex.hpp>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace linesearchreference
{

// The expression the engine compiles for the text and the flags of CFileGrep::Start.
inline std::string Expression(const std::string& text, unsigned flags)
{
    std::string expression;
    if (flags & CFileGrep::kRegularExpression) {
        expression = WithoutStallingComments(text);
    } else {
        for (const char c : text) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            expression += escape;
        }
    }
    if (flags & CFileGrep::kWholeWord)
        expression = "\\<(?:" + expression + ")\\>";
    return expression;
}

// Line number and text of every line the expression matches: lines end at LF, a CR before the
// LF belongs to the line end, the last line needs none, and a line is matched on its first
// maxLine bytes. Throws what the library throws.
inline std::vector<std::pair<int, std::string>> Hits(const boost::regex& regex,
                                                     const std::string& text,
                                                     size_t maxLine = CFileGrep::kMaxMatchedLine)
{
    std::vector<std::pair<int, std::string>> hits;
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        else if (end > start && text[end - 1] == '\r')
            --end;
        const std::string content = text.substr(start, std::min(end - start, maxLine));
        if (boost::regex_search(content, regex, boost::match_any))
            hits.emplace_back(line, content);
        start = next;
    }
    return hits;
}

inline boost::regex Compile(const std::string& text, unsigned flags)
{
    return boost::regex(Expression(text, flags), (flags & CFileGrep::kMatchCase)
                                                     ? boost::regex::normal
                                                     : boost::regex::normal | boost::regex::icase);
}

} // namespace linesearchreference
