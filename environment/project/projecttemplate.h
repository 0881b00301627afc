// A project template: makes projects of one class, holds the open ones and describes the project
// type (its names and file extension) through one resource string.
#pragma once

#include "cmdtarget.h"

#include <string>
#include <vector>

class CProject;
class CProjectManager;

class CProjectTemplate : public CCmdTarget
{
  public:
    // Makes a new object of the template's project class; nullptr when it cannot.
    using ProjectFactory = CProject* (*)();

    // Sub-strings of the project string, separated by line feeds.
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };
    // How well a template fits a path, on the class library's scale.
    enum Confidence {
        noAttempt = 0,
        maybeAttemptForeign = 1,
        maybeAttemptNative = 2,
        yesAttemptForeign = 3,
        yesAttemptNative = 4,
        yesAlreadyOpen = 5,
    };

    ~CProjectTemplate() override;
    CProjectTemplate(const CProjectTemplate&) = delete;
    CProjectTemplate& operator=(const CProjectTemplate&) = delete;

    // Loads the project string from the resource id while it is still empty.
    virtual void LoadTemplate();
    // The open projects, in order.
    virtual std::vector<CProject*> GetProjects() const = 0;
    virtual void AddProject(CProject* project);
    virtual void RemoveProject(CProject* project);
    // 5 with open set when the path is open already; 4 when it has the filter extension
    // (compared without regard to case); else 3.
    virtual Confidence RateProjectFile(const std::string& path, CProject*& open);
    // A new project of the template's class, added to the template; nullptr when none can be
    // made.
    virtual CProject* CreateNewProject();
    // The save question of each open project; false at the first refusal.
    virtual bool SaveAllModified();
    // Closes, detaches and deletes every open project.
    virtual void CloseAllProjects(bool endSession);
    // Opens the project file path, or makes a new project when path is empty. nullptr when
    // nothing was opened (a refused save question leaves the open project as it was).
    virtual CProject* OpenProjectFile(const std::string& path) = 0;
    virtual void SetDefaultTitle(CProject* project) = 0;
    // The sub-string at index; false when there is none (an empty one counts as none).
    virtual bool GetProjectString(std::string& text, DocStringIndex index) const;

    UINT GetResourceId() const { return m_nIDResource; }
    int GetIconIndex() const { return m_nIconIndex; }
    CProjectManager* GetManager() const { return m_pManager; }

    // The manager deletes a template with this flag when it goes.
    bool m_bAutoDelete = true;

  protected:
    CProjectTemplate(UINT idResource, ProjectFactory factory, int iconIndex);

  private:
    friend class CProjectManager;

    UINT m_nIDResource;
    ProjectFactory m_factory;
    int m_nIconIndex;
    std::string m_strProjectString;
    CProjectManager* m_pManager = nullptr;
};
