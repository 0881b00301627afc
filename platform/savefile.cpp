// CSaveFile: replaces a file's contents whole, keeping its owner, group and mode.
#include "savefile.h"

#include "nativefs.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::atomic<bool> g_namedStaging{false};
std::atomic<unsigned> g_stagingCounter{0};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the name it ends in; a link to nothing ends in the name
// it gives, where the file is then made. Empty when the chain does not end.
std::string FollowLinks(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size())
            return {};
        link.resize(static_cast<size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    errno = ELOOP;
    return {};
}

// Where a path leads now, for messages: the resolved file where there is one.
std::string RealTarget(const std::string& path)
{
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string out = resolved;
        std::free(resolved);
        return out;
    }
    const std::string followed = FollowLinks(path);
    return followed.empty() ? path : followed;
}

// The staging name of a file system without unnamed files: "<name>.~<pid>-<n>~" beside it.
std::string StagingName(const std::string& target)
{
    return target + ".~" + std::to_string(::getpid()) + "-" +
           std::to_string(g_stagingCounter.fetch_add(1)) + "~";
}

// Removes staging files of the same file that a killed save left behind: ours, regular, named
// for a process that no longer runs.
void RemoveStaleStaging(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = name + ".~";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix) || !entryName.ends_with("~"))
            continue;
        const std::string_view tag =
            entryName.substr(prefix.size(), entryName.size() - prefix.size() - 1);
        const size_t dash = tag.find('-');
        if (dash == 0 || dash == std::string_view::npos ||
            tag.find_first_not_of("0123456789-") != std::string_view::npos)
            continue;
        const long pid = std::strtol(std::string(tag.substr(0, dash)).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() ||
            !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            continue;
        const std::string stale = folder + "/" + std::string(entryName);
        struct stat st = {};
        if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(stale.c_str());
    }
    ::closedir(dir);
}

// Reads the whole file from its start in chunks, handing each to take (which may refuse it);
// the size read in total.
template <typename Take> bool ReadChunksAt(int fd, off_t& total, Take take)
{
    char buffer[1 << 16];
    total = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!take(buffer, static_cast<size_t>(n), total))
            return false;
        total += n;
    }
}

bool ReadAllAt(int fd, std::string& out)
{
    out.clear();
    off_t total = 0;
    return ReadChunksAt(fd, total, [&out](const char* data, size_t size, off_t) {
        out.append(data, size);
        return true;
    });
}

