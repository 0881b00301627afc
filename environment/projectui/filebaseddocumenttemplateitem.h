// A New dialog item made from a template file (".ost") of the kit's "Templates/Documents".
#pragma once

#include "documenttemplatefile.h"
#include "documenttemplateitem.h"

class CFileBasedDocumentTemplateItem : public CDocumentTemplateItem
{
  public:
    bool Init(const std::string& path, std::vector<QIcon>& icons) override;
    std::string GetName() const override { return m_file.GetTitle(); }
    std::string GetDescription() const override { return m_file.GetDescription(); }
    int GetIconIndex() const override { return m_icon; }
    std::string GetDefaultExtension() const override { return m_file.GetExtension(); }
    // The template's body with the new file's title; a failure is shown here with the path.
    bool Create(const std::string& path) override;

  private:
    CDocumentTemplateFile m_file;
    int m_icon = -1;
};
