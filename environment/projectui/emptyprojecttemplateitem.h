// The built-in "Basic Project": a ColdFire application in C and a DSP program, ready to build.
#pragma once

#include "projecttemplateitem.h"

class CEmptyProjectTemplateItem : public CProjectTemplateItem
{
  public:
    bool Init(const std::string& path, std::vector<QIcon>& icons) override;
    std::string GetName() const override;
    std::string GetDescription() const override;
    int GetIconIndex() const override { return m_icon; }
    bool Create(COstrakineProject& project, const std::string& location,
                const std::string& name) override;

  private:
    int m_icon = -1;
};
