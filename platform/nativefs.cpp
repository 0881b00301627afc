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

bool ReplaceFileContents(const std::string& givenPath, std::string_view data)
{
    if (givenPath.empty()) {
        errno = ENOENT;
        return false;
    }
    // A file reached through a symbolic link is replaced where it lies, as writing through the
    // link would change it; the link stays a link. A dangling link is replaced itself.
    std::string path = givenPath;
    struct stat linkStat {};
    if (lstat(givenPath.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        if (char* resolved = realpath(givenPath.c_str(), nullptr)) {
            path = resolved;
            free(resolved);
        }
    }
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // A file that we may not write to stays as it is, as opening it for writing would
        // fail: the rename below needs only the folder's permission.
        if (access(path.c_str(), W_OK) != 0)
            return false;
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    auto fail = [&] {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        errno = error;
        return false;
    };
    if (keepMode) {
        if (fchmod(fd, mode) != 0)
            return fail();
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, mode & ~mask) != 0)
            return fail();
    }
    if (!WriteFull(fd, data.data(), data.size()))
        return fail();
    if (fsync(fd) != 0)
        return fail();
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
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
