// The recent-file list: entries, profile storage, display names and the menu.
#include "recentfilelist.h"

#include "commandmanager.h"
#include "fileidentity.h"
#include "pathlimit.h"
#include "registrystore.h"
#include "winapp.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace
{
// Keeps a fixed row of path slots, newest first, with free slots as empty strings at the end. Add,
// Remove and ReadList leave the vector at its constructed size, so GetSize is the capacity and not
// the number of files held. Profile entries are numbered from 1, vector slots and menu ids from 0.
// ReadList replaces the whole list, so anything added before it is lost. g_empty gives operator[]
// a lasting string to refer to when the index is out of range.
const std::string g_empty;
}

// A negative size becomes 0 before the cast, which would otherwise turn it into a huge count. A
// list of size 0 ignores every Add.
CRecentFileList::CRecentFileList(UINT start, std::string section, std::string entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start), m_section(std::move(section)), m_entryFormat(std::move(entryFormat)),
      m_maxDisplayLength(maxDisplayLength), m_entries(static_cast<size_t>(std::max(size, 0)))
{
}

const std::string& CRecentFileList::operator[](int index) const
{
    if (index < 0 || index >= GetSize())
        return g_empty;
    return m_entries[static_cast<size_t>(index)];
}

// Rotating only the range up to the found slot moves that slot to the front and shifts the newer
// ones back by one. With A, B, C in the list, adding C gives C, A, B, while adding D reuses the
// slot of C and gives D, A, B.
void CRecentFileList::Add(const std::string& path)
{
    // Without this check an empty list would make end() - 1 below invalid.
    if (m_entries.empty() || path.empty())
        return;
    const std::string full = NormalizeFilePath(path);
    auto it = std::find(m_entries.begin(), m_entries.end(), full);
    if (it == m_entries.end())
        it = m_entries.end() - 1; // the last entry falls off
    std::rotate(m_entries.begin(), it, it + 1);
    m_entries.front() = full;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_entries.erase(m_entries.begin() + index);
    // The new free slot at the end restores the fixed size.
    m_entries.emplace_back();
}

std::string CRecentFileList::EntryName(int number) const
{
    std::string name = m_entryFormat;
    const size_t pos = name.find("%d");
    // Only the first "%d" is replaced, and a format without one gets the number appended: "File%d"
    // and "File" both give "File3" for 3.
    if (pos != std::string::npos)
        name.replace(pos, 2, std::to_string(number));
    else
        name += std::to_string(number);
    return name;
}

void CRecentFileList::ReadList(const CWinApp& app)
{
    // Paths are collected without gaps: if only entries 1 and 3 hold a path, they land in slots 0
    // and 1, and the next WriteList deletes entry 3.
    std::vector<std::string> entries;
    const std::string key = app.AppKey() + "\\" + m_section;
    for (int i = 0; i < GetSize(); ++i) {
        const std::string path = app.GetProfileString(m_section, EntryName(i + 1));
        // A value longer than any path names no file. It goes from the profile at once: WriteList
        // would drop it anyway, and until then every other write of the settings would carry it.
        if (!IsPossiblePathLength(path)) {
            registry::DeleteValue(RegHive::CurrentUser, key, EntryName(i + 1));
            continue;
        }
        // Hand-edited or old lists may hold doubles; keep the first.
        if (!path.empty() && std::find(entries.begin(), entries.end(), path) == entries.end())
            entries.push_back(path);
    }
    // Skipped entries made the vector shorter; resizing pads it with empty slots before it
    // replaces the old list.
    entries.resize(m_entries.size());
    m_entries = std::move(entries);
}

bool CRecentFileList::WriteList(CWinApp& app) const
{
    bool ok = true;
    const std::string key = app.AppKey() + "\\" + m_section;
    for (int i = 0; i < GetSize(); ++i) {
        const std::string& path = m_entries[static_cast<size_t>(i)];
        // The call stands before "&& ok" so that a failure in one entry does not stop the later
        // ones from being written or deleted.
        if (!path.empty())
            ok = app.WriteProfileString(m_section, EntryName(i + 1), path) && ok;
        else if (registry::GetValue(RegHive::CurrentUser, key, EntryName(i + 1)))
            ok = registry::DeleteValue(RegHive::CurrentUser, key, EntryName(i + 1)) && ok;
    }
    return ok;
}

