// The pipe reader of a make run: classifies the lines of make's output (announced sources, the
// compilers' and the linker's errors and warnings, the DSP assembler's numbered messages, make's
// own failure), hands them on as records, counts errors and warnings and writes the summary.
#include "buildoutputfilter.h"

#include "cygwinmounts.h"
#include "nocase.h"
#include "pathhelpers.h"
#include "resstrings.h"

#include <boost/regex.hpp>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <strings.h>

const char* const CBuildOutputFilter::s_patterns[13] = {
    "^In file included from (.*):([[:digit:]]+):$",
    "^Generating dependencies for \"(.*)\"",
    "^Assembling \"(.*)\"",
    "^Compiling \"(.*)\"",
    "^DSP Assembling \"(.*)\"",
    "^Generating \"(.*)\"",
    "^(.*):([[:digit:]]+): warning: (.*)",
    "^\\*\\*\\*\\* ([[:digit:]]+) \\[(.*) ([[:digit:]]+)\\]: WARNING --- (.*)$",
    "^(.*):([[:digit:]]+): (.*)",
    "^\\*\\*\\*\\* ([[:digit:]]+) \\[(.*) ([[:digit:]]+)\\]: ERROR --- (.*)$",
    "^Unresolved Externals:",
    "^(.*): undefined reference to ",
    "^make(.*).  Stop.",
};

namespace
{

enum Pattern {
    INCLUDED_FROM,
    GENERATING_DEPENDENCIES,
    ASSEMBLING,
    COMPILING,
    DSP_ASSEMBLING,
    GENERATING,
    COMPILER_WARNING,
    ASSEMBLER_WARNING,
    COMPILER_ERROR,
    ASSEMBLER_ERROR,
    UNRESOLVED_EXTERNALS,
    UNDEFINED_REFERENCE,
    MAKE_STOP,
};

// Compiled once, ignoring case, and kept for the life of the program; the first filter that
// needs them compiles them (a function-local static, so two threads never compile at once).
const std::array<boost::regex, 13>& Patterns()
{
    static const std::array<boost::regex, 13> patterns = [] {
        std::array<boost::regex, 13> compiled;
        for (size_t i = 0; i < compiled.size(); ++i)
            compiled[i].assign(CBuildOutputFilter::s_patterns[i],
                               boost::regex::normal | boost::regex::icase);
        return compiled;
    }();
    return patterns;
}

bool HasColonDigit(const std::string& line)
{
    for (size_t at = line.find(':'); at != std::string::npos; at = line.find(':', at + 1))
        if (at + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[at + 1])))
            return true;
    return false;
}

// A test that every line the pattern matches passes: the pattern's literal beginning, or a text
// that it must contain. It keeps the expression from being tried on lines that it cannot match,
// which are most lines of a build.
bool MayMatch(int pattern, const std::string& line)
{
    switch (pattern) {
    case INCLUDED_FROM:
        return StartsWithNoCase(line, "In file included from ");
    case GENERATING_DEPENDENCIES:
        return StartsWithNoCase(line, "Generating dependencies for \"");
    case ASSEMBLING:
        return StartsWithNoCase(line, "Assembling \"");
    case COMPILING:
        return StartsWithNoCase(line, "Compiling \"");
    case DSP_ASSEMBLING:
        return StartsWithNoCase(line, "DSP Assembling \"");
    case GENERATING:
        return StartsWithNoCase(line, "Generating \"");
    case COMPILER_WARNING:
        return ContainsNoCase(line, ": warning: ");
    case ASSEMBLER_WARNING:
    case ASSEMBLER_ERROR:
        return StartsWithNoCase(line, "**** ");
    case COMPILER_ERROR:
        return HasColonDigit(line);
    case UNRESOLVED_EXTERNALS:
        return StartsWithNoCase(line, "Unresolved Externals:");
    case UNDEFINED_REFERENCE:
        return ContainsNoCase(line, ": undefined reference to ");
    case MAKE_STOP:
        return StartsWithNoCase(line, "make");
    default:
        return true;
    }
}

// A line that makes the expression give up (too complex to match) counts as not matched: the
// output of a child is never a reason to end the build.
bool Search(const std::string& line, boost::smatch& match, const boost::regex& pattern)
{
    try {
        return boost::regex_search(line, match, pattern);
    } catch (const std::exception&) {
        return false;
    }
}

// Line numbers convert as atoi converts them.
int ToLine(const boost::ssub_match& group)
{
    return std::atoi(group.str().c_str());
}

std::string FormatResString(unsigned id, const char* fallback, unsigned errors, unsigned warnings)
{
    const char* format = FindResString(id);
    if (!format)
        format = fallback;
    char text[256];
    std::snprintf(text, sizeof text, format, errors, warnings);
    return text;
}

} // namespace

