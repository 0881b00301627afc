// The application base of osw: owns the project manager, routes commands on to the open projects
// after its own handlers, offers the project DDE command and the save-all question, and answers
// the project framework's questions with the prompt service.
#pragma once

#include "projecthost.h"
#include "winapp.h"

#include <memory>
#include <string>

class CProject;
class CProjectManager;
class CProjectTemplate;

class CProjectSupportingWinApp : public CWinApp, public CProjectHost
{
  public:
    // Installs itself as the project framework's host.
    explicit CProjectSupportingWinApp(std::string appName);
    ~CProjectSupportingWinApp() override;

    // Makes the manager on the first call, then hands it the template (owned by the manager).
    void AddProjectTemplate(CProjectTemplate* projectTemplate);
    CProjectManager* GetProjectManager() override { return m_pProjectManager.get(); }

    // The own handlers ("New Project...", "Open Project..."), the application's others, then
    // every open project.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // The manager's "[open(" of a project first, then OnDocumentDDECommand.
    virtual bool OnDDECommand(const std::string& command);
    // The source documents' question first (SaveAllModifiedDocuments), then the projects'.
    bool SaveAllModified() override;
    void RegisterShellFileTypes(bool compatibility);

    // CProjectHost: through the manager (the application may add to it).
    CProject* OpenProjectFile(const std::string& path) override;
    int MessageBox(const std::string& text, unsigned style, unsigned helpId) override;
    // The layer's texts (and the program's table through it), else the project's own.
    std::string LoadString(unsigned id) override;
    std::optional<std::string> PromptFileName(const CProjectFileDialog& dialog) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowMainWindowForDde() override;

  protected:
    // The document side of the application: a DDE command that is not a project's (nothing
    // here; the application class opens documents), and the save question of the source
    // documents (the document templates').
    virtual bool OnDocumentDDECommand(const std::string& command);
    virtual bool SaveAllModifiedDocuments();

    void OnProjectNew();
    void OnProjectOpen();

  private:
    std::unique_ptr<CProjectManager> m_pProjectManager;
    CProjectHost* m_previousHost = nullptr;
    int m_waitCursors = 0;
};
