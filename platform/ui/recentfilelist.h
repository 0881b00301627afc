// CRecentFileList: a most-recently-used list of files (documents or projects), stored in a
// profile section of the application and shown in a menu.
//
// Contract:
// - Add puts a path at the front (normalised absolute path); an entry of the same file (exact,
//   case-sensitive comparison) moves there instead of appearing twice; the list keeps at most
//   GetSize entries. Remove(i) drops entry i and closes the gap.
// - ReadList/WriteList use the section and the entry format ("File%d", numbered from 1) of the
//   application's profile; WriteList removes entries that are no longer in the list. ReadList
//   skips doubles and removes values longer than any path from the profile.
// - GetDisplayName: the file name when the file lies in the given current folder, else the
//   path shortened in the middle ("/.../dir/file.c") to the maximum display length, at least
//   the file name.
// - UpdateMenu fills a menu from the placeholder item of the first id: "&1 name" ... with the
//   ids start, start + 1, ...; an empty list shows the placeholder disabled with emptyText.
#pragma once

#include <string>
#include <vector>

using UINT = unsigned int;

class CWinApp;
class CActionCmdUI;

class CRecentFileList
{
  public:
    CRecentFileList(UINT start, std::string section, std::string entryFormat, int size,
                    int maxDisplayLength = 30);

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    // Entry i, empty when there is none.
    const std::string& operator[](int index) const;
    UINT GetStartId() const { return m_nStart; }

    void Add(const std::string& path);
    void Remove(int index);

    void ReadList(const CWinApp& app);
    bool WriteList(CWinApp& app) const;

    std::string GetDisplayName(int index, const std::string& currentFolder,
                               bool atLeastName = true) const;

    void UpdateMenu(CActionCmdUI& ui, const std::string& emptyText) const;

  private:
    std::string EntryName(int number) const;

    UINT m_nStart;
    std::string m_section;
    std::string m_entryFormat;
    int m_maxDisplayLength;
    std::vector<std::string> m_entries; // size fixed; empty strings are free slots at the end
};

// path shortened in the middle to at most maxLength characters ("/.../dir/file.c"); with
// atLeastName never shorter than the file name.
std::string AbbreviateFileName(const std::string& path, int maxLength, bool atLeastName);