bool CBuildOutputFilter::InitInstance()
{
    m_errors = 0;
    m_warnings = 0;
    m_failedRun.clear();
    return true;
}

std::string CBuildOutputFilter::GetSummary() const
{
    std::string summary =
        FormatResString(161, "Results: %d Error(s), %d Warning(s)", m_errors, m_warnings);
    if (!m_failedRun.empty())
        summary += " (" + m_failedRun + ")";
    return summary;
}

void CBuildOutputFilter::ReportFailedRun(const std::string& program, int exitStatus)
{
    if (exitStatus == 0 || m_errors != 0)
        return;
    std::string name = GetPathFileName(program);
    if (name.empty())
        name = program;
    m_failedRun = name + " failed with exit status " + std::to_string(exitStatus);
    const int item = m_view ? m_view->AddLine(m_failedRun, -1) : -1;
    ++m_errors;
    if (m_receiver)
        m_receiver->AddOutputInfo(
            COutputInfo{std::string(), 0, m_failedRun, OUTPUT_KIND_ERROR, item});
}

std::string CBuildOutputFilter::TranslateFileName(const std::string& name)
{
    // A relative name ("main.c") that no mount covers keeps its printed form, so that the
    // output document can still take it relative to the project folder.
    std::string translated = TranslateCygwinPath(name);
    if (translated.empty() && (name.empty() || name[0] != '/'))
        return name;
    return translated;
}

void CBuildOutputFilter::ReportPending()
{
    switch (m_pending.kind) {
    case OUTPUT_KIND_SOURCE:
    case OUTPUT_KIND_INCLUDED:
        break;
    case OUTPUT_KIND_ERROR:
        ++m_errors;
        break;
    case OUTPUT_KIND_WARNING:
        ++m_warnings;
        break;
    default:
        return; // nothing pending
    }
    if (m_receiver)
        m_receiver->AddOutputInfo(m_pending);
    m_pending.Reset();
}

int CBuildOutputFilter::FilterLine(const std::string& line, int state)
{
    const auto& patterns = Patterns();
    // A form feed inside the line starts a new line for the expressions ("^" matches after
    // it), and a NUL byte ends the texts that the quick tests compare: such a line goes to
    // every expression.
    const bool quickTests = line.find_first_of(std::string_view("\f\0", 2)) == std::string::npos;
    boost::smatch match;
    int found = -1;
    for (int i = 0; i < static_cast<int>(patterns.size()); ++i) {
        if ((!quickTests || MayMatch(i, line)) && Search(line, match, patterns[i])) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return state;

    // A record is reported when the next recognised line arrives (or at the end of the run),
    // and keeps the index of its own line.
    ReportPending();
    const int item = GetLastItem();
    switch (found) {
    case INCLUDED_FROM:
        m_currentSource = TranslateFileName(match[1].str());
        m_pending = {m_currentSource, ToLine(match[2]), std::string(), OUTPUT_KIND_INCLUDED, item};
        break;
    case GENERATING_DEPENDENCIES:
    case ASSEMBLING:
    case COMPILING:
    case DSP_ASSEMBLING:
    case GENERATING:
        m_currentSource = TranslateFileName(match[1].str());
        m_announced.push_back(m_currentSource);
        m_pending = {m_currentSource, 0, std::string(), OUTPUT_KIND_SOURCE, item};
        break;
    case COMPILER_WARNING:
    case COMPILER_ERROR:
        m_currentSource = TranslateFileName(match[1].str());
        m_pending = {m_currentSource, ToLine(match[2]), match[3].str(),
                     found == COMPILER_WARNING ? OUTPUT_KIND_WARNING : OUTPUT_KIND_ERROR, item};
        break;
    case ASSEMBLER_WARNING:
    case ASSEMBLER_ERROR:
        // The assembler names the file as it was given to it: relative to the folder of the
        // source announced last.
        m_currentSource =
            m_announced.empty() ? std::string() : GetPathDirectory(m_announced.back());
        m_pending = {JoinPath(m_currentSource, match[2].str()), ToLine(match[3]), match[4].str(),
                     found == ASSEMBLER_WARNING ? OUTPUT_KIND_WARNING : OUTPUT_KIND_ERROR, item};
        break;
    default: // unresolved externals, undefined reference, make stopped
        m_currentSource.clear();
        m_pending = {std::string(), 0, std::string(), OUTPUT_KIND_ERROR, item};
        break;
    }
    return state;
}

bool CBuildOutputFilter::Finish()
{
    ReportPending();
    return m_errors == 0;
}
