// The application object of a windowed program: Qt set-up, the main window and the profile
// functions over the registry store under "Software\<company>\<application>".
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QApplication;

class CWinApp
{
  public:
    explicit CWinApp(std::string appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Checks for a display, makes the QApplication, runs InitInstance and, when it gives true,
    // the event loop. Gives the program's exit code; without a display it prints one line on the
    // standard error stream and gives 1.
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

    QWidget* m_pMainWnd = nullptr;

  private:
    std::string m_appName;
    std::string m_company;
};

// The program's application object (the one most recently made).
CWinApp* AfxGetApp();
