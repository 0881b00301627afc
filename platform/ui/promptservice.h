// The prompt service: every message box, file dialog, folder chooser and beep of the windowed
// programs goes through it, so that the program shows them with Qt and tests answer them.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Message box styles and results, numbered as the programs name them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;
// The simple beep of the loudspeaker, as opposed to the sound of a message box style.
constexpr unsigned MB_SIMPLEBEEP = 0xFFFFFFFF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One entry of a file dialog's type list: "Log files (*.log)" with the pattern "*.log".
struct CFileFilter {
    std::string label;
    std::string pattern;
};

// The class library's all-files entry.
CFileFilter AllFilesFilter();

struct CFileDialogRequest {
    std::string title;
    std::string initialFolder; // empty: the dialog's own choice
    std::string initialName;   // proposed file name (save dialogs)
    std::vector<CFileFilter> filters;
    std::string defaultExtension; // ".log": appended when the user typed none
    // Open dialogs: when set, the dialog offers "Open as read-only" and leaves its tick here.
    bool* openReadOnly = nullptr;
    bool confirmOverwrite = false;
};

class CPromptService
{
  public:
    virtual ~CPromptService() = default;

    // Shows text under caption with the buttons and icon of style; gives IDOK, IDCANCEL, IDYES or
    // IDNO.
    virtual int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                           unsigned style) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> GetOpenFileName(QWidget* parent,
                                                       const CFileDialogRequest& request) = 0;
    virtual std::optional<std::string> GetSaveFileName(QWidget* parent,
                                                       const CFileDialogRequest& request) = 0;
    virtual std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& title,
                                                       const std::string& initialFolder) = 0;
    // An open dialog that lets several existing files be chosen: their paths in the order chosen
    // (never empty), or nothing when the user cancelled.
    virtual std::optional<std::vector<std::string>>
    GetOpenFileNames(QWidget* parent, const CFileDialogRequest& request) = 0;
    // The sound of a message box style (MB_ICONERROR, ...) or MB_SIMPLEBEEP.
    virtual void MessageBeep(unsigned type) = 0;
};

// The service in use: the one set last, else a Qt service made on first use.
CPromptService& Prompts();
// Installs a service (not owned; nullptr returns to the Qt service). Gives the previous one.
CPromptService* SetPromptService(CPromptService* service);

// Shorthands over Prompts().
int AfxMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                  unsigned style);
void MessageBeep(unsigned type);
