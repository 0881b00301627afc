// A small text file of [section] lines and key=value lines, read into memory, changed by
// section and key, and written back whole (CR LF line ends on disk).
#pragma once

#include <string>
#include <vector>

class CIniFile {
public:
    explicit CIniFile(const std::string& path);
    virtual ~CIniFile();

    // Adds the file's content to what is there; false, with the content unchanged, when the
    // file does not exist or cannot be read.
    bool Load();
    // Adds the content of text in the file format (CR LF or LF line ends) to what is there.
    void ParseText(const std::string& text);
    // Writes every section that holds a key, through a temporary file renamed over the old one.
    // False when the file could not be written; the old file is then as it was.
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

    const std::string& GetPath() const { return m_path; }
    // The file's content as Save writes it.
    std::string Format() const;

protected:
    int FindSection(const std::string& name) const;
    int FindKey(int section, const std::string& name) const;

private:
    bool SetEntry(const std::string& section, const std::string& key, const std::string& value,
                  bool create);

    struct Section {
        std::string name;
        std::vector<std::string> keys;
        std::vector<std::string> values;
    };

    std::string m_path;
    std::vector<Section> m_sections;
};
