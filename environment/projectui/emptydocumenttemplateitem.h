// The built-in "Empty Document" of the New dialog.
#pragma once

#include "documenttemplateitem.h"

class CEmptyDocumentTemplateItem : public CDocumentTemplateItem
{
  public:
    bool Init(const std::string& path, std::vector<QIcon>& icons) override;
    std::string GetName() const override;
    std::string GetDescription() const override;
    int GetIconIndex() const override { return m_icon; }
    // A new, empty file; an existing file or a link there is left alone (false).
    bool Create(const std::string& path) override;

  private:
    int m_icon = -1;
};
