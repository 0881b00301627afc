// The built-in "Empty Document" of the New dialog.
#include "emptydocumenttemplateitem.h"

#include "documenttemplatefile.h"
#include "loadresstring.h"
#include "newdialogids.h"

#include <QApplication>
#include <QStyle>

// Offers a document template that needs no template file: it takes the style's file icon, reads
// its texts from the string resources and creates an empty file. The icon index is valid only
// after Init.
bool CEmptyDocumentTemplateItem::Init(const std::string&, std::vector<QIcon>& icons)
{
    // The list's size before the append is the new icon's index.
    m_icon = static_cast<int>(icons.size());
    icons.push_back(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    return true;
}

std::string CEmptyDocumentTemplateItem::GetName() const
{
    return LoadResString(IDS_EMPTY_DOCUMENT_NAME);
}

std::string CEmptyDocumentTemplateItem::GetDescription() const
{
    return LoadResString(IDS_EMPTY_DOCUMENT_DESCRIPTION);
}

bool CEmptyDocumentTemplateItem::Create(const std::string& path)
{
    return CreateNewEmptyFile(path);
}
