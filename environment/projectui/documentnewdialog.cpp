// The New dialog of File New.
#include "documentnewdialog.h"

#include "browsebutton.h"
#include "controlid.h"
#include "documenttemplateitem.h"
#include "emptydocumenttemplateitem.h"
#include "loadresstring.h"
#include "newdialogids.h"
#include "options.h"
#include "pathhelpers.h"
#include "promptservice.h"
#include "winapp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace
{

// Asks for a template, a name and a folder, then makes the file and opens it. Typing in either
// field re-evaluates the OK button, and OnOk joins the folder, the name and the selected item's
// extension into one path. The item creates the file there and the application opens it; the
// dialog closes only when both succeed, so after a failure the user can correct the input. Format
// puts the path into the failure text.
std::string Format(unsigned id, const std::string& arg)
{
    std::string text = LoadResString(id);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

} // namespace

CDocumentNewDialog::CDocumentNewDialog(const std::string& location, QWidget* parent)
    : CTemplateDialog("New Document", parent)
{
    QGridLayout* fields = GetFieldLayout();
    m_name = new QLineEdit(this);
    SetControlId(m_name, IDC_NEW_NAME);
    m_location = new QLineEdit(QString::fromStdString(location), this);
    SetControlId(m_location, IDC_NEW_LOCATION);
    auto* nameLabel = new QLabel("File &name:", this);
    nameLabel->setBuddy(m_name);
    auto* locationLabel = new QLabel("&Location", this);
    locationLabel->setBuddy(m_location);
    // The button knows its target by control id, so this id must match the one set on m_location
    // above.
    auto* browse = new CBrowseButton(
        IDC_NEW_LOCATION, LoadResString(IDS_NEW_DOCUMENT_FOLDER_TITLE), 0,
        [this] { return m_location->text().toStdString(); }, this);
    browse->setText("&...");
    SetControlId(browse, IDC_NEW_BROWSE);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    fields->addWidget(locationLabel, 1, 0);
    fields->addWidget(m_location, 1, 1);
    fields->addWidget(browse, 1, 2);
    connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(m_location, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    AddTemplateItem(LoadResString(IDS_NEW_DOCUMENT_CATEGORY),
                    std::make_unique<CEmptyDocumentTemplateItem>());
}

std::string CDocumentNewDialog::DefaultLocation(const std::string& projectPath)
{
    // Two steps up: "/work/demo/prj/demo.x" gives "/work/demo/prj", then "/work/demo".
    if (!projectPath.empty())
        return GetPathDirectory(GetPathDirectory(projectPath));
    if (!theOptions.m_ProjectDir.empty())
        return theOptions.m_ProjectDir;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

void CDocumentNewDialog::UpdateOkButton()
{
    GetOkButton()->setEnabled(!m_name->text().isEmpty() && !m_location->text().isEmpty() &&
                              GetSelectedItem() != nullptr);
}

void CDocumentNewDialog::OnOk()
{
    auto* item = dynamic_cast<CDocumentTemplateItem*>(GetSelectedItem());
    // Nothing is selected, or an item of another kind: the dialog stays open without a message.
    if (!item)
        return;
    // The name "notes" with the extension ".txt" in the folder "/work" becomes "/work/notes.txt".
    const std::string path = JoinPath(m_location->text().toStdString(),
                                      m_name->text().toStdString() + item->GetDefaultExtension());
    // Tested before Create, so that an existing file gets its own message and is not handed to the
    // template.
    if (PathExists(path)) {
        AfxMessageBox(this, LoadResString(IDS_NEW_DOCUMENT_EXISTS), "Ostrakine",
                      MB_OK | MB_ICONERROR);
        return;
    }
    if (item->Create(path)) {
        CWinApp* app = AfxGetApp();
        if (app && app->OpenDocumentFile(path)) {
            accept();
            return;
        }
    }
    AfxMessageBox(this, Format(IDS_CANNOT_CREATE_FILE, path), "Ostrakine", MB_OK | MB_ICONERROR);
}