// Copies the staging file's contents over the start of the target; the size copied in total.
bool CopyContents(int from, int to, off_t& total)
{
    return ReadChunksAt(from, total, [to](const char* data, size_t size, off_t at) {
        return nativefs::WriteFullAt(to, data, size, at);
    });
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool FolderRefuses(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

CSaveFile::Identity CSaveFile::IdentityOf(const std::string& path)
{
    Identity identity;
    struct stat st = {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return identity;
    identity.exists = true;
    identity.link = S_ISLNK(st.st_mode);
    if (identity.link && ::stat(path.c_str(), &st) != 0) {
        identity.device = 0;
        identity.inode = 0;
        return identity;
    }
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    return identity;
}

void CSaveFile::UseNamedStagingForTesting(bool named)
{
    g_namedStaging = named;
}

CSaveFile::~CSaveFile()
{
    Discard();
}

bool CSaveFile::SetFailure(int errorNumber, const std::string& what)
{
    m_error = errorNumber;
    m_errorString = what;
    errno = errorNumber;
    return false;
}

void CSaveFile::Fail(int errorNumber)
{
    if (!m_failed)
        SetFailure(errorNumber,
                   "\"" + m_target + "\" could not be written: " + std::strerror(errorNumber));
    m_failed = true;
}

bool CSaveFile::MakeStaging(const std::string& folder)
{
    // A save killed between naming its staging file and the rename left that name.
    RemoveStaleStaging(folder, NameOf(m_target));
    if (!g_namedStaging) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return true;
        // Only a file system without unnamed files is worth a named try.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = StagingName(m_target);
        m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0) {
            m_stagingName = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CSaveFile::Open(const std::string& path, const Options& options)
{
    Discard();
    m_path = path;
    m_target = path;
    m_stagingBeside = m_inPlace = m_replaceOnly = m_exists = m_wroteInPlace = m_targetChanged =
        false;
    m_device = 0;
    m_inode = 0;
    m_failed = false;
    m_error = 0;
    m_errorString.clear();
    if (path.empty())
        return SetFailure(ENOENT, "No file name was given.");

    struct stat st = {};
    const bool named = ::lstat(path.c_str(), &st) == 0;
    const bool expectedHere = options.expected != nullptr && options.expected->exists;
    if (named && S_ISLNK(st.st_mode)) {
        if (expectedHere && !options.expected->link) {
            m_targetChanged = true;
            return SetFailure(ELOOP, "\"" + path + "\" was replaced by a link to \"" +
                                         RealTarget(path) +
                                         "\" after it was read; nothing was written through it.");
        }
        m_target = FollowLinks(path);
        if (m_target.empty())
            return SetFailure(errno ? errno : ELOOP,
                              "\"" + path + "\" is a link that leads nowhere.");
    }
    m_exists = ::stat(m_target.c_str(), &st) == 0;
    if (!m_exists && errno != ENOENT)
        return SetFailure(errno, "\"" + m_target + "\": " + std::strerror(errno));
    if (m_exists) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
        if (expectedHere &&
            (options.expected->device != st.st_dev || options.expected->inode != st.st_ino))
            m_replaceOnly = true;
        if (!S_ISREG(st.st_mode)) {
            if (options.nonRegular != NonRegular::WriteAsItIs || S_ISDIR(st.st_mode))
                return SetFailure(EISDIR, "\"" + m_target + "\" is not a regular file.");
            m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0)
                return SetFailure(errno,
                                  "\"" + m_target + "\" cannot be opened: " + std::strerror(errno));
            m_direct = true;
            return true;
        }
        // A write-protected file is not replaced: the rename would get round its protection.
        if ((st.st_mode & 0222) == 0 || ::access(m_target.c_str(), W_OK) != 0)
            return SetFailure(EACCES, "\"" + m_target + "\" is write-protected.");
    }

    const std::string folder = FolderOf(m_target);
    if (MakeStaging(folder)) {
        m_stagingBeside = true;
    } else {
        const int error = errno;
        if (!m_exists || !FolderRefuses(error))
            return SetFailure(error,
                              "No file can be made in \"" + folder + "\": " + std::strerror(error));
        // The folder takes no new file: the contents wait in a private file of the temporary
        // folder and go over the old file in place.
        const char* tmp = std::getenv("TMPDIR");
        const std::string tmpFolder = tmp && tmp[0] == '/' ? tmp : "/tmp";
        m_fd = ::open(tmpFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            std::string name = tmpFolder + "/osw-save-XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(name.c_str());
        }
        if (m_fd < 0)
            return SetFailure(errno,
                              "No file can be made in \"" + folder + "\": " + std::strerror(error));
        m_inPlace = true;
    }

    if (m_stagingBeside) {
        mode_t mode = options.newFileMode;
        if (!options.forceMode) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode &= ~mask;
        }
        if (m_exists) {
            if (!options.forceMode)
                mode = st.st_mode & 07777;
            struct stat mine = {};
            if (::fstat(m_fd, &mine) != 0)
                return SetFailure(errno, std::strerror(errno));
            // Another user's file, or a group we do not belong to: the new file could not be
            // given away, so the old one is written in place and keeps them.
            if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
                ::fchown(m_fd, st.st_uid, st.st_gid) != 0)
                m_inPlace = true;
        }
        if (::fchmod(m_fd, mode) != 0) {
            const int error = errno;
            CloseStaging();
            return SetFailure(error, std::strerror(error));
        }
    }
    return true;
}

bool CSaveFile::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (!nativefs::WriteFull(m_fd, data, size)) {
        Fail(errno);
        return false;
    }
    return true;
}

void CSaveFile::CloseStaging()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_stagingName.empty())
        ::unlink(m_stagingName.c_str());
    m_stagingName.clear();
}

void CSaveFile::Discard()
{
    CloseStaging();
    m_direct = false;
}

