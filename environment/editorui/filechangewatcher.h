// CFileChangeWatcher: remembers the state of a file on disk so that changes made outside the
// editor can be noticed when the program is asked to look.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// Change bits reported by CheckForChanges.
constexpr uint16_t CHANGE_READONLY = 0x1; // the file became writable or write-protected
constexpr uint16_t CHANGE_TIME = 0x2;     // modification time (to the nanosecond)
constexpr uint16_t CHANGE_SIZE = 0x4;     // length
constexpr uint16_t CHANGE_FILE = 0x8;     // another file now has the name (device or inode)
constexpr uint16_t CHANGE_ALL = CHANGE_READONLY | CHANGE_TIME | CHANGE_SIZE | CHANGE_FILE;
// Bits that mean the contents may differ from what was read.
constexpr uint16_t CHANGE_CONTENTS = CHANGE_TIME | CHANGE_SIZE | CHANGE_FILE;

class CFileChangeWatcher
{
  public:
    CFileChangeWatcher() = default;
    virtual ~CFileChangeWatcher() = default;

    // An empty path forgets the file and gives true. Otherwise the path is stored and its state
    // read; when the file cannot be found the path is forgotten again and the result is false.
    bool SetWatchedFile(const std::string& path);
    const std::string& GetWatchedFile() const { return m_path; }

    // Reads the watched file's present state into the remembered one; false (state unchanged)
    // when there is no such regular file.
    bool ReadFileState();

    // The change bits, within the watch mask, between the remembered state and the file's
    // present one. A file that cannot be found reports nothing. With update the present state is
    // remembered from now on; without, the check leaves no trace.
    uint16_t CheckForChanges(bool update);

    void SetWatchMask(uint16_t mask) { m_watchMask = mask; }
    uint16_t GetWatchMask() const { return m_watchMask; }

    // Whether the file was write-protected for this user at the last reading.
    bool IsWatchedReadOnly() const { return m_state.readOnly; }

  private:
    struct FileState {
        bool readOnly = false;
        int64_t mtimeNs = 0;
        uint64_t size = 0;
        dev_t device = 0;
        ino_t inode = 0;
    };

    std::string m_path;
    uint16_t m_watchMask = CHANGE_ALL;
    FileState m_state;
};
