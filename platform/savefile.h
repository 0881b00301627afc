// CSaveFile: the one way the kit replaces a file's contents (documents, settings, projects,
// sessions, MIDI files, headers): written beside the file and put in its place whole, or not at
// all.
//
// Contract:
// - Open(path) checks the target and makes an unnamed staging file; Write (or the descriptor)
//   fills it; Commit puts it in place; Discard (and the destructor without Commit) leaves the
//   target as it was. Nothing is left behind by a failure, nor by a process killed at any moment:
//   the staging file has no name until Commit (where the file system cannot make unnamed files,
//   it has a name that the next save of the same file removes).
// - The new file takes the old one's owner, group and mode. Where that cannot be kept (another
//   user's file in a shared folder) or the folder forbids the replacement (a folder with the
//   sticky bit, a folder we may not write), the old file is written in place instead: the whole
//   new contents over it, cut to length and flushed; a failure half way puts the old contents
//   back where it can.
// - A write-protected file (no write bit, or not writable by us) is refused; so is anything that
//   is not a regular file, unless the options allow writing devices and pipes as they are.
// - A symbolic link is followed to the file it names, and that file is replaced; the link stays.
//   When the caller gives the identity the file had when it was read, a link that was not there
//   then is never written through, and a file that is not the one read is only ever replaced,
//   never written in place: the error then names what the path leads to now.
// - Every failure gives false, keeps errno in Error() and says why in ErrorString().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

class CSaveFile
{
  public:
    // What a path named when it was read: the file (through a link, the file the link leads to)
    // and whether the path itself was a symbolic link.
    struct Identity {
        bool exists = false;
        bool link = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const std::string& path);

    enum class NonRegular { Refuse, WriteAsItIs };

    struct Options {
        // A new file's mode, less the umask.
        mode_t newFileMode = 0666;
        // Every save gives the file exactly newFileMode (private files such as the user's
        // settings), whatever mode it had.
        bool forceMode = false;
        NonRegular nonRegular = NonRegular::Refuse;
        // The identity the file had when it was read, when the caller knows it.
        const Identity* expected = nullptr;
    };

    CSaveFile() = default;
    ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    bool Open(const std::string& path, const Options& options);
    bool Open(const std::string& path) { return Open(path, Options{}); }
    bool IsOpen() const { return m_fd >= 0; }

    // Appends to the staging file. After a failure the following writes do nothing and Commit
    // fails.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    // The staging file's descriptor, for writers that seek (valid until Commit or Discard).
    int Descriptor() const { return m_fd; }
    // Marks the contents as incomplete: Commit will fail. errorNumber goes into Error().
    void Fail(int errorNumber);

    bool Commit();
    void Discard();

    int Error() const { return m_error; }
    const std::string& ErrorString() const { return m_errorString; }
    // The file that is written: the path, or the file a link leads to.
    const std::string& TargetPath() const { return m_target; }
    // Whether the failure was a refusal because the path no longer leads to the file that was
    // read (Options::expected); ErrorString then names what it leads to.
    bool TargetChanged() const { return m_targetChanged; }
    // Whether the last Commit wrote the old file in place.
    bool WroteInPlace() const { return m_wroteInPlace; }

    // Test hook: the next staging file is made with a name, as on a file system without
    // unnamed files.
    static void UseNamedStagingForTesting(bool named);

  private:
    bool SetFailure(int errorNumber, const std::string& what);
    bool CommitInPlace();
    bool MakeStaging(const std::string& folder);
    void CloseStaging();

    std::string m_path;
    std::string m_target;
    std::string m_stagingName; // empty for an unnamed staging file
    int m_fd = -1;
    bool m_direct = false; // a device or pipe written as it is
    bool m_stagingBeside = false;
    bool m_inPlace = false;     // the old file must be written in place
    bool m_replaceOnly = false; // the file is not the one read: never write it in place
    bool m_exists = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_failed = false;
    bool m_wroteInPlace = false;
    bool m_targetChanged = false;
    int m_error = 0;
    std::string m_errorString;
};
