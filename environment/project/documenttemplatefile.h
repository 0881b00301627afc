// A document template (".ost"): its four header lines, read and checked, and the new files made
// from its body with the file's title filled in.
#pragma once

#include <cstddef>
#include <string>

class CDocumentTemplateFile
{
  public:
    // Reads and checks the header: "%TEMPLATE: Document" exactly, then "%TITLE: ",
    // "%DESCRIPTION: " and "%EXTENSION: " (prefixes without regard to case, values as they
    // stand). False when the file cannot be read or a line is missing or breaks its rule.
    // Only regular files are read, and of them no more than kMaxHeaderBytes: the four lines
    // must end within it.
    bool Read(const std::string& path);
    static constexpr size_t kMaxHeaderBytes = 65536;

    const std::string& GetPath() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDescription() const { return m_description; }
    // With its dot: ".c".
    const std::string& GetExtension() const { return m_extension; }

    // Writes the body (from the sixth line on) into a new file at target: every "%title%"
    // becomes target's title and then every "%TITLE%" the title in capitals; each line ends in
    // one line feed. The file is created exclusively: an existing file or a link there is left
    // alone and gives false. A file left half written by a failure is removed again.
    bool Create(const std::string& target) const;

    // One body line with the placeholders filled in.
    static std::string Expand(const std::string& line, const std::string& title);

  private:
    std::string m_path;
    std::string m_title;
    std::string m_description;
    std::string m_extension;
};

// Creates path exclusively (never through a link, never over an existing file) as an empty file
// that only its owner's umask restricts; false when that fails. Closes it again.
bool CreateNewEmptyFile(const std::string& path);
