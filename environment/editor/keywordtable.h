// A set of whole words for the parsers; a word matches only an entry of exactly its length.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CKeywordTable {
public:
    enum CaseRule { MatchCase, IgnoreCase };

    // The words are separated by blanks.
    CKeywordTable(std::string_view words, CaseRule rule);
    CKeywordTable(const std::vector<std::string>& words, CaseRule rule);
    // The lookup set points into the word list: a copy would point into the original.
    CKeywordTable(const CKeywordTable&) = delete;
    CKeywordTable& operator=(const CKeywordTable&) = delete;

    bool Contains(const char* word, int length) const;
    int GetSize() const { return static_cast<int>(m_words.size()); }

private:
    void Build();

    std::vector<std::string> m_words;
    std::unordered_set<std::string_view> m_set;
    CaseRule m_rule;
    int m_minLength = 0;
    int m_maxLength = 0;
};
