// The converter's input: the whole file, mapped or read into memory.
#include "inputfile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The file mapping that the bus error handler guards (one input at a time), and whether it
// lost pages.
uint8_t* volatile g_guardedData = nullptr;
volatile size_t g_guardedSize = 0;
volatile sig_atomic_t g_lost = 0;

// A page of a mapped file that was truncated meanwhile raises SIGBUS. Inside the input the
// mapping becomes zeros and the loss is noted, so that the converter fails instead of dying
// with half a header; any other bus error keeps its normal effect.
void OnBusError(int, siginfo_t* info, void*)
{
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    const auto base = reinterpret_cast<uintptr_t>(g_guardedData);
    if (base != 0 && at >= base && at - base < g_guardedSize &&
        ::mmap(g_guardedData, g_guardedSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) != MAP_FAILED) {
        g_lost = 1;
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}

bool GuardBusErrors()
{
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, nullptr) == 0;
    }();
    return installed;
}

} // namespace

bool CInputFile::Lost()
{
    return g_lost != 0;
}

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

// The file's own pages, mapped: nothing is copied, and no fresh memory has to be cleared
// first (which cost more than the whole conversion of a large CLD file here).
bool CInputFile::Map(int fd, size_t size)
{
    if (!GuardBusErrors())
        return false;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<uint8_t*>(p);
    m_mapped = size;
    m_fileMapped = true;
    g_guardedSize = size;
    g_guardedData = m_data;
    return true;
}

void CInputFile::Release()
{
    if (m_fileMapped) {
        g_guardedData = nullptr;
        g_guardedSize = 0;
        g_lost = 0;
        m_fileMapped = false;
    }
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_mapped = 0;
}

InputResult CInputFile::Read(const std::string& path, const std::string& writtenPath)
{
    // Non-blocking only for the open itself, so that a FIFO cannot hang the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return InputResult::CannotOpen;
    m_fd = fd;
    struct stat st = {};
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
    struct stat written = {};
    const bool overwritten = !writtenPath.empty() && ::stat(writtenPath.c_str(), &written) == 0 &&
                             written.st_dev == st.st_dev && written.st_ino == st.st_ino;
    if (!overwritten && Map(fd, size)) {
        m_size = size;
        return InputResult::Ok;
    }
    // Files that cannot be mapped (those of the kernel's, for one) are read.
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
