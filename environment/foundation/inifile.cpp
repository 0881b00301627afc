// INI-style files.
#include "inifile.h"

#include "nativefs.h"
#include "pathhelpers.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

// Keeps sections in the order in which their first key arrived, each with its keys and values in
// two parallel vectors, and matches names exactly, case included. ParseText hands each key line to
// SetEntry, the one place that adds or changes an entry; SetString goes there too once it has
// refused line ends. Loading therefore merges: a repeated section continues the first, and a
// repeated key takes the later value but keeps its place. The getters chain FindSectionIndex into
// FindKeyIndex, with -1 for missing at either step. Changes stay in memory until Save writes the
// text that Format builds.
CIniFile::CIniFile(const std::string& path) : m_path(path) {}

CIniFile::~CIniFile() = default;

bool CIniFile::Load()
{
    // A folder is refused here because on some platforms opening one as a stream succeeds.
    if (!PathExists(m_path) || IsDirectoryPath(m_path))
        return false;
    // Binary mode keeps both bytes of CR LF, so ParseText alone decides what happens to line ends.
    std::ifstream file(NativePath(m_path), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return false;
    ParseText(text.str());
    return true;
}

void CIniFile::ParseText(const std::string& text)
{
    // Lines of any length; one carriage return before the line feed is dropped, as the text
    // mode of the run-time library drops it.
    std::string current;
    const std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // The last line needs no line feed: end becomes the text's size, and start then moves past
        // it, which ends the loop.
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Every bracket at either edge goes, so "[[Tip]]" names "Tip". "[]" gives first 1 and
            // last 0, which selects the empty name, the same one that keys before any section line
            // get. The section itself is made only when a key follows.
            const size_t first = line.find_first_not_of('[');
            const size_t last = line.find_last_not_of(']');
            if (first == std::string_view::npos || last == std::string_view::npos || last < first)
                current.clear();
            else
                current.assign(line.substr(first, last - first + 1));
            continue;
        }
        // Only the first "=" divides, and blanks are kept: "a = b=c" gives the key "a " and the
        // value " b=c".
        const size_t equals = line.find('=');
        // Files that the program writes never hold a key line without "="; such a line is
        // skipped.
        if (equals == std::string_view::npos)
            continue;
        // A carriage return inside a line is kept as the line holds it (it reads back the same).
        SetEntry(current, line.substr(0, equals), line.substr(equals + 1), true);
    }
}

