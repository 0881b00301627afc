// The converter's input: the whole file read into memory.
#include "inputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

CInputFile::~CInputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InputResult CInputFile::Read(const std::string& path)
{
    // Non-blocking only for the open itself, so that a FIFO cannot hang the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return InputResult::CannotOpen;
    m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return InputResult::CannotGetSize;
    if (!S_ISREG(st.st_mode))
        return InputResult::CannotOpen;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > MaxSize)
        return InputResult::CannotGetSize;
    const size_t size = static_cast<size_t>(st.st_size);
    m_data.reset(new (std::nothrow) uint8_t[size]);
    if (!m_data)
        return InputResult::CannotRead;

    // A read may deliver less than asked; go on until the whole file is in.
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, m_data.get() + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_data.reset();
            return InputResult::CannotRead;
        }
        if (n == 0) {
            // The file became shorter than its size said.
            m_data.reset();
            return InputResult::CannotRead;
        }
        done += static_cast<size_t>(n);
    }
    m_size = size;
    return InputResult::Ok;
}
