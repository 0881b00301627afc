// The folder chooser: asks the user for a folder through the prompt service, starting at a
// folder that the owner's start callback gives.
#pragma once

#include <functional>
#include <string>

class QWidget;

class CFolderDialog
{
  public:
    // The folder to show first; asked when the chooser opens.
    using StartCallback = std::function<std::string()>;

    CFolderDialog(QWidget* owner, std::string title, unsigned flags = 0,
                  StartCallback start = nullptr);
    virtual ~CFolderDialog() = default;

    // IDOK with the chosen folder readable afterwards, or IDCANCEL leaving it unchanged.
    int DoModal();
    const std::string& GetPathName() const { return m_path; }
    const std::string& GetDisplayName() const { return m_displayName; }

  private:
    QWidget* m_owner;
    std::string m_title;
    unsigned m_flags;
    StartCallback m_start;
    std::string m_path;
    std::string m_displayName;
};
