// The environment's project: project file, session file and the project tree's items.
#include "ostrakineproject.h"

#include "inifile.h"
#include "options.h"
#include "pathhelpers.h"
#include "pathlimit.h"
#include "projectcommands.h"
#include "projectfileio.h"
#include "projecthost.h"
#include "projectviewbase.h"
#include "projectworkspace.h"
#include "sessionframe.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

namespace
{

constexpr unsigned IDS_SESSION_EXTENSION = 803;
constexpr unsigned IDP_PROJECT_SAVE_FAILED = 802;

constexpr const char* kProjectType = "OstrakineProjectInformation";
constexpr const char* kSessionType = "OstrakineSessionInformation";
constexpr int kFormatVersion = 1;
constexpr int kProjectTab = 1;

// Relative paths are stored with backslashes, so that project files stay the same on every
// system the kit runs on; absolute POSIX paths are stored as they are.
std::string StoredFileString(const std::string& file)
{
    const bool absolute = !file.empty() && (file.front() == '/' || file.front() == '\\' ||
                                            (file.size() >= 2 && file[1] == ':'));
    return absolute ? file : ToBackslashes(file);
}

std::string FormatPath(unsigned id, const std::string& path)
{
    std::string text = ProjectHost().LoadString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

} // namespace

COstrakineProject::COstrakineProject() = default;

COstrakineProject::~COstrakineProject() = default;

CProject* COstrakineProject::CreateObject()
{
    return new COstrakineProject;
}

void COstrakineProject::SetModifiedFlag(bool modified)
{
    CProject::SetModifiedFlag(modified);
    if (m_pProjectView)
        UpdateAllViews(nullptr, PROJECT_HINT_MODIFIED);
}

void COstrakineProject::DeleteContents()
{
    m_items.clear();
    m_itemMap.RemoveAll();
}

std::string COstrakineProject::GetSessionPathName() const
{
    if (GetPathName().empty())
        return {};
    return GetPathWithoutExtension(GetPathName()) + ProjectHost().LoadString(IDS_SESSION_EXTENSION);
}

std::string COstrakineProject::GetItemFilePath(const CProjectItem& item) const
{
    const std::string& file = item.m_file;
    if (file.empty())
        return {};
    const bool relative =
        file.front() != '/' && file.front() != '\\' && !(file.size() >= 2 && file[1] == ':');
    if (!relative)
        return NativePath(file);
    return MakeFullProjectPath(JoinPath(GetPathDirectory(GetPathName()), NativePath(file)));
}

bool COstrakineProject::SerializeProject(CIniFile& ini, bool write)
{
    if (write) {
        ini.SetString("FormatInfo", "Type", kProjectType, true);
        ini.SetInt("FormatInfo", "Version", kFormatVersion, true);
        ini.SetInt("ProjectInfo", "ItemCount", static_cast<int>(m_items.size()), true);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const CProjectItem& item = m_items[i];
            if (item.m_type == CProjectItem::Root)
                continue;
            const std::string section = "Item" + std::to_string(i);
            ini.SetInt(section, "Type", item.m_type, true);
            ini.SetString(section, "Path", item.m_path, true);
            ini.SetString(section, "File", StoredFileString(item.m_file), true);
        }
        return true;
    }

    m_items.clear();
    if (ini.GetString("FormatInfo", "Type", "") != kProjectType ||
        ini.GetInt("FormatInfo", "Version", 0) != kFormatVersion)
        return false;
    // The stated count only bounds the numbers: the sections that exist are visited, so a
    // count of 2147483647 costs nothing.
    const int count = ini.GetInt("ProjectInfo", "ItemCount", 0);
    for (int number : FindNumberedSections(ini, "Item", count)) {
        const std::string section = "Item" + std::to_string(number);
        const int type = ini.GetInt(section, "Type", -1);
        std::string path = ini.GetString(section, "Path", "");
        std::string file = ini.GetString(section, "File", "");
        if ((type != CProjectItem::Folder && type != CProjectItem::File) || path.empty())
            continue;
        // No file has a name longer than a path can be: such an item names nothing.
        if (!IsPossiblePathLength(path) || !IsPossiblePathLength(file))
            continue;
        // A carriage return inside a line cannot be written back into a line of its own: such
        // an item would be lost or changed by the next save, so it is dropped now.
        if (path.find('\r') != std::string::npos || file.find('\r') != std::string::npos)
            continue;
        m_items.emplace_back(type, std::move(path), std::move(file));
    }
    return true;
}

