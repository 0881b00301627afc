// The New dialog of File New: a template, the new file's name and its folder; it creates the file
// and opens it in the editor.
#pragma once

#include "templatedialog.h"

class QLineEdit;

class CDocumentNewDialog : public CTemplateDialog
{
  public:
    // location: the folder proposed for the new file (the caller's choice: the project's
    // folder, the option "ProjectDir" or the documents folder).
    explicit CDocumentNewDialog(const std::string& location, QWidget* parent = nullptr);

    // The folder that File New proposes: the folder above the open project's "prj" folder, else
    // the option "ProjectDir", else the user's documents folder.
    static std::string DefaultLocation(const std::string& projectPath);

    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetLocationEdit() const { return m_location; }
    void UpdateOkButton() override;
    void OnOk() override;

  private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_location = nullptr;
};
