// What the project framework asks of the windowed application: its questions and file dialogs,
// the wait cursor, the main window and the opening of projects. The application installs itself
// (CProjectSupportingWinApp does); tests install a scripted host.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CProject;
class CProjectManager;
class CProjectTemplate;

// Message box styles and answers, numbered as the class library numbers them.
inline constexpr unsigned PROJECT_MB_OK = 0x0;
inline constexpr unsigned PROJECT_MB_YESNOCANCEL = 0x3;
inline constexpr unsigned PROJECT_MB_ICONERROR = 0x10;
inline constexpr unsigned PROJECT_MB_ICONEXCLAMATION = 0x30;
inline constexpr int PROJECT_IDOK = 1;
inline constexpr int PROJECT_IDCANCEL = 2;
inline constexpr int PROJECT_IDYES = 6;
inline constexpr int PROJECT_IDNO = 7;

// One file dialog of the project framework.
struct CProjectFileDialog {
    // Flags, valued as the class library's file dialog values them.
    static constexpr unsigned OverwritePrompt = 0x2;
    static constexpr unsigned HideReadOnly = 0x4;
    static constexpr unsigned PathMustExist = 0x800;
    static constexpr unsigned FileMustExist = 0x1000;

    struct Filter {
        std::string label;   // "Ostrakine Projects (*.osp)"
        std::string pattern; // "*.osp"
    };
    bool open = true; // an open dialog, else a save dialog
    std::string title;
    std::string fileName; // proposed name, may be a full path
    std::vector<Filter> filters;
    int selectedFilter = 0;
    std::string defaultExtension; // without its dot ("osp"); empty for none
    unsigned flags = 0;           // the flags above
};

class CProjectHost
{
  public:
    virtual ~CProjectHost() = default;

    // A message box with the style's buttons and icon; gives PROJECT_IDOK ... PROJECT_IDNO.
    virtual int MessageBox(const std::string& text, unsigned style, unsigned helpId) = 0;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> PromptFileName(const CProjectFileDialog& dialog) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Brings the main window up for a DDE "[open(" command, as the class library does for its
    // own.
    virtual void ShowMainWindowForDde() {}

    // The text of a string resource: the program's table, and for the windowed layer's own
    // texts (dialog titles, the save question) the layer's.
    virtual std::string LoadString(unsigned id);

    // The application's project manager; nullptr when there is none.
    virtual CProjectManager* GetProjectManager() { return nullptr; }
    // Opens a project file through the manager (the application may add to this); nullptr when
    // nothing was opened.
    virtual CProject* OpenProjectFile(const std::string& path);
    // The project file dialog, through the manager; false when cancelled or without a manager.
    virtual bool DoPromptFileName(std::string& fileName, unsigned titleId, unsigned flags,
                                  bool open, CProjectTemplate* projectTemplate);
};

// The host in use: the one installed last, else one that shows nothing and answers every
// question with Cancel (IDOK for a box with only OK) and every file dialog with nothing.
CProjectHost& ProjectHost();
// Installs host (not owned; nullptr goes back to the silent host). Gives the previous one.
CProjectHost* SetProjectHost(CProjectHost* host);