bool COstrakineProject::SerializeSession(CIniFile& ini, bool write)
{
    CProjectWorkspace* workspace = GetProjectWorkspace();
    if (write) {
        ini.SetString("FormatInfo", "Type", kSessionType, true);
        ini.SetInt("FormatInfo", "Version", kFormatVersion, true);
        if (workspace && workspace->HasNavigatorTabs())
            ini.SetInt("SessionInfo", "ActiveTab", workspace->GetActiveNavigatorTab(), true);
        ini.SetInt("SessionInfo", "FrameCount", 0, true);
        int count = 0;
        std::set<std::string> documents;
        if (workspace) {
            for (CSessionFrame* frame : workspace->GetSessionFrames()) {
                const std::string section = "Frame" + std::to_string(count);
                frame->SerializeSession(ini, section, true);
                documents.insert(ini.GetString(section, "Document", ""));
                ++count;
            }
        }
        // The frames whose load was stopped come next, unless their document has a window now.
        for (const KeptFrame& kept : m_keptFrames) {
            std::string document;
            for (const auto& [key, value] : kept.front().second)
                if (key == "Document")
                    document = value;
            if (documents.count(document) != 0)
                continue;
            const std::string frame = "Frame" + std::to_string(count);
            for (const auto& [suffix, entries] : kept)
                for (const auto& [key, value] : entries)
                    ini.SetString(frame + suffix, key, value, true);
            ++count;
        }
        ini.SetInt("SessionInfo", "FrameCount", count, true);
        return true;
    }

    if (ini.GetString("FormatInfo", "Type", "") != kSessionType ||
        ini.GetInt("FormatInfo", "Version", 0) != kFormatVersion)
        return false;
    const int count = ini.GetInt("SessionInfo", "FrameCount", 0);
    // Frames come back in the order written: the bottom one first, the top one last.
    m_keptFrames.clear();
    if (workspace)
        workspace->BeginSessionRestore();
    for (int number : FindNumberedSections(ini, "Frame", count)) {
        const std::string section = "Frame" + std::to_string(number);
        if (workspace && workspace->RestoreSessionFrame(ini, section) ==
                             CProjectWorkspace::FrameRestore::Stopped)
            m_keptFrames.push_back(KeepSessionFrame(ini, section));
    }
    if (workspace)
        workspace->EndSessionRestore();
    m_nActiveTab = ini.GetInt("SessionInfo", "ActiveTab", 0);
    return true;
}

COstrakineProject::KeptFrame COstrakineProject::KeepSessionFrame(const CIniFile& ini,
                                                                 const std::string& section)
{
    KeptFrame kept{{std::string(), ini.GetEntries(section)}};
    // The frame's other sections are named "FrameN_" and what the frame adds.
    const std::string prefix = section + "_";
    for (const std::string& name : ini.GetSectionNames())
        if (name.compare(0, prefix.size(), prefix) == 0)
            kept.emplace_back(name.substr(section.size()), ini.GetEntries(name));
    return kept;
}

bool COstrakineProject::CreateProjectFile(const std::string& path, std::vector<CProjectItem> items)
{
    m_items = std::move(items);
    CIniFile ini(path);
    ini.Clear();
    SerializeProject(ini, true);
    const bool saved = ini.Save();
    SetModifiedFlag(false);
    return saved;
}

bool COstrakineProject::SaveProject()
{
    // A project without a file has nothing to write to (as DoFileSave).
    if (GetPathName().empty())
        return true;
    return OnSaveProject(GetPathName());
}

void COstrakineProject::SetItems()
{
    CProject::SetModifiedFlag(false);
    for (CProjectItem& item : m_items)
        m_itemMap.Add(std::make_unique<CProjectItem>(std::move(item)));
    m_items.clear();
}

