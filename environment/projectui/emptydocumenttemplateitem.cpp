// The built-in "Empty Document" of the New dialog.
#include "emptydocumenttemplateitem.h"

#include "documenttemplatefile.h"
#include "loadresstring.h"

#include <QApplication>
#include <QStyle>

bool CEmptyDocumentTemplateItem::Init(const std::string&, std::vector<QIcon>& icons)
{
    m_icon = static_cast<int>(icons.size());
    icons.push_back(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    return true;
}

std::string CEmptyDocumentTemplateItem::GetName() const
{
    return LoadResString(202);
}

std::string CEmptyDocumentTemplateItem::GetDescription() const
{
    return LoadResString(203);
}

bool CEmptyDocumentTemplateItem::Create(const std::string& path)
{
    return CreateNewEmptyFile(path);
}
