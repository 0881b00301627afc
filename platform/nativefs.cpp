// File-system services in the native form.
#include "nativefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace nativefs {

PathKind GetPathKind(const std::string& nativePath)
{
    if (nativePath.empty())
        return PathKind::None;
    struct stat st {};
    if (stat(nativePath.c_str(), &st) != 0)
        return PathKind::None;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

int OpenRegularFile(const std::string& nativePath)
{
    const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::string GetExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// The file that a write through the given path changes: a symbolic link is followed to the file
// that it points to; a dangling link is replaced itself.
std::string WriteTarget(const std::string& givenPath)
{
    std::string path = givenPath;
    struct stat linkStat {};
    if (lstat(givenPath.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        if (char* resolved = realpath(givenPath.c_str(), nullptr)) {
            path = resolved;
            free(resolved);
        }
    }
    return path;
}

enum class ReplaceResult { Done, Failed, FolderRefused };

// Writes a temporary file beside path and renames it over path. existing is the old file's
// status, or null for a new file; with keepOwner the new file must get the old one's owner and
// group. FolderRefused when the folder (or the owner) did not allow this way: nothing changed.
ReplaceResult ReplaceThroughTemporaryFile(const std::string& path, std::string_view data,
                                          const struct stat* existing, bool keepOwner)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? ReplaceResult::FolderRefused
                                                 : ReplaceResult::Failed;
    auto fail = [&](ReplaceResult result) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        errno = error;
        return result;
    };
    if (existing) {
        if (keepOwner) {
            struct stat mine {};
            if (fstat(fd, &mine) != 0)
                return fail(ReplaceResult::Failed);
            if ((mine.st_uid != existing->st_uid || mine.st_gid != existing->st_gid) &&
                fchown(fd, existing->st_uid, existing->st_gid) != 0)
                return fail(ReplaceResult::FolderRefused);
        }
        if (fchmod(fd, existing->st_mode & 07777) != 0)
            return fail(ReplaceResult::Failed);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0)
            return fail(ReplaceResult::Failed);
    }
    if (!WriteFull(fd, data.data(), data.size()))
        return fail(ReplaceResult::Failed);
    if (fsync(fd) != 0)
        return fail(ReplaceResult::Failed);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return ReplaceResult::Failed;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        // A folder with the sticky bit lets us make files but not replace another user's.
        return error == EACCES || error == EPERM ? ReplaceResult::FolderRefused
                                                 : ReplaceResult::Failed;
    }
    return ReplaceResult::Done;
}

bool PositionalWriteFull(int fd, const char* data, size_t size)
{
    off_t offset = 0;
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, std::string& out)
{
    out.clear();
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

// Writes the contents over the existing file itself; see SaveFileContents.
bool WriteInPlace(const std::string& path, std::string_view data)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    auto fail = [&] {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    };
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail();
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    // The old contents are kept to be put back should the write fail half way.
    std::string old;
    if (!ReadAll(fd, old))
        return fail();
    // A full disk is found before anything is overwritten.
    if (data.size() > old.size()) {
        const int error = posix_fallocate(fd, 0, static_cast<off_t>(data.size()));
        if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
            if (ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
                // The file may keep reserved space past its end; its bytes are unchanged.
            }
            errno = error;
            return fail();
        }
    }
    if (PositionalWriteFull(fd, data.data(), data.size()) &&
        ftruncate(fd, static_cast<off_t>(data.size())) == 0 && fsync(fd) == 0) {
        if (close(fd) != 0)
            return false;
        return true;
    }
    const int error = errno;
    if (PositionalWriteFull(fd, old.data(), old.size()) &&
        ftruncate(fd, static_cast<off_t>(old.size())) == 0) {
        if (fsync(fd) != 0) {
            // Nothing more can be done; the failure is reported below.
        }
    }
    close(fd);
    errno = error;
    return false;
}

// The file a write of givenPath replaces (through a symbolic link, its target) and whether it
// exists; false when it may not be written: no name, not a regular file, or write-protected (a
// file that we may not write to stays as it is, as opening it for writing would fail: the rename
// of a replacement needs only the folder's permission).
bool WritableTarget(const std::string& givenPath, std::string& path, struct stat& st, bool& exists)
{
    if (givenPath.empty()) {
        errno = ENOENT;
        return false;
    }
    path = WriteTarget(givenPath);
    exists = stat(path.c_str(), &st) == 0;
    if (!exists)
        return true;
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return access(path.c_str(), W_OK) == 0;
}

} // namespace

bool ReplaceFileContents(const std::string& givenPath, std::string_view data)
{
    std::string path;
    struct stat st {};
    bool exists = false;
    if (!WritableTarget(givenPath, path, st, exists))
        return false;
    return ReplaceThroughTemporaryFile(path, data, exists ? &st : nullptr, false) ==
           ReplaceResult::Done;
}

bool SaveFileContents(const std::string& givenPath, std::string_view data)
{
    std::string path;
    struct stat st {};
    bool exists = false;
    if (!WritableTarget(givenPath, path, st, exists))
        return false;
    const ReplaceResult result =
        ReplaceThroughTemporaryFile(path, data, exists ? &st : nullptr, true);
    if (result == ReplaceResult::Done)
        return true;
    if (result == ReplaceResult::Failed || !exists)
        return false;
    return WriteInPlace(path, data);
}

bool WriteFull(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace nativefs
