// What the Ostrakine project needs of the windows around it: the navigator bar and its Project
// tab, the document frames of the session, the source documents, the application's state and
// the New Project wizard. The shell implements it and installs it once its main window exists;
// without one (tests, start-up) a project has no windows and no session frames.
#pragma once

#include <string>
#include <vector>

class CIniFile;
class COstrakineProject;
class CProjectViewBase;
class CSessionFrame;

class CProjectWorkspace
{
  public:
    virtual ~CProjectWorkspace() = default;

    // Whether the navigator bar's tab window exists; its active tab (0 "Explorer", 1
    // "Project").
    virtual bool HasNavigatorTabs() const = 0;
    virtual int GetActiveNavigatorTab() const = 0;
    virtual void SetActiveNavigatorTab(int tab) = 0;

    // Makes the project tree in the navigator bar as the tab "Project" and activates the tab
    // activeTab (0 when it names none); nullptr when the tree cannot be made. The project adds
    // the view to itself.
    virtual CProjectViewBase* CreateProjectView(COstrakineProject& project, int activeTab) = 0;
    // Removes the tree's tab and deletes the tree (the project has detached it already).
    virtual void DestroyProjectView(CProjectViewBase* view) = 0;

    // The document frames of the main window, from the bottom of the z-order to the top.
    virtual std::vector<CSessionFrame*> GetSessionFrames() = 0;
    // Makes a new document frame that restores itself from section; deletes it again when that
    // fails. Stopped: the user stopped its document's load (the frame stays in the session).
    enum class FrameRestore { Restored, Failed, Stopped };
    virtual FrameRestore RestoreSessionFrame(CIniFile& ini, const std::string& section) = 0;
    // Around the frames of one session: the frames restored in between are activated as one
    // when it ends, the last one restored becoming the active window.
    virtual void BeginSessionRestore() {}
    virtual void EndSessionRestore() {}

    // The save question for every modified source document; false when one was refused.
    virtual bool SaveAllModifiedDocuments() = 0;
    // Closes every source document window (after the save questions were answered).
    virtual void CloseAllDocuments() = 0;

    // Whether the main window still exists (the project's tab can be removed).
    virtual bool IsMainWindowAlive() const = 0;
    // Whether the application is closing (the project's path is then kept as the last one).
    virtual bool IsAppClosing() const = 0;

    // Runs the New Project dialog for project: on OK it has set the project's path name and
    // written its project file (COstrakineProject::CreateProjectFile). False on Cancel.
    virtual bool RunNewProjectDialog(COstrakineProject& project) = 0;
    virtual void AddToRecentProjects(const std::string& path) = 0;
};

// The workspace in use, or nullptr.
CProjectWorkspace* GetProjectWorkspace();
// Installs workspace (not owned; nullptr removes it). Gives the previous one.
CProjectWorkspace* SetProjectWorkspace(CProjectWorkspace* workspace);