std::string CIniFile::Format() const
{
    size_t size = 0;
    for (const Section& section : m_sections) {
        if (section.keys.empty())
            continue;
        // Six covers the two brackets and two CR LF pairs, three the "=" and one CR LF. Section
        // "A" with k=v takes 7 + 5 = 12 bytes.
        size += section.name.size() + 6;
        for (size_t i = 0; i < section.keys.size(); ++i)
            size += section.keys[i].size() + section.values[i].size() + 3;
    }
    std::string text;
    text.reserve(size);
    for (const Section& section : m_sections) {
        if (section.keys.empty())
            continue;
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (size_t i = 0; i < section.keys.size(); ++i) {
            text += section.keys[i];
            text += '=';
            text += section.values[i];
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

bool CIniFile::Save() const
{
    return nativefs::SaveFileContents(NativePath(m_path), Format());
}

void CIniFile::Clear()
{
    // Both go together, since the index holds positions in m_sections.
    m_sections.clear();
    m_sectionIndex.clear();
}

namespace
{

// Up to this many keys a section is searched key by key; beyond, through its index.
constexpr size_t kPlainKeySearch = 16;

} // namespace

int CIniFile::FindSectionIndex(std::string_view name) const
{
    const auto it = m_sectionIndex.find(name);
    return it == m_sectionIndex.end() ? -1 : it->second;
}

int CIniFile::FindKeyIndex(int section, std::string_view name) const
{
    // The -1 of FindSectionIndex is accepted here, so callers pass it straight on and test only
    // the key's result.
    if (section < 0 || static_cast<size_t>(section) >= m_sections.size())
        return -1;
    const Section& s = m_sections[static_cast<size_t>(section)];
    // An empty index means that the section is still small enough to search in order, not that it
    // has no keys.
    if (s.keyIndex.empty()) {
        for (size_t i = 0; i < s.keys.size(); ++i)
            if (s.keys[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    const auto it = s.keyIndex.find(name);
    return it == s.keyIndex.end() ? -1 : it->second;
}

int CIniFile::FindSection(const std::string& name) const
{
    return FindSectionIndex(name);
}

int CIniFile::FindKey(int section, const std::string& name) const
{
    return FindKeyIndex(section, name);
}

std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    const int s = FindSectionIndex(section);
    const int k = FindKeyIndex(s, key);
    if (k < 0)
        return defaultValue;
    return m_sections[static_cast<size_t>(s)].values[static_cast<size_t>(k)];
}

std::vector<std::string> CIniFile::GetSectionNames() const
{
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const Section& section : m_sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::pair<std::string, std::string>>
CIniFile::GetEntries(const std::string& section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const int s = FindSectionIndex(section);
    if (s < 0)
        return entries;
    const Section& found = m_sections[static_cast<size_t>(s)];
    entries.reserve(found.keys.size());
    for (size_t k = 0; k < found.keys.size(); ++k)
        entries.emplace_back(found.keys[k], found.values[k]);
    return entries;
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const int s = FindSectionIndex(section);
    const int k = FindKeyIndex(s, key);
    // The default stands for a missing key only; a value without digits, such as "abc", gives 0.
    if (k < 0)
        return defaultValue;
    const std::string& value = m_sections[static_cast<size_t>(s)].values[static_cast<size_t>(k)];
    // atol of a 32-bit run-time library: blanks, a sign, digits; overflow saturates.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        // Holding the number at 2147483648 keeps the next multiplication in range and still lets
        // "-2147483648" come out exact; without the minus sign it is cut to INT_MAX below.
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        number = -number;
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

namespace
{

bool HoldsLineEnd(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

bool CIniFile::SetString(const std::string& section, const std::string& key,
                         const std::string& value, bool create)
{
    // A line end would split the entry into other lines on the next load.
    if (HoldsLineEnd(section) || HoldsLineEnd(key) || HoldsLineEnd(value))
        return false;
    return SetEntry(section, key, value, create);
}

bool CIniFile::SetEntry(std::string_view section, std::string_view key, std::string_view value,
                        bool create)
{
    int s = FindSectionIndex(section);
    if (s < 0) {
        if (!create)
            return false;
        s = static_cast<int>(m_sections.size());
        m_sections.push_back(Section{std::string(section), {}, {}, {}});
        m_sectionIndex.emplace(std::string(section), s);
    }
    // Taken only after the push_back above, which may move the sections and would leave an earlier
    // reference dangling.
    Section& target = m_sections[static_cast<size_t>(s)];
    const int k = FindKeyIndex(s, key);
    if (k < 0) {
        if (!create)
            return false;
        // Keys and values must grow together, because a key's position is also its value's.
        target.keys.emplace_back(key);
        target.values.emplace_back(value);
        if (!target.keyIndex.empty()) {
            target.keyIndex.emplace(target.keys.back(), static_cast<int>(target.keys.size()) - 1);
        } else if (target.keys.size() > kPlainKeySearch) {
            // The 17th key leads here and all 17 are indexed at once; from then on each new key
            // adds its own position above. Without the earlier keys, lookups would miss them.
            target.keyIndex.reserve(target.keys.size() * 2);
            for (size_t i = 0; i < target.keys.size(); ++i)
                target.keyIndex.emplace(target.keys[i], static_cast<int>(i));
        }
        return true;
    }
    target.values[static_cast<size_t>(k)].assign(value);
    return true;
}

bool CIniFile::SetInt(const std::string& section, const std::string& key, int value, bool create)
{
    return SetString(section, key, std::to_string(value), create);
}