bool COstrakineProject::CreateProjectView()
{
    CProjectWorkspace* workspace = GetProjectWorkspace();
    if (!workspace || m_pProjectView)
        return m_pProjectView != nullptr;
    // The bar has the tabs 0 and 1; a stored tab that names neither becomes 0.
    if (m_nActiveTab < 0 || m_nActiveTab > kProjectTab)
        m_nActiveTab = 0;
    CProjectViewBase* view = workspace->CreateProjectView(*this, m_nActiveTab);
    if (!view)
        return false;
    m_pProjectView = view;
    AddView(view);
    return true;
}

void COstrakineProject::RemoveProjectView()
{
    CProjectViewBase* view = m_pProjectView;
    if (!view)
        return;
    m_pProjectView = nullptr;
    if (view->GetProject() == this)
        RemoveView(view);
    if (CProjectWorkspace* workspace = GetProjectWorkspace())
        workspace->DestroyProjectView(view);
}

void COstrakineProject::ShowProject()
{
    CreateProjectView();
    m_items.emplace_back(CProjectItem::Root, "/", GetPathName());
    SetItems();
    if (m_pProjectView)
        m_pProjectView->RebuildTree();
    if (CProjectWorkspace* workspace = GetProjectWorkspace())
        workspace->SetActiveNavigatorTab(kProjectTab);
    m_bOpened = true;
}

bool COstrakineProject::OnOpenProject(const std::string& path)
{
    DeleteContents();
    CIniFile ini(path);
    if (!LoadRegularIniFile(ini))
        return false;
    if (!SerializeProject(ini, false))
        return false;
    SetModifiedFlag(false);

    // A missing or foreign session file restores nothing; the project opens all the same.
    CIniFile session(GetSessionPathName());
    if (LoadRegularIniFile(session))
        SerializeSession(session, false);

    ShowProject();
    return true;
}

bool COstrakineProject::OnNewProject()
{
    CProject::OnNewProject();
    m_nActiveTab = 0;
    CProjectWorkspace* workspace = GetProjectWorkspace();
    if (!workspace || !workspace->RunNewProjectDialog(*this))
        return false;
    workspace->AddToRecentProjects(GetPathName());
    ShowProject();
    return true;
}

bool COstrakineProject::OnSaveProject(const std::string& path)
{
    m_items.clear();
    for (const CProjectItem* item : m_itemMap.GetItems())
        m_items.push_back(*item);
    CIniFile ini(path);
    ini.Clear();
    SerializeProject(ini, true);
    const bool saved = ini.Save();
    const int error = errno;
    m_items.clear();
    if (!saved) {
        std::string text = FormatPath(IDP_PROJECT_SAVE_FAILED, path);
        if (error != 0)
            text += std::string("\n\n") + std::strerror(error);
        ProjectHost().MessageBox(text, PROJECT_MB_OK | PROJECT_MB_ICONERROR,
                                 IDP_PROJECT_SAVE_FAILED);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool COstrakineProject::SaveModified()
{
    if (!CProject::SaveModified())
        return false;
    CProjectWorkspace* workspace = GetProjectWorkspace();
    return !workspace || workspace->SaveAllModifiedDocuments();
}

void COstrakineProject::OnCloseProject()
{
    CProjectWorkspace* workspace = GetProjectWorkspace();
    // Only a project that was opened or created has a session to keep and documents of its
    // own; closing one whose opening failed must not overwrite the session file it could not
    // read, nor close documents that were opened without it.
    if (m_bOpened) {
        const std::string sessionPath = GetSessionPathName();
        if (!sessionPath.empty()) {
            CIniFile session(sessionPath);
            session.Clear();
            SerializeSession(session, true);
            session.Save();
        }
        if (workspace)
            workspace->CloseAllDocuments();
        theOptions.m_LastProject =
            workspace && workspace->IsAppClosing() ? GetPathName() : std::string();
    }
    if (m_pProjectView) {
        if (workspace && workspace->IsMainWindowAlive()) {
            RemoveProjectView();
        } else {
            // The main window and its bar are gone with the tree: only detach it.
            CProjectViewBase* view = m_pProjectView;
            m_pProjectView = nullptr;
            if (view->GetProject() == this)
                RemoveView(view);
        }
    }
    m_bOpened = false;
    CProject::OnCloseProject();
}
