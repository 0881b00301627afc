// The New Project dialog.
#include "projectnewdialog.h"

#include "browsebutton.h"
#include "controlid.h"
#include "emptyprojecttemplateitem.h"
#include "loadresstring.h"
#include "newdialogids.h"
#include "newprojectwriter.h"
#include "options.h"
#include "ostrakineproject.h"
#include "pathhelpers.h"
#include "promptservice.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

// Collects a project name and a location and has the selected template make the project in
// m_project. The dialog keeps a base folder, and the location shown is that base joined with the
// name, rewritten on a change of the name or of the browsed folder. Typing into the location
// replaces the base instead. OnOk checks the name and that the location is still free, then calls
// the template and closes only on success.
CProjectNewDialog::CProjectNewDialog(COstrakineProject& project, QWidget* parent)
    : CTemplateDialog("New Project", parent), m_project(project)
{
    m_base = theOptions.m_ProjectDir;
    if (m_base.empty())
        m_base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    QGridLayout* fields = GetFieldLayout();
    m_name = new QLineEdit(this);
    SetControlId(m_name, IDC_NEW_NAME);
    m_location = new QLineEdit(QString::fromStdString(m_base), this);
    SetControlId(m_location, IDC_NEW_LOCATION);
    m_chosen = new QLineEdit(this);
    SetControlId(m_chosen, IDC_NEW_CHOSEN_FOLDER);
    m_chosen->hide();
    auto* nameLabel = new QLabel("Project &name:", this);
    nameLabel->setBuddy(m_name);
    auto* locationLabel = new QLabel("&Location:", this);
    locationLabel->setBuddy(m_location);
    // The folder goes into the hidden edit rather than into the location, so that its textChanged
    // can set the base and append the name: base "/src" and name "demo" show "/src/demo".
    auto* browse = new CBrowseButton(
        IDC_NEW_CHOSEN_FOLDER, LoadResString(IDS_NEW_PROJECT_FOLDER_TITLE), 0,
        [this] { return m_location->text().toStdString(); }, this);
    browse->setText("&...");
    SetControlId(browse, IDC_NEW_BROWSE);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    fields->addWidget(locationLabel, 1, 0);
    fields->addWidget(m_location, 1, 1);
    fields->addWidget(browse, 1, 2);
    // OnNameChanged changes the location, whose own handler updates the button again with the
    // final text.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        UpdateOkButton();
        OnNameChanged();
    });
    connect(m_location, &QLineEdit::textChanged, this, [this] {
        UpdateOkButton();
        // Typed by the user: the folder in which a later name's folder is made.
        if (!m_writing)
            m_base = m_location->text().toStdString();
    });
    connect(m_chosen, &QLineEdit::textChanged, this, [this] {
        m_base = m_chosen->text().toStdString();
        OnNameChanged();
    });
    AddTemplateItem(LoadResString(IDS_NEW_PROJECT_CATEGORY),
                    std::make_unique<CEmptyProjectTemplateItem>());
}

void CProjectNewDialog::OnNameChanged()
{
    // The flag tells the location's handler that this text is not typed. Without it, typing "de"
    // over the base "/work" would make "/work/d" the base and then show "/work/d/de".
    m_writing = true;
    m_location->setText(QString::fromStdString(JoinPath(m_base, m_name->text().toStdString())));
    m_writing = false;
}

void CProjectNewDialog::UpdateOkButton()
{
    GetOkButton()->setEnabled(!m_name->text().isEmpty() && !m_location->text().isEmpty() &&
                              GetSelectedItem() != nullptr);
}

void CProjectNewDialog::OnOk()
{
    const std::string name = m_name->text().toStdString();
    const std::string location = m_location->text().toStdString();
    theOptions.m_ProjectDir = GetPathDirectory(location);
    auto* item = dynamic_cast<CProjectTemplateItem*>(GetSelectedItem());
    if (!item)
        return;
    // The name becomes part of a path, so it is checked before the disk is touched.
    if (!CNewProjectWriter::IsValidProjectName(name)) {
        AfxMessageBox(this,
                      "The project name \"" + name +
                          "\" cannot be used: it must not be "
                          "\".\" or \"..\" and must not hold \"/\" or \"\\\".",
                      "Ostrakine", MB_OK | MB_ICONERROR);
        return;
    }
    // The project gets a folder of its own, so anything already at that path ends the attempt.
    if (PathExists(location)) {
        AfxMessageBox(this, LoadResString(IDS_NEW_PROJECT_EXISTS), "Ostrakine",
                      MB_OK | MB_ICONERROR);
        return;
    }
    if (item->Create(m_project, location, name)) {
        accept();
        return;
    }
    AfxMessageBox(this, LoadResString(IDS_NEW_PROJECT_FAILED), "Ostrakine", MB_OK | MB_ICONERROR);
}
