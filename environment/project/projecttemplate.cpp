// The project template base: the project string, rating a path, making and closing projects.
#include "projecttemplate.h"

#include "nocase.h"
#include "project.h"
#include "projecthost.h"

#include <cctype>

// Holds what the project templates share: one resource string cut into fields, the rating of a
// path, and the making and closing of projects. It keeps no list itself; a derived class supplies
// GetProjects and extends AddProject and RemoveProject, which here maintain just the project's
// back pointer. The manager calls LoadTemplate when it adds a template, and the string must be
// loaded before filters or native ratings can work.
CProjectTemplate::CProjectTemplate(UINT idResource, ProjectFactory factory, int iconIndex)
    : m_nIDResource(idResource), m_factory(factory), m_nIconIndex(iconIndex)
{
}

CProjectTemplate::~CProjectTemplate() = default;

void CProjectTemplate::LoadTemplate()
{
    if (m_strProjectString.empty() && m_nIDResource != 0)
        m_strProjectString = ProjectHost().LoadString(m_nIDResource);
}

void CProjectTemplate::AddProject(CProject* project)
{
    project->m_pTemplate = this;
}

void CProjectTemplate::RemoveProject(CProject* project)
{
    // A project attached to another template keeps its link.
    if (project->m_pTemplate == this)
        project->m_pTemplate = nullptr;
}

CProjectTemplate::Confidence CProjectTemplate::RateProjectFile(const std::string& path,
                                                               CProject*& open)
{
    open = nullptr;
    const std::string full = MakeFullProjectPath(path);
    // A project without a path yet is skipped.
    for (CProject* project : GetProjects()) {
        // File identity: normalised absolute paths compared exactly.
        if (!project->GetPathName().empty() && project->GetPathName() == full) {
            open = project;
            return yesAlreadyOpen;
        }
    }
    std::string extension;
    if (GetProjectString(extension, filterExt) && !extension.empty()) {
        // The piece compared includes the dot, so "a.b.osp" is tested as ".osp" and the filter
        // extension must carry its dot too.
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos && EqualNoCase(path.substr(dot), extension))
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

CProject* CProjectTemplate::CreateNewProject()
{
    if (!m_factory)
        return nullptr;
    CProject* project = m_factory();
    // The virtual call also enters the project in the derived class's own record, so the caller
    // must not add it again.
    if (project)
        AddProject(project);
    return project;
}

bool CProjectTemplate::SaveAllModified()
{
    for (CProject* project : GetProjects())
        if (!project->SaveModified())
            return false;
    return true;
}

void CProjectTemplate::CloseAllProjects(bool)
{
    // GetProjects returns a vector by value, so RemoveProject can change the template's record
    // without disturbing this loop.
    for (CProject* project : GetProjects()) {
        // The project closes while still attached to its template, and is detached while the
        // object still exists.
        project->OnCloseProject();
        RemoveProject(project);
        delete project;
    }
}

bool CProjectTemplate::GetProjectString(std::string& text, DocStringIndex index) const
{
    text.clear();
    size_t start = 0;
    // Each pass steps over one line feed. In "A\nB\n\nC" index 1 gives "B", index 2 is empty and
    // gives false, index 3 gives "C", and index 4 fails for want of a fourth line feed.
    for (int i = 0; i < index; ++i) {
        const size_t next = m_strProjectString.find('\n', start);
        if (next == std::string::npos)
            return false;
        start = next + 1;
    }
    const size_t end = m_strProjectString.find('\n', start);
    text = m_strProjectString.substr(start,
                                     end == std::string::npos ? std::string::npos : end - start);
    return !text.empty();
}
