// The application object of a windowed program: Qt set-up, the main window and the profile
// functions over the registry store under "Software\<company>\<application>".
//
// Documents: the application keeps the document templates (AddDocTemplate, owned) and the
// recent-file list of documents (LoadStdProfileSettings). OpenDocumentFile opens a file through
// the template that fits it best and activates a document of the same file that is open
// already; SaveAllModified asks about every changed document (false when the user cancelled);
// CloseAllDocuments closes them all. As a command target the application answers Exit (57665,
// closes the main window); programs add their own commands by overriding OnCmdMsg.
#pragma once

#include "cmdtarget.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class CDocTemplate;
class CDocument;
class CRecentFileList;

constexpr UINT ID_APP_EXIT = 57665;

class CWinApp : public CCmdTarget
{
  public:
    explicit CWinApp(std::string appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Checks for a display, makes the QApplication, runs InitInstance and, when it gives true
    // and made a main window (m_pMainWnd), the event loop. Gives the program's exit code;
    // without a display it prints one line on the standard error stream and gives 1.
    int Run(int& argc, char** argv);

    // Set-up of the program; false ends it (dialog programs run their dialog in here).
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() { return 0; }

    // Whether a window can be shown: a Qt platform was chosen, a Wayland display is set, or an X
    // display is set whose local server socket exists (remote ones are trusted).
    static bool HasDisplay();

    const std::string& AppName() const { return m_appName; }
    // The profile functions work below "Software\<company>\<application name>" of the user's hive.
    void SetRegistryKey(const std::string& company);
    std::string AppKey() const;

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = {}) const;
    std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& section,
                                                         const std::string& entry) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    bool WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);
    bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* bytes,
                            size_t size);

    // Documents.
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
    virtual CDocument* OpenDocumentFile(const std::string& path);
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);
    // The recent-file list of documents: "Recent File List", "File%d", count entries, first
    // command id 57616; read from the profile now and written back by ExitInstance's caller
    // through SaveStdProfileSettings.
    void LoadStdProfileSettings(int count = 4, UINT firstId = 57616);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const std::string& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    QWidget* m_pMainWnd = nullptr;

  protected:
    void OnAppExit();

  private:
    std::string m_appName;
    std::string m_company;
    std::vector<CDocTemplate*> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

// The program's application object (the one most recently made).
CWinApp* AfxGetApp();
