// The built-in "Basic Project".
#include "emptyprojecttemplateitem.h"

#include "loadresstring.h"
#include "newdialogids.h"
#include "newprojectwriter.h"

#include <QApplication>
#include <QStyle>

// Offers a project template that needs no template file: its texts come from the string resources,
// and CNewProjectWriter makes the project. Init must run before GetIconIndex gives a usable index.
bool CEmptyProjectTemplateItem::Init(const std::string&, std::vector<QIcon>& icons)
{
    m_icon = static_cast<int>(icons.size());
    icons.push_back(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    return true;
}

std::string CEmptyProjectTemplateItem::GetName() const
{
    return LoadResString(IDS_BASIC_PROJECT_NAME);
}

std::string CEmptyProjectTemplateItem::GetDescription() const
{
    return LoadResString(IDS_BASIC_PROJECT_DESCRIPTION);
}

bool CEmptyProjectTemplateItem::Create(COstrakineProject& project, const std::string& location,
                                       const std::string& name)
{
    // The writer's results other than Created count as failure; the reason is not passed on.
    return CNewProjectWriter::CreateProject(project, location, name) == CNewProjectWriter::Created;
}
