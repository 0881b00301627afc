// One entry of a template gallery (the New dialog, the New Project dialog): its name, description
// and icon, and the thing that it creates.
#pragma once

#include <QIcon>

#include <string>
#include <vector>

class CTemplateItem
{
  public:
    virtual ~CTemplateItem() = default;

    // Prepares the item from its template file (empty for built-in items) and adds its icon to
    // icons; false when the item is not usable.
    virtual bool Init(const std::string& path, std::vector<QIcon>& icons) = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetDescription() const = 0;
    // Index of its icon in the gallery's icons, -1 when none.
    virtual int GetIconIndex() const = 0;
};
