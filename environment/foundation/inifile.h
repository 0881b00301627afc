// A small text file of [section] lines and key=value lines, read into memory, changed by
// section and key, and written back whole (CR LF line ends on disk).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniFile
{
  public:
    explicit CIniFile(const std::string& path);
    virtual ~CIniFile();

    // Adds the file's content to what is there; false, with the content unchanged, when the
    // file does not exist or cannot be read.
    bool Load();
    // Adds the content of text in the file format (CR LF or LF line ends) to what is there.
    void ParseText(const std::string& text);
    // Writes every section that holds a key, through a temporary file renamed over the old one
    // where the folder allows it, else over the old file in place (owner and mode kept). False
    // when the file could not be written whole.
    bool Save() const;
    void Clear();

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;
    // The value converted as atol converts (leading blanks, a sign, digits; 0 when there are
    // none), saturated to 32 bits.
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    // Without create, a missing section or key makes the call return false and change nothing.
    // A section, key or value that holds a carriage return or line feed is refused (false).
    bool SetString(const std::string& section, const std::string& key, const std::string& value,
                   bool create);
    bool SetInt(const std::string& section, const std::string& key, int value, bool create);

    // The names of the sections in the file's order, and one section's keys with their values
    // (none for a section that is not there).
    std::vector<std::string> GetSectionNames() const;
    std::vector<std::pair<std::string, std::string>> GetEntries(const std::string& section) const;

    const std::string& GetPath() const { return m_path; }
    // The file's content as Save writes it.
    std::string Format() const;

  protected:
    int FindSection(const std::string& name) const;
    int FindKey(int section, const std::string& name) const;

  private:
    bool SetEntry(std::string_view section, std::string_view key, std::string_view value,
                  bool create);
    int FindSectionIndex(std::string_view name) const;
    int FindKeyIndex(int section, std::string_view name) const;

    // Lookups by a string_view need no string made for them.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>()(name);
        }
    };
    using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

    struct Section {
        std::string name;
        std::vector<std::string> keys;
        std::vector<std::string> values;
        // Built once the section holds more keys than a plain search takes in its stride.
        NameIndex keyIndex;
    };

    std::string m_path;
    std::vector<Section> m_sections;
    NameIndex m_sectionIndex; // the first section of each name
};
