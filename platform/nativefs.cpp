// File-system services in the native form.
#include "nativefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool ReplaceFileContents(const std::string& path, std::string_view data)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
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
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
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

} // namespace nativefs
