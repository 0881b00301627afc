// CFileChangeWatcher: the remembered state of a watched file and the comparison with the disk.
#include "filechangewatcher.h"

#include <sys/stat.h>
#include <unistd.h>

// Keeps one snapshot of a file's stat data and tells how a later look differs from it.
// SetWatchedFile takes the first snapshot; CheckForChanges copies it, lets ReadFileState overwrite
// it and compares the two.
bool CFileChangeWatcher::SetWatchedFile(const std::string& path)
{
    m_path = path;
    if (path.empty())
        return true;
    if (!ReadFileState()) {
        m_path.clear();
        return false;
    }
    return true;
}

bool CFileChangeWatcher::ReadFileState()
{
    if (m_path.empty())
        return false;
    struct stat st = {};
    if (::stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The mode bits are tested as well because access lets root write even a file of mode 0444.
    m_state.readOnly = (st.st_mode & 0222) == 0 || ::access(m_path.c_str(), W_OK) != 0;
    m_state.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m_state.size = static_cast<uint64_t>(st.st_size);
    m_state.device = st.st_dev;
    m_state.inode = st.st_ino;
    return true;
}

uint16_t CFileChangeWatcher::CheckForChanges(bool update)
{
    const FileState before = m_state;
    if (!ReadFileState())
        return 0;
    uint16_t bits = 0;
    if (before.readOnly != m_state.readOnly)
        bits |= CHANGE_READONLY;
    if (before.mtimeNs != m_state.mtimeNs)
        bits |= CHANGE_TIME;
    if (before.size != m_state.size)
        bits |= CHANGE_SIZE;
    if (before.device != m_state.device || before.inode != m_state.inode)
        bits |= CHANGE_FILE;
    // ReadFileState has already replaced m_state, so without update the old snapshot goes back and
    // the next check finds the same difference.
    if (!update)
        m_state = before;
    return bits & m_watchMask;
}
