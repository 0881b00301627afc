// A gallery item that makes a new document file.
#pragma once

#include "templateitem.h"

class CDocumentTemplateItem : public CTemplateItem
{
  public:
    // Appended, with its dot, to the name the user typed.
    virtual std::string GetDefaultExtension() const { return ".txt"; }
    // Makes the new file at path; true on success.
    virtual bool Create(const std::string& path) = 0;
};
