// Keyword tables of the parsers.
#include "keywordtable.h"

#include "nocase.h"

#include <algorithm>
#include <cstring>

// Holds a fixed word list and answers whether a run of characters is one of its entries. Both
// constructors store the words and end in Build, which derives the length limits and bit filters
// that Contains tests and the hash slots that Lookup probes. With IgnoreCase, Build lowers the
// stored words and Lookup lowers the queried one, so that both hash the same bytes.
CKeywordTable::CKeywordTable(std::string_view words, CaseRule rule) : m_rule(rule)
{
    size_t pos = 0;
    while (pos < words.size()) {
        const size_t blank = std::min(words.find(' ', pos), words.size());
        if (blank > pos)
            m_words.emplace_back(words.substr(pos, blank - pos));
        // For "if  else" with two blanks pos runs 0, 3, 4, 9: the empty piece at 3 is skipped, and
        // 9 lies past the size of 8, which ends the loop.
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
    // An empty list gets a minimum of 1 and keeps a maximum of 0, so Contains turns every length
    // away.
    m_minLength = m_words.empty() ? 1 : static_cast<int>(m_words.front().size());
    for (std::string& word : m_words) {
        if (m_rule == IgnoreCase)
            word = ToLowerAscii(word);
        m_minLength = std::min(m_minLength, static_cast<int>(word.size()));
        m_maxLength = std::max(m_maxLength, static_cast<int>(word.size()));
    }
    // Longer words are never looked up (a word is lowered into a small buffer first).
    m_maxLength = std::min(m_maxLength, 63);
    size_t slots = 16;
    // At most a quarter of the slots fill up, so each probe meets an empty one and stops; 24 words
    // need 96 slots and get 128. The count must stay a power of two for m_mask to work.
    while (slots < m_words.size() * 4)
        slots *= 2;
    m_slots.assign(slots, 0);
    m_mask = static_cast<uint32_t>(slots - 1);
    for (size_t i = 0; i < m_words.size(); ++i) {
        const std::string& word = m_words[i];
        if (word.empty() || word.size() > 63)
            continue;
        m_lengths |= uint64_t(1) << word.size();
        auto mark = [this](unsigned char c) { m_firstChars[c >> 6] |= uint64_t(1) << (c & 63); };
        const auto first = static_cast<unsigned char>(word[0]);
        mark(first);
        if (m_rule == IgnoreCase && first >= 'a' && first <= 'z')
            mark(static_cast<unsigned char>(first - 'a' + 'A'));
        if (Lookup(word.data(), static_cast<int>(word.size())))
            continue; // a word listed twice
        uint32_t slot = Hash(word.data(), static_cast<int>(word.size())) & m_mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

uint32_t CKeywordTable::Hash(const char* word, int length)
{
    uint32_t hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(word[i])) * 16777619u;
    return hash;
}

bool CKeywordTable::Lookup(const char* word, int length) const
{
    char lowered[64];
    if (m_rule == IgnoreCase) {
        if (length > static_cast<int>(sizeof lowered))
            return false;
        for (int i = 0; i < length; ++i)
            lowered[i] = LowerAscii(word[i]);
        word = lowered;
    }
    for (uint32_t slot = Hash(word, length) & m_mask;; slot = (slot + 1) & m_mask) {
        const uint32_t entry = m_slots[slot];
        if (entry == 0)
            return false;
        const std::string& candidate = m_words[entry - 1];
        if (static_cast<int>(candidate.size()) == length &&
            std::memcmp(candidate.data(), word, static_cast<size_t>(length)) == 0)
            return true;
    }
}
