// INI-style files.
#include "inifile.h"

#include "nativefs.h"
#include "pathhelpers.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

CIniFile::CIniFile(const std::string& path) : m_path(path) {}

CIniFile::~CIniFile() = default;

bool CIniFile::Load()
{
    if (!PathExists(m_path) || IsDirectoryPath(m_path))
        return false;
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
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const size_t first = line.find_first_not_of('[');
            const size_t last = line.find_last_not_of(']');
            current = first == std::string::npos || last == std::string::npos || last < first
                          ? std::string()
                          : line.substr(first, last - first + 1);
            continue;
        }
        const size_t equals = line.find('=');
        // Files that the program writes never hold a key line without "="; such a line is
        // skipped.
        if (equals == std::string::npos)
            continue;
        // A carriage return inside a line is kept as the line holds it (it reads back the same).
        SetEntry(current, line.substr(0, equals), line.substr(equals + 1), true);
    }
}

std::string CIniFile::Format() const
{
    std::string text;
    for (const Section& section : m_sections) {
        if (section.keys.empty())
            continue;
        text += '[' + section.name + "]\r\n";
        for (size_t i = 0; i < section.keys.size(); ++i)
            text += section.keys[i] + '=' + section.values[i] + "\r\n";
        text += "\r\n";
    }
    return text;
}

bool CIniFile::Save() const
{
    return nativefs::ReplaceFileContents(NativePath(m_path), Format());
}

void CIniFile::Clear()
{
    m_sections.clear();
}

int CIniFile::FindSection(const std::string& name) const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int CIniFile::FindKey(int section, const std::string& name) const
{
    if (section < 0 || static_cast<size_t>(section) >= m_sections.size())
        return -1;
    const Section& s = m_sections[static_cast<size_t>(section)];
    for (size_t i = 0; i < s.keys.size(); ++i)
        if (s.keys[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    const int s = FindSection(section);
    const int k = FindKey(s, key);
    if (k < 0)
        return defaultValue;
    return m_sections[static_cast<size_t>(s)].values[static_cast<size_t>(k)];
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const int s = FindSection(section);
    const int k = FindKey(s, key);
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

namespace {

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

bool CIniFile::SetEntry(const std::string& section, const std::string& key,
                        const std::string& value, bool create)
{
    int s = FindSection(section);
    if (s < 0) {
        if (!create)
            return false;
        m_sections.push_back(Section{section, {}, {}});
        s = static_cast<int>(m_sections.size()) - 1;
    }
    Section& target = m_sections[static_cast<size_t>(s)];
    const int k = FindKey(s, key);
    if (k < 0) {
        if (!create)
            return false;
        target.keys.push_back(key);
        target.values.push_back(value);
        return true;
    }
    target.values[static_cast<size_t>(k)] = value;
    return true;
}

bool CIniFile::SetInt(const std::string& section, const std::string& key, int value, bool create)
{
    return SetString(section, key, std::to_string(value), create);
}
