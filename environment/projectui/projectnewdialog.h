// The New Project dialog: a project template, the project's name and the folder that it is made
// in; OK makes the project's folder, its starter files and its project file.
#pragma once

#include "templatedialog.h"

class COstrakineProject;
class QLineEdit;

class CProjectNewDialog : public CTemplateDialog
{
  public:
    // The base folder comes from the option "ProjectDir", else the user's documents folder.
    explicit CProjectNewDialog(COstrakineProject& project, QWidget* parent = nullptr);

    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetLocationEdit() const { return m_location; }
    // The hidden field that the browse button writes its folder into.
    QLineEdit* GetChosenEdit() const { return m_chosen; }
    const std::string& GetBaseFolder() const { return m_base; }
    void UpdateOkButton() override;
    void OnOk() override;

  private:
    void OnNameChanged();

    COstrakineProject& m_project;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_chosen = nullptr;
    std::string m_base;
    bool m_writing = false;
};
