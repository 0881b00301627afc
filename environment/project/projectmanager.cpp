// The project manager.
#include "projectmanager.h"

#include "nocase.h"
#include "project.h"
#include "projecthost.h"
#include "projecttemplate.h"

#include <cctype>

namespace
{

// Routes project work between the application's host and the templates. Opening a file cleans the
// path, lets the templates rate it and passes it to the best one, which does the actual closing
// and opening. Menu and DDE commands go out through ProjectHost() instead of straight to this
// class, so that the host can add its own steps before the call comes back here. Templates are
// held as raw pointers in the order they were added, and that order settles ties and defaults.
constexpr unsigned IDS_OPENFILE = 61440;
constexpr unsigned IDS_ALLFILTER = 61442;
constexpr unsigned IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr unsigned IDP_FAILED_TO_CREATE_DOC = 61700;

// The dialog entry of a template: its filter name and "*" with its extension; false when it
// has no such entry.
bool AppendFilter(CProjectFileDialog& dialog, const CProjectTemplate& projectTemplate)
{
    // Both strings are fetched before the dialog is touched, so a false result adds no half-filled
    // entry. An extension ".osp" becomes the pattern "*.osp".
    std::string name;
    std::string extension;
    if (!projectTemplate.GetProjectString(name, CProjectTemplate::filterName) ||
        !projectTemplate.GetProjectString(extension, CProjectTemplate::filterExt))
        return false;
    dialog.filters.push_back({name, "*" + extension});
    return true;
}

} // namespace

CProjectManager::CProjectManager() = default;

CProjectManager::~CProjectManager()
{
    // Templates without the flag belong to someone else and are left alone.
    for (CProjectTemplate* projectTemplate : m_templates)
        if (projectTemplate->m_bAutoDelete)
            delete projectTemplate;
}

void CProjectManager::AddTemplate(CProjectTemplate* projectTemplate)
{
    if (!projectTemplate)
        return;
    // The string is loaded before the template joins the list, so the filters and ratings that
    // read it find it in place.
    projectTemplate->LoadTemplate();
    projectTemplate->m_pManager = this;
    m_templates.push_back(projectTemplate);
}

void CProjectManager::RegisterShellFileTypes(bool) {}

