// The application base that supports projects.
#include "projectsupportingwinapp.h"

#include "afxstrings.h"
#include "project.h"
#include "projectcommands.h"
#include "projectmanager.h"
#include "projecttemplate.h"
#include "promptservice.h"

#include <QApplication>
#include <QCursor>

// Joins the application with the project framework. The constructor installs the object as project
// host and the destructor puts the former host back; the project manager exists only once a first
// template was added, so the methods that use it test for null. Commands, DDE strings and the save
// question pass through the application or document side and the manager in a fixed order, and the
// first handler or refusal ends the walk. The host methods turn framework requests into message
// boxes, file dialogs, cursors and window calls.
CProjectSupportingWinApp::CProjectSupportingWinApp(std::string appName)
    : CWinApp(std::move(appName))
{
    m_previousHost = SetProjectHost(this);
}

CProjectSupportingWinApp::~CProjectSupportingWinApp()
{
    while (m_waitCursors > 0)
        EndWaitCursor();
    // A host installed later than this one stays in place.
    if (&ProjectHost() == this)
        SetProjectHost(m_previousHost);
    // Destroyed in the body, while the object's other members still exist.
    m_pProjectManager.reset();
}

void CProjectSupportingWinApp::AddProjectTemplate(CProjectTemplate* projectTemplate)
{
    if (!m_pProjectManager)
        m_pProjectManager = std::make_unique<CProjectManager>();
    m_pProjectManager->AddTemplate(projectTemplate);
}

bool CProjectSupportingWinApp::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CProjectSupportingWinApp> map = {
        CCmdEntry<CProjectSupportingWinApp>::Command(ID_PROJECT_NEW,
                                                     &CProjectSupportingWinApp::OnProjectNew),
        CCmdEntry<CProjectSupportingWinApp>::Command(ID_PROJECT_OPEN,
                                                     &CProjectSupportingWinApp::OnProjectOpen),
    };
    // The manager is asked last, so a command handled by the application does not reach the
    // projects.
    if (DispatchCmdMsg(this, map, id, code, ui) || CWinApp::OnCmdMsg(id, code, ui))
        return true;
    return m_pProjectManager && m_pProjectManager->RouteCmdMsg(id, code, ui);
}

bool CProjectSupportingWinApp::OnDDECommand(const std::string& command)
{
    if (m_pProjectManager && m_pProjectManager->OnDDECommand(command))
        return true;
    return OnDocumentDDECommand(command);
}

bool CProjectSupportingWinApp::SaveAllModified()
{
    // A refusal by the documents ends the question here, before a project is asked.
    if (!SaveAllModifiedDocuments())
        return false;
    if (!m_pProjectManager)
        return true;
    // The documents have had their question just now: each project asks only its own (the
    // Ostrakine project's SaveModified would ask the documents again, and a document answered
    // with No would be asked twice).
    for (CProjectTemplate* projectTemplate : m_pProjectManager->GetTemplates())
        for (CProject* project : projectTemplate->GetProjects())
            if (!project->CProject::SaveModified())
                return false;
    return true;
}

void CProjectSupportingWinApp::RegisterShellFileTypes(bool compatibility)
{
    if (m_pProjectManager)
        m_pProjectManager->RegisterShellFileTypes(compatibility);
}

CProject* CProjectSupportingWinApp::OpenProjectFile(const std::string& path)
{
    return m_pProjectManager ? m_pProjectManager->OpenProjectFile(path) : nullptr;
}

int CProjectSupportingWinApp::MessageBox(const std::string& text, unsigned style, unsigned)
{
    return AfxMessageBox(m_pMainWnd, text, AppName(), style);
}

std::optional<std::string>
CProjectSupportingWinApp::PromptFileName(const CProjectFileDialog& dialog)
{
    CFileDialogRequest request;
    request.title = dialog.title;
    const size_t slash = dialog.fileName.find_last_of('/');
    if (slash != std::string::npos) {
        // "/work/demo" splits into "/work" and "demo"; for "/demo" the folder is "/" itself, which
        // a length of 0 would lose.
        request.initialFolder = dialog.fileName.substr(0, slash == 0 ? 1 : slash);
        request.initialName = dialog.fileName.substr(slash + 1);
    } else {
        request.initialName = dialog.fileName;
    }
    // The selected entry goes first: the dialog starts on its first filter.
    const int selected = dialog.selectedFilter;
    // With filters A, B, C and selection 1 the request lists B, A, C. An index out of range, such
    // as -1, adds nothing here, and the loop below keeps the given order.
    if (selected >= 0 && selected < static_cast<int>(dialog.filters.size()))
        request.filters.push_back(
            {dialog.filters[selected].label, dialog.filters[selected].pattern});
    for (int i = 0; i < static_cast<int>(dialog.filters.size()); ++i)
        if (i != selected)
            request.filters.push_back({dialog.filters[i].label, dialog.filters[i].pattern});
    // The extension comes without a dot and the request takes it with one: "c" becomes ".c".
    if (!dialog.defaultExtension.empty())
        request.defaultExtension = "." + dialog.defaultExtension;
    request.confirmOverwrite = (dialog.flags & CProjectFileDialog::OverwritePrompt) != 0;
    return dialog.open ? Prompts().GetOpenFileName(m_pMainWnd, request)
                       : Prompts().GetSaveFileName(m_pMainWnd, request);
}

void CProjectSupportingWinApp::BeginWaitCursor()
{
    if (!qApp)
        return;
    // Qt keeps override cursors on a stack, so one restore is due for each call; the count limits
    // EndWaitCursor to the cursors set here.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_waitCursors;
}

void CProjectSupportingWinApp::EndWaitCursor()
{
    if (!qApp || m_waitCursors == 0)
        return;
    QApplication::restoreOverrideCursor();
    --m_waitCursors;
}

void CProjectSupportingWinApp::ShowMainWindowForDde()
{
    QWidget* window = m_pMainWnd;
    if (!window)
        return;
    // show() alone would leave a minimized window minimized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

bool CProjectSupportingWinApp::OnDocumentDDECommand(const std::string&)
{
    return false;
}

bool CProjectSupportingWinApp::SaveAllModifiedDocuments()
{
    return CWinApp::SaveAllModified();
}

std::string CProjectSupportingWinApp::LoadString(unsigned id)
{
    std::string text = AfxLoadString(id);
    // An empty text counts as not found.
    return text.empty() ? CProjectHost::LoadString(id) : text;
}

void CProjectSupportingWinApp::OnProjectNew()
{
    if (m_pProjectManager)
        m_pProjectManager->OnFileNew();
}

void CProjectSupportingWinApp::OnProjectOpen()
{
    if (m_pProjectManager)
        m_pProjectManager->OnFileOpen();
}
