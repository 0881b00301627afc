// File-system services in the native form.
#include "nativefs.h"

#include "savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace nativefs
{

// Looks up paths with stat, lstat and readlink, and moves bytes through descriptors. The functions
// share no state, so they need no order of calls. WriteFull and WriteFullAt both end in WriteLoop,
// where the sign of the offset picks write or pwrite, while SaveFileContents goes through
// CSaveFile.
PathKind GetPathKind(const std::string& nativePath)
{
    if (nativePath.empty())
        return PathKind::None;
    struct stat st = {};
    if (stat(nativePath.c_str(), &st) != 0)
        return PathKind::None;
    // Whatever is not a directory counts as File, FIFOs and devices included; OpenRegularFile is
    // stricter.
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

std::string NativeName(const std::string& path)
{
    if (path.find('\\') == std::string::npos)
        return path;
    struct stat st = {};
    // lstat, not stat, so that a dangling link with a backslash in its name still counts as
    // existing.
    if (lstat(path.c_str(), &st) == 0)
        return path;
    std::string converted = path;
    std::replace(converted.begin(), converted.end(), '\\', '/');
    return converted;
}

int OpenRegularFile(const std::string& nativePath)
{
    const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself.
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
        // readlink cuts a long path without an error, so a full buffer may hold only part of it:
        // 4096 bytes read into 4096 means another try with 8192.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool SaveFileContents(const std::string& path, std::string_view data)
{
    CSaveFile file;
    return file.Open(path) && file.Write(data) && file.Commit();
}

namespace
{

// One loop for both: at offset with pwrite, at the file offset with write when offset is -1.
bool WriteLoop(int fd, const void* data, std::size_t size, off_t offset)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = offset < 0 ? write(fd, p, size) : pwrite(fd, p, size, offset);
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
        // After 3 of 10 bytes written at offset 100, the next pwrite puts 7 at 103; write moves
        // the file offset itself.
        if (offset >= 0)
            offset += n;
    }
    return true;
}

} // namespace

bool WriteFull(int fd, const void* data, std::size_t size)
{
    return WriteLoop(fd, data, size, -1);
}

bool WriteFullAt(int fd, const void* data, std::size_t size, off_t offset)
{
    // A negative offset would make WriteLoop use write, at the file offset.
    if (offset < 0) {
        errno = EINVAL;
        return false;
    }
    return WriteLoop(fd, data, size, offset);
}

} // namespace nativefs
