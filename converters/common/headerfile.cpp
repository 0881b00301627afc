// The header file that a converter writes: buffered output with CR LF line ends.
#include "headerfile.h"

#include "inputfile.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define OSTRAKINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTRAKINE_ASAN 1
#endif
#endif
#ifdef OSTRAKINE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace
{

// The buffer comes straight from the system, in one huge page where it may: faulting in a
// megabyte of small pages one at a time cost a quarter of cld2hdr's run time here.
constexpr size_t MappedSize = size_t{2} << 20;
static_assert(CHeaderFile::BufferSize <= MappedSize);

char* MapBuffer()
{
    void* p =
        ::mmap(nullptr, MappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    ::madvise(p, MappedSize, MADV_HUGEPAGE);
#ifdef OSTRAKINE_ASAN
    // Stores beyond the buffer stay as visible to the address checker as with a heap block.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + CHeaderFile::BufferSize,
                              MappedSize - CHeaderFile::BufferSize);
#endif
    return static_cast<char*>(p);
}

void UnmapBuffer(char* buffer)
{
#ifdef OSTRAKINE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(buffer, MappedSize);
#endif
    ::munmap(buffer, MappedSize);
}

} // namespace

CHeaderFile::CHeaderFile() : m_buffer(MapBuffer()) {}

CHeaderFile::~CHeaderFile()
{
    // A file that was never closed properly is incomplete.
    if (m_file.IsOpen())
        Discard();
    if (m_buffer)
        UnmapBuffer(m_buffer);
}

bool CHeaderFile::Create(const std::string& path)
{
    assert(!m_file.IsOpen() && !m_memory && "CHeaderFile::Create called twice");
    if (!m_buffer)
        return false;
    // The header there now is stale once this one is made; it is removed if this one fails.
    struct stat st = {};
    m_regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    CSaveFile::Options options;
    options.nonRegular = CSaveFile::NonRegular::WriteAsItIs;
    if (!m_file.Open(path, options)) {
        m_regular = false;
        return false;
    }
    m_path = path;
    m_used = 0;
    m_failed = false;
    return true;
}

void CHeaderFile::CaptureTo(std::string* memory)
{
    assert(!m_file.IsOpen() && "CHeaderFile::CaptureTo on an open file");
    if (!m_buffer)
        m_buffer = MapBuffer();
    if (!m_buffer)
        throw std::bad_alloc();
    m_memory = memory;
    m_used = 0;
    m_failed = false;
}

void CHeaderFile::Flush()
{
    const size_t size = m_used;
    m_used = 0;
    if (size == 0)
        return;
    if (m_memory) {
        m_memory->append(m_buffer, size);
        return;
    }
    // After a failed write the rest goes nowhere: the file is removed anyway.
    if (!m_failed && !m_file.Write(m_buffer, size))
        m_failed = true;
}

char* CHeaderFile::Reserve(size_t n)
{
    assert(n <= MaxReserve && "CHeaderFile::Reserve asks for too much");
    if (m_used + n > BufferSize)
        Flush();
    return m_buffer + m_used;
}

void CHeaderFile::Text(std::string_view text)
{
    while (!text.empty()) {
        // Each round copies one stretch up to and including the next line end.
        size_t room = BufferSize - m_used;
        if (room < 2) {
            Flush();
            continue;
        }
        size_t end = text.find('\n');
        size_t plain = end == std::string_view::npos ? text.size() : end;
        size_t take = plain < room ? plain : room;
        std::memcpy(m_buffer + m_used, text.data(), take);
        m_used += take;
        text.remove_prefix(take);
        if (take == plain && end != std::string_view::npos) {
            if (BufferSize - m_used < 2)
                Flush();
            m_buffer[m_used++] = '\r';
            m_buffer[m_used++] = '\n';
            text.remove_prefix(1);
        }
    }
}

void CHeaderFile::Format(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        m_failed = true;
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        Text(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    // Long names and paths: format again into storage of the full length.
    std::string large(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    large.resize(static_cast<size_t>(n));
    Text(large);
}

bool CHeaderFile::Close()
{
    if (m_memory) {
        Flush();
        m_memory = nullptr;
        return !m_failed;
    }
    if (!m_file.IsOpen())
        return false;
    Flush();
    // A header made from an input that lost pages on the way is wrong, however well written.
    if (CInputFile::Lost())
        m_failed = true;
    if (m_failed || !m_file.Commit()) {
        Discard();
        return false;
    }
    m_regular = false;
    return true;
}

void CHeaderFile::Discard()
{
    m_file.Discard();
    m_used = 0;
    m_failed = true;
    RemoveFile();
}

void CHeaderFile::RemoveFile()
{
    // Remove the old file only while the path still names the very file that was there; a device
    // such as /dev/full or a file that someone put in its place meanwhile stays. A header reached
    // through a symbolic link is removed where it lies, so that make, which follows the link, sees
    // no header rather than a broken one.
    if (m_regular) {
        std::string target = m_path;
        if (char* resolved = ::realpath(m_path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        struct stat st = {};
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == m_device &&
            st.st_ino == m_inode)
            ::unlink(target.c_str());
    }
    m_regular = false;
}
