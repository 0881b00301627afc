// The folder chooser.
#include "folderdialog.h"

#include "promptservice.h"

// DoModal hands the start callback's folder to the prompt service and splits the answer into path
// and display name.
CFolderDialog::CFolderDialog(QWidget* owner, std::string title, unsigned flags, StartCallback start)
    : m_owner(owner), m_title(std::move(title)), m_flags(flags), m_start(std::move(start))
{
}

int CFolderDialog::DoModal()
{
    std::string initial = m_start ? m_start() : std::string();
    const auto chosen = Prompts().BrowseForFolder(m_owner, m_title, initial);
    if (!chosen)
        return IDCANCEL;
    m_path = *chosen;
    // Starts before the last character, so a closing slash doesn't count: "/a/b/" gives "b/".
    const size_t slash = m_path.find_last_of('/', m_path.size() > 1 ? m_path.size() - 2 : 0);
    m_displayName = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    return IDOK;
}
