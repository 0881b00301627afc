// The project template that holds at most one open project: opening or creating another closes
// the open one first (after its save question).
#pragma once

#include "projecttemplate.h"

class CSingleProjectTemplate : public CProjectTemplate
{
  public:
    CSingleProjectTemplate(UINT idResource, ProjectFactory factory, int iconIndex);
    ~CSingleProjectTemplate() override;

    std::vector<CProject*> GetProjects() const override;
    void AddProject(CProject* project) override;
    void RemoveProject(CProject* project) override;
    CProject* OpenProjectFile(const std::string& path) override;
    void SetDefaultTitle(CProject* project) override;

    // The open project, or nullptr.
    CProject* GetOpenProject() const { return m_pOnlyProject; }

  private:
    CProject* m_pOnlyProject = nullptr;
};
