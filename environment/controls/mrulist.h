// A history of texts, newest first, kept in a section of the application's profile as values
// named by a format with one "%d" (Find1, Find2, ...).
#pragma once

#include "boundedstringlist.h"

class CMRUList : public CBoundedStringList
{
  public:
    CMRUList(std::string section, std::string format, int maximum);

    // An empty text changes nothing; a text already in the list moves to the front.
    void AddToFront(const std::string& text) override;
    // Fills the slots from the profile; the entries up to the first empty one are valid. False
    // without an application object or when the registry cannot be read.
    bool ReadList();
    // Replaces the whole section by the valid entries, numbered from 1, in one locked update of
    // the registry. False without an application object or when the write failed.
    bool WriteList() const;

    const std::string& GetSection() const { return m_section; }
    std::string EntryName(int number) const;

  private:
    std::string m_section;
    std::string m_format;
};
