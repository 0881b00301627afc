// Keyword tables of the parsers.
#include "keywordtable.h"

#include <algorithm>

namespace {

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

CKeywordTable::CKeywordTable(std::string_view words, CaseRule rule) : m_rule(rule)
{
    size_t pos = 0;
    while (pos < words.size()) {
        const size_t blank = std::min(words.find(' ', pos), words.size());
        if (blank > pos)
            m_words.emplace_back(words.substr(pos, blank - pos));
        pos = blank + 1;
    }
    Build();
}

CKeywordTable::CKeywordTable(const std::vector<std::string>& words, CaseRule rule)
    : m_words(words), m_rule(rule)
{
    Build();
}

void CKeywordTable::Build()
{
    m_minLength = m_words.empty() ? 1 : static_cast<int>(m_words.front().size());
    for (std::string& word : m_words) {
        if (m_rule == IgnoreCase)
            std::transform(word.begin(), word.end(), word.begin(), Lower);
        m_minLength = std::min(m_minLength, static_cast<int>(word.size()));
        m_maxLength = std::max(m_maxLength, static_cast<int>(word.size()));
    }
    m_set.reserve(m_words.size() * 2);
    for (const std::string& word : m_words)
        m_set.insert(word);
}

bool CKeywordTable::Contains(const char* word, int length) const
{
    if (length < m_minLength || length > m_maxLength)
        return false;
    if (m_rule == MatchCase)
        return m_set.count(std::string_view(word, static_cast<size_t>(length))) != 0;
    char lowered[64];
    if (length > static_cast<int>(sizeof lowered))
        return false;
    for (int i = 0; i < length; ++i)
        lowered[i] = Lower(word[i]);
    return m_set.count(std::string_view(lowered, static_cast<size_t>(length))) != 0;
}