CProject* CProjectManager::OpenProjectFile(const std::string& path)
{
    std::string name = path;
    if (!name.empty() && name.front() == '"')
        name.erase(0, 1);
    // Searched after the leading quote is gone, so that the quote found is the closing one:
    // "a.osp" /x in quotes as shown, with or without the tail, comes down to a.osp.
    const size_t quote = name.rfind('"');
    if (quote != std::string::npos)
        name.erase(quote);
    const std::string full = MakeFullProjectPath(name);

    CProjectTemplate* best = nullptr;
    if (full.empty()) {
        ProjectHost().MessageBox(ProjectHost().LoadString(IDP_FAILED_TO_OPEN_DOC), PROJECT_MB_OK,
                                 IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    // Starting at the lowest rating means a template that answers noAttempt is not chosen. The
    // strict comparison keeps the earlier template on a tie: with ratings 3, 4, 4 the second one
    // wins.
    CProjectTemplate::Confidence bestMatch = CProjectTemplate::noAttempt;
    for (CProjectTemplate* projectTemplate : m_templates) {
        CProject* open = nullptr;
        const CProjectTemplate::Confidence match = projectTemplate->RateProjectFile(full, open);
        if (match > bestMatch) {
            bestMatch = match;
            best = projectTemplate;
        }
        // No rating is higher, so the remaining templates need not be asked.
        if (match == CProjectTemplate::yesAlreadyOpen)
            break;
    }
    if (!best) {
        ProjectHost().MessageBox(ProjectHost().LoadString(IDP_FAILED_TO_OPEN_DOC), PROJECT_MB_OK,
                                 IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return best->OpenProjectFile(full);
}

bool CProjectManager::SaveAllModified()
{
    // The first refusal ends the round, and answers already given for earlier templates stand.
    for (CProjectTemplate* projectTemplate : m_templates)
        if (!projectTemplate->SaveAllModified())
            return false;
    return true;
}

void CProjectManager::CloseAllProjects(bool endSession)
{
    // This loop asks no save question itself; a caller that wants one calls SaveAllModified first
    // and stops when it gives false.
    for (CProjectTemplate* projectTemplate : m_templates)
        projectTemplate->CloseAllProjects(endSession);
}

int CProjectManager::GetOpenProjectCount() const
{
    int count = 0;
    for (CProjectTemplate* projectTemplate : m_templates)
        count += static_cast<int>(projectTemplate->GetProjects().size());
    return count;
}

bool CProjectManager::DoPromptFileName(std::string& fileName, UINT titleId, unsigned flags,
                                       bool open, CProjectTemplate* projectTemplate)
{
    CProjectFileDialog dialog;
    dialog.open = open;
    dialog.title = ProjectHost().LoadString(titleId);
    dialog.fileName = fileName;
    // The caller's flags are added to the two fixed ones and cannot switch them off: 0x1004 passed
    // in gives 0x1006.
    dialog.flags = CProjectFileDialog::HideReadOnly | CProjectFileDialog::OverwritePrompt | flags;
    CProjectTemplate* selected = projectTemplate;
    if (projectTemplate) {
        AppendFilter(dialog, *projectTemplate);
    } else {
        for (CProjectTemplate* each : m_templates)
            AppendFilter(dialog, *each);
        // With no template given, the filters come from all of them but the default extension from
        // the first.
        if (!m_templates.empty())
            selected = m_templates.front();
    }
    std::string extension;
    // GetProjectString gives true only for a non-empty text, so front() has a character to read.
    // ".osp" becomes "osp".
    if (selected && selected->GetProjectString(extension, CProjectTemplate::filterExt))
        dialog.defaultExtension = extension.substr(extension.front() == '.' ? 1 : 0);
    dialog.selectedFilter = 0;
    // Added last, so index 0 stays with the first template's filter; it is the selected one only
    // when no template gave an entry.
    dialog.filters.push_back({ProjectHost().LoadString(IDS_ALLFILTER), "*.*"});

    std::optional<std::string> chosen = ProjectHost().PromptFileName(dialog);
    if (!chosen)
        return false;
    // Written only after a choice, so a cancelled dialog leaves the caller's proposal unchanged.
    fileName = *chosen;
    return true;
}

bool CProjectManager::OnDDECommand(const std::string& command)
{
    static const std::string open = "[open(\"";
    if (command.compare(0, open.size(), open) != 0)
        return false;
    // The search starts behind the opening quote, so [open("a.osp")] yields a.osp. A command
    // without a closing quote is declined.
    const size_t end = command.find('"', open.size());
    if (end == std::string::npos)
        return false;
    const std::string path = command.substr(open.size(), end - open.size());
    bool taken = false;
    // The match only decides whether the command is for a project; which template opens the file
    // is settled later by the ratings.
    for (CProjectTemplate* projectTemplate : m_templates) {
        std::string extension;
        if (projectTemplate->GetProjectString(extension, CProjectTemplate::filterExt) &&
            EndsWithNoCase(path, extension)) {
            taken = true;
            break;
        }
    }
    if (!taken)
        return false;
    ProjectHost().ShowMainWindowForDde();
    // Opened this way, a project is not added to the recent projects.
    ProjectHost().OpenProjectFile(path);
    return true;
}

void CProjectManager::OnFileNew()
{
    if (m_templates.empty()) {
        ProjectHost().MessageBox(ProjectHost().LoadString(IDP_FAILED_TO_CREATE_DOC), PROJECT_MB_OK,
                                 IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // The empty path asks the template for a new project instead of a file.
    m_templates.front()->OpenProjectFile({});
}

void CProjectManager::OnFileOpen()
{
    std::string name;
    // A cancelled prompt gives false and ends the command with the open project untouched.
    if (!ProjectHost().DoPromptFileName(
            name, IDS_OPENFILE,
            CProjectFileDialog::FileMustExist | CProjectFileDialog::HideReadOnly, true, nullptr))
        return;
    ProjectHost().OpenProjectFile(name);
}

bool CProjectManager::RouteCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The first project that handles the command ends the routing, so later ones do not see it.
    for (CProjectTemplate* projectTemplate : m_templates)
        for (CProject* project : projectTemplate->GetProjects())
            if (project->OnCmdMsg(id, code, ui))
                return true;
    return false;
}
