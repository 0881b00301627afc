// The command line shared by the converters: three positional arguments and "-word" options.
#include "convertercommandline.h"

#include <cassert>

namespace
{

// Folds only the ASCII letters A to Z on both sides, so the result does not depend on the locale:
// "QUIET" equals "quiet", while other characters must match exactly.
bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// The flags take their size from m_known because knownOptions has already been moved from; this
// needs m_known declared before m_given. The option texts are only viewed, so they must outlive
// this object.
CConverterCommandLine::CConverterCommandLine(std::vector<std::string_view> knownOptions)
    : m_known(std::move(knownOptions)), m_given(m_known.size(), false)
{
}

void CConverterCommandLine::Parse(int argc, const char* const* argv)
{
    m_programName = argc > 0 && argv[0] ? argv[0] : "";
    for (char& c : m_programName) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    m_argumentCount = argc > 1 ? argc - 1 : 0;

    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // An empty argument is positional and fills a slot, so "" in second place counts as a
        // given header path.
        if (!arg.empty() && arg[0] == '-') {
            std::string_view word = arg.substr(1);
            for (size_t k = 0; k < m_known.size(); ++k) {
                if (SameWord(word, m_known[k]))
                    m_given[k] = true;
            }
            continue;
        }
        if (positional < 3)
            m_positional[positional++] = std::string(arg);
    }
}

bool CConverterCommandLine::HasOption(std::string_view word) const
{
    // The comparison is exact here, so word must be spelled as in the known list.
    for (size_t k = 0; k < m_known.size(); ++k) {
        if (m_known[k] == word)
            return m_given[k];
    }
    assert(false && "HasOption asks for a word the program does not know");
    return false;
}
