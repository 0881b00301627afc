// The converter's input: the whole file read into memory.
#include "inputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CInputFile::~CInputFile()
{
    Release();
    if (m_fd >= 0)
        ::close(m_fd);
}

// The buffer comes straight from the system, in huge pages where it may: filling megabytes of
// small pages one fault at a time costs more than reading the file.
bool CInputFile::Allocate(size_t size)
{
    constexpr size_t huge = size_t{2} << 20;
    const size_t mapped = (size + huge - 1) / huge * huge;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    ::madvise(p, mapped, MADV_HUGEPAGE);
    m_data = static_cast<uint8_t*>(p);
    m_mapped = mapped;
    return true;
}

void CInputFile::Release()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_mapped = 0;
}

InputResult CInputFile::Read(const std::string& path)
{
    // Non-blocking only for the open itself, so that a FIFO cannot hang the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return InputResult::CannotOpen;
    m_fd = fd;
    struct stat st {
    };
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
    if (!Allocate(size))
        return InputResult::CannotRead;

    // A read may deliver less than asked; go on until the whole file is in.
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, m_data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Release();
            return InputResult::CannotRead;
        }
        if (n == 0) {
            // The file became shorter than its size said.
            Release();
            return InputResult::CannotRead;
        }
        done += static_cast<size_t>(n);
    }
    m_size = size;
    return InputResult::Ok;
}
