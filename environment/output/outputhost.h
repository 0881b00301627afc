// COutputHost: what the output document asks of the program around it (the open project, the
// documents, the main window's output tabs and configuration boxes). The program installs one;
// without it the output document works alone: no project, nothing opens.
#pragma once

#include <string>

class CCommandManager;
class CProject;
class QComboBox;
class QMainWindow;

class COutputHost
{
  public:
    virtual ~COutputHost() = default;

    // The one the program installed, or nullptr.
    static COutputHost* Get();
    static void Install(COutputHost* host);

    // The open project, or nullptr.
    virtual CProject* GetOpenProject() const = 0;
    // Opens a file writable at its 1-based line, with the line marked.
    virtual void OpenDocumentAtLine(const std::string& path, int line) = 0;
    // Saves the open project and every changed source document that has a file.
    virtual void SaveAllDocuments() = 0;
    // Every Active Configuration box shows the active configuration.
    virtual void UpdateConfigurationCombos() = 0;
    // What to run to set the machine up for the kit when its SDK is missing.
    virtual std::string SetupHint() const = 0;

    // The main window (the dialogs' owner, its status bar), or nullptr.
    virtual QMainWindow* GetMainWindow() const = 0;
    // The main window's commands, or nullptr.
    virtual CCommandManager* GetCommandManager() const = 0;
    // The Active Configuration box whose choice is being carried out, else the first one.
    virtual QComboBox* GetChosenConfigurationBox() const = 0;
    // Shows tab 0 (Build), 1 (Find 1) or 2 (Find 2) of the output bar.
    virtual void SetActiveOutputTab(int tab) = 0;
};
