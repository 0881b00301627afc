// A project: a command target with a path, a title, a modified flag and the views that show it,
// held by a project template. Only subclasses are made.
#pragma once

#include "cmdtarget.h"

#include <string>
#include <vector>

class CProjectTemplate;
class CProjectViewBase;

class CProject : public CCmdTarget
{
  public:
    ~CProject() override;
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // "Close Project" and "Save Project" with their update handlers.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    const std::string& GetTitle() const { return m_strTitle; }
    // The full path of the project file; empty until set.
    const std::string& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return m_bModified; }
    CProjectTemplate* GetProjectTemplate() const { return m_pTemplate; }
    const std::vector<CProjectViewBase*>& GetViews() const { return m_views; }

    virtual void SetModifiedFlag(bool modified = true);
    // Stores path made full and absolute (native separators, "." and ".." resolved); its file
    // name becomes the title.
    virtual void SetPathName(const std::string& path);
    virtual void SetTitle(const std::string& title);
    virtual void DeleteContents() {}
    virtual void OnChangedViewList() {}
    // Tells each view that the project closes and detaches it; then DeleteContents.
    virtual void OnCloseProject();
    virtual bool OnNewProject();
    virtual bool OnOpenProject(const std::string& path);
    // Writes the project to path; true only when it was written.
    virtual bool OnSaveProject(const std::string& path);
    // The save question for a modified project: false when the user cancelled or the save
    // failed; the operation that asked then stops.
    virtual bool SaveModified();

    void AddView(CProjectViewBase* view);
    void RemoveView(CProjectViewBase* view);
    // Every view but sender gets OnUpdate(sender, hint).
    void UpdateAllViews(CProjectViewBase* sender, int hint);

    // Saves under the path name (asking for a name when the file is missing or read-only). True
    // without a path name: nothing to write.
    bool DoFileSave();
    // Saves under path, or, when it is empty, under a name the user chooses; with replace the
    // project takes the new name. False when cancelled or when the save failed; no file is
    // deleted on failure.
    bool DoSave(const std::string& path, bool replace);

  protected:
    CProject() = default;

    void OnProjectClose();
    void OnUpdateProjectClose(CCmdUI* ui);
    void OnProjectSave();
    void OnUpdateProjectSave(CCmdUI* ui);

  private:
    friend class CProjectTemplate;

    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    std::vector<CProjectViewBase*> m_views;
    CProjectTemplate* m_pTemplate = nullptr;
};

// path made absolute against the current folder, written with "/" and with "." and ".."
// resolved without asking the file system (a full path name).
std::string MakeFullProjectPath(const std::string& path);
