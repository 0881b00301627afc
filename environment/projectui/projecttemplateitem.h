// A gallery item of the New Project dialog: it makes a whole project.
#pragma once

#include "templateitem.h"

class COstrakineProject;

class CProjectTemplateItem : public CTemplateItem
{
  public:
    // Makes the project in folder location under name; the project's path name then names its
    // project file. True on success; a failure leaves nothing behind.
    virtual bool Create(COstrakineProject& project, const std::string& location,
                        const std::string& name) = 0;
};
