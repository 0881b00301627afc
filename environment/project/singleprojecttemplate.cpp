// The single-project template.
#include "singleprojecttemplate.h"

#include "project.h"
#include "projecthost.h"

#include <cassert>

namespace
{

// Implements a template that holds at most one project, in m_pOnlyProject. OpenProjectFile
// replaces it in a fixed order: save question, close, detach, delete, then create and fill the new
// one. AddProject and RemoveProject keep the slot and the project's back pointer in step, and the
// template deletes whatever is still in the slot when it goes.
constexpr unsigned IDS_UNTITLED = 61443;
constexpr unsigned IDP_FAILED_TO_CREATE_DOC = 61700;

// Ends the wait cursor however the opening leaves.
class CWaitCursor
{
  public:
    CWaitCursor() { ProjectHost().BeginWaitCursor(); }
    // The host is looked up again here, so the two calls pair up only if the same host stays
    // installed during the opening.
    ~CWaitCursor() { ProjectHost().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

CSingleProjectTemplate::CSingleProjectTemplate(UINT idResource, ProjectFactory factory,
                                               int iconIndex)
    : CProjectTemplate(idResource, factory, iconIndex)
{
}

CSingleProjectTemplate::~CSingleProjectTemplate()
{
    // The application closes its project before the templates go; one left open goes with them.
    if (CProject* project = m_pOnlyProject) {
        RemoveProject(project);
        delete project;
    }
}

std::vector<CProject*> CSingleProjectTemplate::GetProjects() const
{
    if (m_pOnlyProject)
        return {m_pOnlyProject};
    return {};
}

void CSingleProjectTemplate::AddProject(CProject* project)
{
    // OpenProjectFile meets this by emptying the slot before it calls CreateNewProject.
    assert(m_pOnlyProject == nullptr && "a single-project template holds one project");
    CProjectTemplate::AddProject(project);
    m_pOnlyProject = project;
}

void CSingleProjectTemplate::RemoveProject(CProject* project)
{
    CProjectTemplate::RemoveProject(project);
    // Removing some other project must not empty the slot.
    if (m_pOnlyProject == project)
        m_pOnlyProject = nullptr;
}

CProject* CSingleProjectTemplate::OpenProjectFile(const std::string& path)
{
    if (CProject* open = m_pOnlyProject) {
        // Asked before anything is torn down, since the steps below cannot be undone.
        if (!open->SaveModified())
            return nullptr;
        open->OnCloseProject();
        // Clears m_pOnlyProject, which AddProject requires to be null when the new project
        // arrives.
        RemoveProject(open);
        delete open;
    }
    // The old project is gone by now, so a failure from here on leaves the template with none.
    CProject* project = CreateNewProject();
    if (!project) {
        ProjectHost().MessageBox(ProjectHost().LoadString(IDP_FAILED_TO_CREATE_DOC), PROJECT_MB_OK,
                                 IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    bool opened = false;
    if (!path.empty()) {
        // Lives only in this block, so the wait cursor ends before a failed project is cleaned up.
        CWaitCursor wait;
        // Set first and then read back, so that OnOpenProject gets the path in the form the
        // project holds.
        project->SetPathName(path);
        opened = project->OnOpenProject(project->GetPathName());
    } else {
        SetDefaultTitle(project);
        opened = project->OnNewProject();
    }
    if (opened)
        return project;
    // CreateNewProject has already attached the project, so a failed one must also leave the slot
    // before it is deleted.
    project->OnCloseProject();
    RemoveProject(project);
    delete project;
    return nullptr;
}

void CSingleProjectTemplate::SetDefaultTitle(CProject* project)
{
    std::string title;
    // The template's document name serves as title, with the "Untitled" resource as the fallback.
    if (!GetProjectString(title, docName) || title.empty())
        title = ProjectHost().LoadString(IDS_UNTITLED);
    project->SetTitle(title);
}