// Lengths count bytes. With maxLength 18, "/home/work/src/main.c" (21) becomes "/.../src/main.c"
// (15), since adding "/work" would make it 20.
std::string AbbreviateFileName(const std::string& path, int maxLength, bool atLeastName)
{
    const size_t length = path.size();
    if (static_cast<int>(length) <= maxLength)
        return path;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // No folder can be shown beside a name that fills the limit, and a path without a slash has no
    // folder to drop.
    if (static_cast<int>(name.size()) >= maxLength || slash == std::string::npos)
        return atLeastName ? name : std::string();
    // Keep as many trailing folders as fit behind "/...".
    std::string tail = "/" + name;
    size_t end = slash;
    while (end > 0) {
        // The search starts before end, so each round takes in one more whole folder; end > 0
        // keeps the subtraction from wrapping.
        const size_t previous = path.find_last_of('/', end - 1);
        if (previous == std::string::npos)
            break;
        const std::string longer = path.substr(previous, end - previous) + tail;
        // The 4 is the length of "/...", which is put in front after the loop.
        if (static_cast<int>(longer.size() + 4) > maxLength)
            break;
        tail = longer;
        end = previous;
    }
    const std::string shortened = "/..." + tail;
    // Even without a folder the prefix may not fit: with a limit of 8, "main.c" fits but
    // "/.../main.c" (11) does not.
    if (static_cast<int>(shortened.size()) > maxLength)
        return atLeastName ? name : std::string();
    return shortened;
}

std::string CRecentFileList::GetDisplayName(int index, const std::string& currentFolder,
                                            bool atLeastName) const
{
    const std::string& path = (*this)[index];
    if (path.empty())
        return {};
    // For a file directly under the root the slash is at 0, and the folder to compare is "/" and
    // not an empty string.
    const size_t slash = path.find_last_of('/');
    if (!currentFolder.empty() && slash != std::string::npos &&
        path.substr(0, slash == 0 ? 1 : slash) == NormalizeFilePath(currentFolder))
        return path.substr(slash + 1);
    return AbbreviateFileName(path, m_maxDisplayLength, atLeastName);
}

void CRecentFileList::UpdateMenu(CActionCmdUI& ui, const std::string& emptyText) const
{
    QMenu* menu = ui.m_pMenu;
    // Without a menu to fill, only the enabled state can be set, from whether the first slot is in
    // use.
    if (menu == nullptr || ui.m_pManager == nullptr || ui.m_pAction == nullptr) {
        ui.Enable(!(*this)[0].empty());
        return;
    }
    // Drop the items of the later entries; the placeholder (the first id) stays in place.
    for (QAction* action : menu->actions()) {
        // QMenu::actions returns the list by value, so removing an action does not disturb this
        // loop.
        const UINT id = CCommandManager::CommandId(action);
        if (id > m_nStart && id < m_nStart + static_cast<UINT>(GetSize()))
            menu->removeAction(action);
    }
    if ((*this)[0].empty()) {
        ui.SetText(emptyText);
        ui.Enable(false);
        return;
    }
    const std::string folder = NormalizeFilePath(".");
    QAction* before = nullptr;
    // The list is read again after the removal, so that before cannot be one of the items just
    // taken out. It stays null when the placeholder is last, and insertAction then appends.
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(ui.m_pAction);
    if (at >= 0 && at + 1 < actions.size())
        before = actions[at + 1];
    for (int i = 0; i < GetSize(); ++i) {
        // Used slots come first, so the first empty name ends the list.
        const std::string name = GetDisplayName(i, folder);
        if (name.empty())
            break;
        std::string text = "&" + std::to_string(i + 1) + " ";
        for (char c : name) {
            text += c;
            if (c == '&')
                text += '&'; // a file name's "&" is no mnemonic
        }
        if (i == 0) {
            ui.SetText(text);
            ui.Enable(true);
            continue;
        }
        // Every item goes in front of the same action, which keeps them in list order behind the
        // placeholder.
        QAction* action = ui.m_pManager->Action(m_nStart + static_cast<UINT>(i));
        action->setText(QString::fromStdString(text));
        menu->insertAction(before, action);
    }
}
