// A set of whole words for the parsers; a word matches only an entry of exactly its length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CKeywordTable
{
  public:
    enum CaseRule { MatchCase, IgnoreCase };

    // The words are separated by blanks.
    CKeywordTable(std::string_view words, CaseRule rule);
    CKeywordTable(const std::vector<std::string>& words, CaseRule rule);
    // The lookup table points into the word list: a copy would point into the original.
    CKeywordTable(const CKeywordTable&) = delete;
    CKeywordTable& operator=(const CKeywordTable&) = delete;

    bool Contains(const char* word, int length) const
    {
        // Most words of a source line are no keyword: the length and the first character
        // turn nearly all of them away before any hashing.
        if (length < m_minLength || length > m_maxLength)
            return false;
        const auto first = static_cast<unsigned char>(word[0]);
        if (!(m_lengths >> length & 1) || !(m_firstChars[first >> 6] >> (first & 63) & 1))
            return false;
        return Lookup(word, length);
    }
    int GetSize() const { return static_cast<int>(m_words.size()); }

  private:
    void Build();
    bool Lookup(const char* word, int length) const;
    static uint32_t Hash(const char* word, int length);

    std::vector<std::string> m_words;
    // Open addressing: each slot holds the index of a word plus one, 0 when empty.
    std::vector<uint32_t> m_slots;
    uint32_t m_mask = 0;
    CaseRule m_rule;
    int m_minLength = 0;
    int m_maxLength = 0;
    uint64_t m_lengths = 0;        // bit n: some word has n characters (n below 64)
    uint64_t m_firstChars[4] = {}; // bit c: some word begins with the byte c (both cases)
};
