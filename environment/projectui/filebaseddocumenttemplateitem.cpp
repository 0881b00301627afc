// A New dialog item made from a template file.
#include "filebaseddocumenttemplateitem.h"

#include "loadresstring.h"
#include "newdialogids.h"
#include "promptservice.h"

#include <QApplication>
#include <QStyle>

// Backs a gallery item with a template file that Init reads once; Create later writes new
// documents from it.
bool CFileBasedDocumentTemplateItem::Init(const std::string& path, std::vector<QIcon>& icons)
{
    // Read comes first, so a failure leaves the icon list untouched.
    if (!m_file.Read(path))
        return false;
    m_icon = static_cast<int>(icons.size());
    icons.push_back(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    return true;
}

bool CFileBasedDocumentTemplateItem::Create(const std::string& path)
{
    if (m_file.Create(path))
        return true;
    std::string text = LoadResString(IDS_CANNOT_CREATE_FILE);
    // A text without "%s" is shown as it is, without the path.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    AfxMessageBox(nullptr, text, "Ostrakine", MB_OK | MB_ICONERROR);
    return false;
}
