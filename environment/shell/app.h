// The application object of osw: start-up, the command line and its hand-off to a running
// instance, the document and project services the other parts call, and the ordered shutdown.
#pragma once

#include "appcommandlineinfo.h"
#include "doctemplate.h"
#include "projectsupportingwinapp.h"
#include "projectworkspace.h"
#include "recentfilelist.h"

#include <memory>
#include <string>
#include <vector>

class CDdeServer;
class CDocumentLoadProgress;
class CDocument;
class CView;
class CMainFrame;
class CMDIFrameManager;
class CProjectTemplate;
class CUserToolsManager;

// It is also what the open project sees of the windows around it: the navigator bar's tabs, the
// document windows and the application's state.
class CApp : public CProjectSupportingWinApp, public CProjectWorkspace
{
  public:
    enum class ProjectSave { Always, WhenModified };

    CApp();
    ~CApp() override;

    // The application object when it is osw's.
    static CApp* Get();
    // What to run to set the machine up for the kit when its SDK is missing: the set-up program
    // beside osw.
    static std::string SetupHint();

    // The source documents' kinds: document, frame and view. Start-up registers the source
    // template with them; a program that sets none has no source documents.
    struct TextDocumentType {
        CDocTemplate::DocumentFactory makeDocument;
        CDocTemplate::FrameFactory makeFrame;
        CDocTemplate::ViewFactory makeView;
    };
    static void SetTextDocumentType(TextDocumentType type);

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // Documents that others open by name (the explorer, the New dialog, recent files) go through
    // OpenDocumentAtLine: writable, no line.
    CDocument* OpenDocumentFile(const std::string& path) override;
    // Start-up's last step: the tip of the day, when the command line named nothing to open and
    // the option "StartUp" asks for it.
    void ShowTipAtStartup();

    // Opens or reuses a source document and puts the caret on the 1-based line (negative: none);
    // nullptr when the file cannot be opened.
    CDocument* OpenDocumentAtLine(const std::string& path, bool readOnly, int line, bool mark);
    // The same search, but a document that is not open is loaded without a window.
    CDocument* FindOrOpenTextDoc(const std::string& path, bool readOnly);
    // Saves the open project and every changed source document that has a file. The automatic
    // save saves the project only when it changed: an unchanged project file may have been
    // changed by someone else, and saving would undo that.
    void SaveAllDocuments(ProjectSave projectSave = ProjectSave::Always);
    // The active document window's active view when it is a source view.
    CView* GetActiveTextEdit() const;
    std::string GetAppDirectory() const { return m_strAppDir; }
    bool OpenProject(const std::string& path);
    void UpdateConfigurationCombos();
    // Before the main window closes: the project closes (and stays the last project). False when
    // the user kept it open (Cancel at a question of its close): the window then stays open.
    bool PrepareClose();

    // Workspace state below "User Interface": tabs and the recent projects; the options and the
    // active configuration are saved with it.
    void LoadCustomState();
    void SaveCustomState();

    CMainFrame* GetMainFrame() const;
    CMDIFrameManager* GetFrameManager() const { return m_pFrameManager.get(); }
    CDdeServer* GetDdeServer() const { return m_pDdeServer.get(); }
    CDocumentLoadProgress* GetLoadProgress() const { return m_pLoadProgress.get(); }
    CRecentFileList& GetProjectMRU() { return m_projectMRU; }
    CUserToolsManager* GetUserToolsManager() const { return m_pUserTools.get(); }
    const CAppCommandLineInfo& GetCommandLine() const { return m_cmdInfo; }

    // The open project, or nullptr.
    CProject* GetOpenProject() const;

    bool m_bClosing = false;
    std::string m_strAppKey;
    bool m_bTabFlatBorders = true;
    bool m_bMDITabs = false;
    bool m_bMDITabIcons = true;
    // "MDITabLocation": 1 puts the document tabs below the documents, anything else above.
    static constexpr int MDI_TABS_AT_BOTTOM = 1;
    int m_nMDITabLocation = 0;
    // The docking bars' caption style as stored: Qt's dock widgets always show their caption
    // text, so the values are kept for the settings rather than applied.
    int m_nControlBarCaption = 0;
    int m_nGradientCaption = 0;
    CDocTemplate* m_pTextTemplate = nullptr;
    CProjectTemplate* m_pProjectTemplate = nullptr;
    std::string m_strAppDir;

    // CProjectWorkspace: the project tree lives in the navigator bar's "Project" tab; the
    // session's document frames belong to the source documents' frames.
    bool HasNavigatorTabs() const override;
    int GetActiveNavigatorTab() const override;
    void SetActiveNavigatorTab(int tab) override;
    CProjectViewBase* CreateProjectView(COstrakineProject& project, int activeTab) override;
    void DestroyProjectView(CProjectViewBase* view) override;
    std::vector<CSessionFrame*> GetSessionFrames() override;
    void BeginSessionRestore() override;
    void EndSessionRestore() override;
    FrameRestore RestoreSessionFrame(CIniFile& ini, const std::string& section) override;
    bool SaveAllModifiedDocuments() override;
    void CloseAllDocuments() override;
    using CWinApp::CloseAllDocuments;
    bool IsMainWindowAlive() const override;
    bool IsAppClosing() const override { return m_bClosing; }
    bool RunNewProjectDialog(COstrakineProject& project) override;
    void AddToRecentProjects(const std::string& path) override;

  protected:
    bool OnDocumentDDECommand(const std::string& command) override;

  private:
    // The start-up steps after the main window exists.
    void AddDefaultConfigurations();
    bool ActOnCommandLine();
    // Lets the shown main window paint before anything is loaded into it.
    void PaintMainWindowFirst();
    // Runs the start-up work held back for the first paint, once the documents of the command
    // line have painted theirs.
    void ReleaseStartupJobs();
    // A command of another start that came while a document loaded runs once the load is done.
    void OnDdeExecute(const std::string& command);
    void RunDeferredDdeCommands();

    void OnFileNew();
    void OnFileNewText();
    void OnToolsOptions();
    void OnHelpTip();
    void OnFileOpen();
    // Where File Open starts: the open project's folder, else the active document's.
    std::string OpenDialogFolder() const;
    void OnFileSaveAll();
    void OnUpdateDocumentCommand(CCmdUI* ui);
    void OnProjectSave();
    void OnUpdateProjectOpen(CCmdUI* ui);
    void OnUpdateRecentProject(CCmdUI* ui);
    void OnRecentProject(UINT id);
    void OnUpdateRecentFile(CCmdUI* ui);
    void OnRecentFile(UINT id);
    void OnWindowCloseAll();
    void OnWebLink(UINT id);
    void OnHelpLicense();
    void OnAppAbout();
    void OnProjectOpen();

    std::unique_ptr<CMDIFrameManager> m_pFrameManager;
    std::unique_ptr<CDdeServer> m_pDdeServer;
    std::unique_ptr<CDocumentLoadProgress> m_pLoadProgress;
    std::vector<std::string> m_deferredDde;
    std::unique_ptr<CUserToolsManager> m_pUserTools;
    // The command line went to a running instance: this one ends without saving anything.
    bool m_bHandedOff = false;
    CRecentFileList m_projectMRU;
    CAppCommandLineInfo m_cmdInfo;
};
