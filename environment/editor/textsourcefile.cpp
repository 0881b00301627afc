// The file line reader.
#include "textsourcefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Hands out a file's lines from a fixed-size block buffer. Open must succeed first; GetNextLine
// then collects one line in m_line, calling Fill whenever the unread span from m_begin to m_end is
// used up. Text left in the block stays there for the next call. The descriptor is closed on
// destruction, which Close triggers.
CTextSourceFile::~CTextSourceFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CTextSourceFile::Open(const std::string& path)
{
    if (m_fd >= 0)
        return false;
    // A pipe or a device would block the search or never end: only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st = {};
    // Checking the open descriptor, not the path, ensures that the file tested is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_buffer.resize(kBufferSize);
    m_begin = m_end = 0;
    m_eof = false;
    m_readFailed = false;
    return true;
}

bool CTextSourceFile::Fill()
{
    if (m_eof)
        return false;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End and error both stick: later calls return false without reading again.
            m_eof = true;
            m_readFailed = n < 0;
            return false;
        }
        m_begin = 0;
        m_end = static_cast<size_t>(n);
        return true;
    }
}

bool CTextSourceFile::GetNextLine(const char*& text, int& length)
{
    m_line.clear();
    if (m_fd < 0)
        return false;
    // Tells an empty line from the end of the text: "a\n" gives one line, "a\n\n" gives "a" and an
    // empty one.
    bool any = false;
    for (;;) {
        if (m_begin == m_end && !Fill())
            break;
        any = true;
        const char* start = m_buffer.data() + m_begin;
        // A line longer than an int can count is handed out in pieces.
        const size_t room = static_cast<size_t>(INT_MAX) - m_line.size();
        const size_t available = std::min(m_end - m_begin, room);
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        if (lf == nullptr) {
            m_line.append(start, available);
            m_begin += available;
            if (available == room)
                break;
        } else {
            m_line.append(start, static_cast<size_t>(lf - start));
            m_begin += static_cast<size_t>(lf - start) + 1;
            // Tested on the collected line, since the CR may have ended the previous block.
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            break;
        }
    }
    if (!any)
        return false;
    text = m_line.c_str();
    length = static_cast<int>(m_line.size());
    return true;
}

void CTextSourceFile::Close()
{
    delete this;
}
