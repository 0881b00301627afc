// The prompt service of the running program: Qt message boxes and file dialogs.
#pragma once

#include "promptservice.h"

// Puts real dialogs behind the CPromptService interface, so code that asks the user something
// calls the interface and does not depend on Qt's dialog classes. The class has no data members:
// each call gets all it needs from its arguments.
class CQtPromptService : public CPromptService
{
  public:
    int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   unsigned style) override;
    // The optional tells a cancelled dialog from a chosen path, so test it before reading the
    // string.
    std::optional<std::string> GetOpenFileName(QWidget* parent,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(QWidget* parent,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& title,
                                               const std::string& initialFolder) override;
    std::optional<std::vector<std::string>>
    GetOpenFileNames(QWidget* parent, const CFileDialogRequest& request) override;
    void MessageBeep(unsigned type) override;
};
