// The environment's project: a tree of folder and file items kept in a project file (".osp"),
// with a session file (".oss") beside it that remembers the open document windows, and the
// project tree that it shows in the navigator bar.
#pragma once

#include "project.h"
#include "projectitem.h"
#include "projectitemmap.h"

#include <string>
#include <utility>
#include <vector>

class CIniFile;
class CProjectViewBase;

class COstrakineProject : public CProject
{
  public:
    COstrakineProject();
    ~COstrakineProject() override;

    // The factory of the project template.
    static CProject* CreateObject();

    // Also tells the tree (hint PROJECT_HINT_MODIFIED) so that its root label follows.
    void SetModifiedFlag(bool modified = true) override;
    void DeleteContents() override;
    // A project that was opened or created writes its session file, closes the source
    // documents and records "LastProject"; one whose opening failed does none of that.
    void OnCloseProject() override;
    bool OnNewProject() override;
    bool OnOpenProject(const std::string& path) override;
    // Writes the items to path; a failed write is shown with the path and gives false (the
    // project then stays modified).
    bool OnSaveProject(const std::string& path) override;
    // The project's question, then the question for each modified source document.
    bool SaveModified() override;

    // write: the item list into ini, true. Otherwise the item list from ini; false when the
    // file is not a project file of version 1.
    bool SerializeProject(CIniFile& ini, bool write);
    // write: the session frame and every document frame's sections, true. Otherwise restores
    // the frames and the active tab; false when the file is not a session file of version 1.
    bool SerializeSession(CIniFile& ini, bool write);
    // The wizard's project file: items become the item list and are written to path; the
    // project is marked as not modified. False when the file could not be written.
    bool CreateProjectFile(const std::string& path, std::vector<CProjectItem> items);
    // OnSaveProject with the project's own path name, without a dialog; true without a path
    // name (nothing to write).
    bool SaveProject();
    // The Project tab; false when the tree cannot be made (or there is no workspace).
    bool CreateProjectView();
    void RemoveProjectView();

    // The items while they pass between a file, the wizard and the item map.
    std::vector<CProjectItem>& GetItemList() { return m_items; }
    // The project's items by internal path; the tree shows and edits them.
    CProjectItemMap& GetItemMap() { return m_itemMap; }
    const CProjectItemMap& GetItemMap() const { return m_itemMap; }
    CProjectViewBase* GetProjectView() const { return m_pProjectView; }
    int GetActiveTab() const { return m_nActiveTab; }
    // Whether the project was opened or created (and not closed since).
    bool IsOpened() const { return m_bOpened; }

    // The session file: the project file's path with ".oss" in place of its extension.
    std::string GetSessionPathName() const;
    // The native full path of a file item's file; relative ones lie below the project file's
    // folder. Empty for an empty file string.
    std::string GetItemFilePath(const CProjectItem& item) const;

  private:
    // The item list moved into the item map (the later of two items with one path wins); the
    // project is not modified afterwards.
    void SetItems();
    // Opening's last steps: the tree, the root item, the items, the Project tab.
    void ShowProject();

    // The session's sections of a frame whose document load the user stopped, each named by what
    // follows "FrameN" (the frame's own section has the empty suffix), with their keys and values:
    // written back with the session, so that the window is not lost.
    using SessionSection = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
    using KeptFrame = std::vector<SessionSection>;
    static KeptFrame KeepSessionFrame(const CIniFile& ini, const std::string& section);

    std::vector<CProjectItem> m_items;
    std::vector<KeptFrame> m_keptFrames;
    CProjectItemMap m_itemMap;
    CProjectViewBase* m_pProjectView = nullptr;
    int m_nActiveTab = 0;
    bool m_bOpened = false;
};