bool CSaveFile::Commit()
{
    m_wroteInPlace = false;
    if (m_fd < 0)
        return m_failed ? false : SetFailure(EBADF, "Nothing to save.");
    if (m_failed) {
        const int error = m_error;
        Discard();
        errno = error;
        return false;
    }
    if (m_direct) {
        const bool ok = ::close(m_fd) == 0;
        const int error = errno;
        m_fd = -1;
        m_direct = false;
        return ok || SetFailure(error, "\"" + m_target +
                                           "\" could not be written: " + std::strerror(error));
    }
    if (::fsync(m_fd) != 0) {
        const int error = errno;
        Discard();
        return SetFailure(error,
                          "\"" + m_target + "\" could not be written: " + std::strerror(error));
    }
    if (!m_inPlace) {
        // An unnamed file gets a name only now, and at once the target's.
        if (m_stagingName.empty()) {
            std::string name = StagingName(m_target);
            const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_stagingName = std::move(name);
        }
        if (m_stagingName.empty()) {
            const int error = errno;
            if (!FolderRefuses(error) || !m_exists) {
                Discard();
                return SetFailure(error, "\"" + m_target +
                                             "\" could not be written: " + std::strerror(error));
            }
            m_inPlace = true;
        } else if (::rename(m_stagingName.c_str(), m_target.c_str()) == 0) {
            m_stagingName.clear();
            const bool closed = ::close(m_fd) == 0;
            const int error = errno;
            m_fd = -1;
            SyncFolder(FolderOf(m_target));
            return closed ||
                   SetFailure(error,
                              "\"" + m_target + "\" could not be written: " + std::strerror(error));
        } else {
            const int error = errno;
            ::unlink(m_stagingName.c_str());
            m_stagingName.clear();
            // A folder with the sticky bit lets us make files but not replace another user's.
            if (!FolderRefuses(error) || !m_exists) {
                Discard();
                return SetFailure(error, "\"" + m_target +
                                             "\" could not be replaced: " + std::strerror(error));
            }
            m_inPlace = true;
        }
    }
    const bool ok = CommitInPlace();
    const int error = m_error;
    const std::string why = m_errorString;
    Discard();
    if (!ok)
        return SetFailure(error, why);
    m_wroteInPlace = true;
    return true;
}

bool CSaveFile::CommitInPlace()
{
    if (m_replaceOnly) {
        m_targetChanged = true;
        return SetFailure(EEXIST, "\"" + m_path + "\" now leads to \"" + RealTarget(m_path) +
                                      "\", which is not the file that was read, and cannot be "
                                      "replaced there; nothing was written into it.");
    }
    const int fd = ::open(m_target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return SetFailure(errno, "\"" + m_target + "\" cannot be opened: " + std::strerror(errno));
    auto fail = [&](int error, const std::string& what) {
        ::close(fd);
        return SetFailure(error, what);
    };
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return fail(errno, std::strerror(errno));
    // Only the very file that was checked at Open is written into.
    if (!S_ISREG(st.st_mode) || st.st_dev != m_device || st.st_ino != m_inode)
        return fail(EEXIST, "\"" + m_target +
                                "\" was replaced while it was saved; nothing "
                                "was written into it.");
    struct stat staged = {};
    if (::fstat(m_fd, &staged) != 0)
        return fail(errno, std::strerror(errno));
    // The old contents are kept to be put back should the write fail half way.
    std::string old;
    if (!ReadAllAt(fd, old))
        return fail(errno, std::strerror(errno));
    const off_t size = staged.st_size;
    // A full disk is found before anything is overwritten.
    if (size > static_cast<off_t>(old.size())) {
        const int error = ::posix_fallocate(fd, 0, size);
        if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
            if (::ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
                // The file may keep reserved space past its end; its bytes are unchanged.
            }
            return fail(error,
                        "\"" + m_target + "\" could not be written: " + std::strerror(error));
        }
    }
    off_t copied = 0;
    if (CopyContents(m_fd, fd, copied) && copied == size && ::ftruncate(fd, size) == 0 &&
        ::fsync(fd) == 0) {
        if (::close(fd) != 0)
            return SetFailure(errno,
                              "\"" + m_target + "\" could not be written: " + std::strerror(errno));
        return true;
    }
    const int error = errno ? errno : EIO;
    if (nativefs::WriteFullAt(fd, old.data(), old.size(), 0) &&
        ::ftruncate(fd, static_cast<off_t>(old.size())) == 0) {
        if (::fsync(fd) != 0) {
            // Nothing more can be done; the failure is reported below.
        }
    }
    return fail(error, "\"" + m_target + "\" could not be written: " + std::strerror(error));
}
