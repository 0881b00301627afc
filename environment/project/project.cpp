// The project base class: views, names, the save question and saving under a name.
#include "project.h"

#include "pathhelpers.h"
#include "projectcommands.h"
#include "projecthost.h"
#include "projecttemplate.h"
#include "projectviewbase.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The class library's texts that the framework shows.
constexpr unsigned IDS_SAVEFILE = 61441;
constexpr unsigned IDS_SAVEFILECOPY = 61444;
constexpr unsigned IDS_UNTITLED = 61443;
constexpr unsigned IDP_ASK_TO_SAVE = 61699;

// "%1" or "%s" of a resource text replaced by value.
std::string FormatResString(unsigned id, const std::string& value)
{
    std::string text = ProjectHost().LoadString(id);
    for (const char* mark : {"%1", "%s"}) {
        const size_t at = text.find(mark);
        if (at != std::string::npos)
            return text.replace(at, 2, value);
    }
    return text;
}

} // namespace

// Works on the text alone, splitting at "/" and rebuilding from a stack of parts: "/a/./b/../c/"
// pushes a and b, pops b, pushes c and gives "/a/c". Symbolic links are therefore not followed. An
// empty path stays empty instead of becoming the current folder.
std::string MakeFullProjectPath(const std::string& path)
{
    std::string native = NativePath(path);
    if (native.empty())
        return native;
    if (native.front() != '/') {
        std::vector<char> buffer(PATH_MAX + 1);
        if (getcwd(buffer.data(), buffer.size()) != nullptr)
            native = std::string(buffer.data()) + "/" + native;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // "<=" lets the loop also visit the empty part after a trailing slash; empty parts are skipped
    // below, which also folds "//" into "/".
    while (start <= native.size()) {
        size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        const std::string part = native.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to pop and is dropped, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (native.front() != '/' && !parts.empty()) {
        // getcwd failed: keep the path relative rather than inventing a root.
        std::string relative = parts.front();
        for (size_t i = 1; i < parts.size(); ++i)
            relative += "/" + parts[i];
        return relative;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    // No parts are left for a path such as "/" or "/a/..", which means the root itself.
    return full.empty() ? "/" : full;
}

CProject::~CProject()
{
    // A project is deleted after its template let it go and its views were detached.
    for (CProjectViewBase* view : m_views)
        view->m_pProject = nullptr;
    if (m_pTemplate)
        m_pTemplate->RemoveProject(this);
}

bool CProject::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // Built at the first call and shared by all projects, so the entries hold member pointers and
    // no state of one project.
    static const CCmdMap<CProject> map = {
        CCmdEntry<CProject>::Command(ID_PROJECT_CLOSE, &CProject::OnProjectClose,
                                     &CProject::OnUpdateProjectClose),
        CCmdEntry<CProject>::Command(ID_PROJECT_SAVE, &CProject::OnProjectSave,
                                     &CProject::OnUpdateProjectSave),
    };
    // The base class is asked only when no entry here handled the command.
    return DispatchCmdMsg(this, map, id, code, ui) || CCmdTarget::OnCmdMsg(id, code, ui);
}

void CProject::SetModifiedFlag(bool modified)
{
    m_bModified = modified;
}

void CProject::SetPathName(const std::string& path)
{
    // A path without a file name leaves the earlier title in place.
    m_strPathName = MakeFullProjectPath(path);
    const std::string title = GetPathFileName(m_strPathName);
    if (!title.empty())
        SetTitle(title);
}

void CProject::SetTitle(const std::string& title)
{
    m_strTitle = title;
}

void CProject::OnCloseProject()
{
    // A copy is walked because a view may call RemoveView from OnProjectClosing, which would
    // change m_views under the loop. Each view keeps its project pointer until its own call
    // returns, and the contents are deleted last, so views can still read the project while they
    // close.
    const std::vector<CProjectViewBase*> views = m_views;
    for (CProjectViewBase* view : views) {
        view->OnProjectClosing();
        view->m_pProject = nullptr;
    }
    m_views.clear();
    DeleteContents();
}

bool CProject::OnNewProject()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CProject::OnOpenProject(const std::string&)
{
    // The flag is cleared after the contents are gone, so an override of DeleteContents that marks
    // the project modified has no lasting effect. The path is not stored here.
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CProject::OnSaveProject(const std::string&)
{
    SetModifiedFlag(false);
    return true;
}

bool CProject::SaveModified()
{
    if (!IsModified())
        return true;
    std::string name;
    if (!m_strPathName.empty())
        name = GetPathFileName(m_strPathName);
    if (name.empty())
        name = m_strTitle;
    if (name.empty())
        name = ProjectHost().LoadString(IDS_UNTITLED);
    const int answer = ProjectHost().MessageBox(FormatResString(IDP_ASK_TO_SAVE, name),
                                                PROJECT_MB_YESNOCANCEL | PROJECT_MB_ICONEXCLAMATION,
                                                IDP_ASK_TO_SAVE);
    // Yes passes on the result of the save, so a cancelled file dialog also stops the caller. No
    // lets the caller continue with the flag still set; any other answer counts as cancel.
    if (answer == PROJECT_IDYES)
        return DoFileSave();
    return answer == PROJECT_IDNO;
}

void CProject::AddView(CProjectViewBase* view)
{
    assert(view && "AddView needs a view");
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    // The back pointer is set before OnChangedViewList runs, so an override sees list and view in
    // agreement.
    view->m_pProject = this;
    OnChangedViewList();
}

void CProject::RemoveView(CProjectViewBase* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    assert(it != m_views.end() && "RemoveView of a view that is not the project's");
    if (it == m_views.end())
        return;
    // Detaches the view without deleting it; the project does not own its views.
    m_views.erase(it);
    view->m_pProject = nullptr;
    OnChangedViewList();
}

void CProject::UpdateAllViews(CProjectViewBase* sender, int hint)
{
    // The copy keeps the loop valid when OnUpdate adds or removes a view.
    const std::vector<CProjectViewBase*> views = m_views;
    for (CProjectViewBase* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

bool CProject::DoFileSave()
{
    if (m_strPathName.empty())
        return true;
    // A file that is gone, marked read-only (no write permission for anyone) or that we may
    // not write asks for another name.
    const std::string native = NativePath(m_strPathName);
    struct stat info = {};
    // The mode bits are tested besides access because access grants root writing even to a file of
    // mode 0444, where 0444 & 0222 is 0. The empty path makes DoSave ask for a name.
    if (stat(native.c_str(), &info) != 0 || (info.st_mode & 0222) == 0 ||
        access(native.c_str(), W_OK) != 0)
        return DoSave({}, true);
    return DoSave(m_strPathName, true);
}

bool CProject::DoSave(const std::string& path, bool replace)
{
    std::string newName = path;
    if (newName.empty()) {
        newName = m_strPathName;
        if (replace && newName.empty()) {
            // The proposed name is the title up to the first character unsuited to a file name:
            // "Demo #2" gives "Demo", plus the template's extension if it has one. A title without
            // such a character is used whole.
            newName = m_strTitle.substr(0, m_strTitle.find_first_of(" #%;/\\"));
            std::string extension;
            if (m_pTemplate &&
                m_pTemplate->GetProjectString(extension, CProjectTemplate::filterExt) &&
                !extension.empty())
                newName += extension;
        }
        // newName carries the proposal in and the chosen name out. Cancelling returns before
        // anything is written or renamed.
        if (!ProjectHost().DoPromptFileName(newName, replace ? IDS_SAVEFILE : IDS_SAVEFILECOPY,
                                            CProjectFileDialog::HideReadOnly |
                                                CProjectFileDialog::PathMustExist,
                                            false, m_pTemplate))
            return false;
    }
    ProjectHost().BeginWaitCursor();
    // The project file is replaced through a temporary file: a save that fails leaves the old
    // file as it was, so nothing is deleted here.
    const bool saved = OnSaveProject(newName);
    // The new name is taken only after a successful write, so a failed save keeps the old path and
    // title; saving a copy never changes them.
    if (saved && replace)
        SetPathName(newName);
    ProjectHost().EndWaitCursor();
    return saved;
}

void CProject::OnProjectClose()
{
    // Asked first, so a cancel or failed save leaves the project open with its views attached.
    if (!SaveModified())
        return;
    OnCloseProject();
    if (m_pTemplate)
        m_pTemplate->RemoveProject(this);
    // The project must have been made with new, and nothing may use its members after this line.
    delete this;
}

void CProject::OnUpdateProjectClose(CCmdUI* ui)
{
    ui->Enable(true);
}

void CProject::OnProjectSave()
{
    DoFileSave();
}

void CProject::OnUpdateProjectSave(CCmdUI* ui)
{
    // Saving is offered only while there are changes; SetModifiedFlag decides that state.
    ui->Enable(IsModified());
}
