// What a project asks of its views: the project tree derives from this. The project keeps a list
// of its views but does not own them.
#pragma once

class CProject;

class CProjectViewBase
{
  public:
    CProjectViewBase() = default;
    virtual ~CProjectViewBase() = default;
    CProjectViewBase(const CProjectViewBase&) = delete;
    CProjectViewBase& operator=(const CProjectViewBase&) = delete;

    // The project whose view this is: set by CProject::AddView, cleared by RemoveView.
    CProject* GetProject() const { return m_pProject; }

    // Something of the project changed; sender is the view that changed it (it is not told).
    // PROJECT_HINT_MODIFIED: the modified flag changed (the project's IsModified tells how).
    virtual void OnUpdate(CProjectViewBase* sender, int hint) { (void)sender, (void)hint; }
    // The project is closing; the view is detached from it right afterwards.
    virtual void OnProjectClosing() {}
    // The project's items were replaced (opened, created): show them anew.
    virtual void RebuildTree() {}

  private:
    friend class CProject;
    CProject* m_pProject = nullptr;
};
