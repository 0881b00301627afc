// The pipe reader of a build: a worker thread that owns the read end of a child's output pipe,
// splits the bytes into lines, appends each line to the output view and hands it to FilterLine.
#include "outputfilter.h"

#include "childprocess.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

COutputFilter::COutputFilter() : CWorkerThread(false) {}

COutputFilter::~COutputFilter()
{
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void COutputFilter::StopReading()
{
    const uint64_t one = 1;
    if (m_stopFd >= 0 && ::write(m_stopFd, &one, sizeof one) < 0) {
        // The counter cannot overflow with our few signals; nothing else can fail here.
    }
}

bool COutputFilter::StartFilter(int& writeEnd, COutputInfoReceiver* receiver, COutputLineSink* view,
                                bool closeHandle, int priority, uint32_t stackSize)
{
    writeEnd = -1;
    if (IsRunning())
        return false;
    m_receiver = receiver;
    m_view = view;

    // Both ends are closed on exec: the child gets the write end only as its standard output
    // and error, so no other program that we start can keep the pipe open.
    int readEnd = -1;
    int write = -1;
    if (!childprocess::CreatePipe(readEnd, write))
        return false;
    if (m_stopFd < 0)
        m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0) {
        ::close(readEnd);
        ::close(write);
        return false;
    }
    // A stop signalled for an earlier run is forgotten.
    uint64_t pending = 0;
    while (::read(m_stopFd, &pending, sizeof pending) > 0) {
    }
    if (m_readFd >= 0)
        ::close(m_readFd);
    m_readFd = readEnd;
    if (!Start(closeHandle, priority, stackSize, 0)) {
        ::close(m_readFd);
        m_readFd = -1;
        ::close(write);
        return false;
    }
    writeEnd = write;
    return true;
}

int COutputFilter::Run()
{
    return FilterRun();
}

std::string COutputFilter::GetSummary() const
{
    return {};
}

int COutputFilter::FilterLine(const std::string&, int)
{
    return 0;
}

bool COutputFilter::Finish()
{
    return true;
}

void COutputFilter::EmitLine(const std::string& line, int& state)
{
    m_lastItem = m_view ? m_view->AddLine(line, -1) : -1;
    state = FilterLine(line, state);
}

int COutputFilter::FilterRun()
{
    // The pipe is read in chunks of whatever has arrived; every line that a chunk completes goes
    // to the view and the filter at once, so no complete line waits for more output.
    std::string line;
    int state = 0;
    bool afterLineEnd = false;
    char buffer[4096];
    for (;;) {
        struct pollfd waits[2] = {{m_readFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = ::poll(waits, m_stopFd >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (m_stopFd >= 0 && (waits[1].revents & POLLIN))
            break;
        ssize_t count = ::read(m_readFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i) {
            char c = buffer[i];
            if (c == '\r' || c == '\n') {
                // A run of line-end bytes ends one line: empty lines never reach the view.
                if (!afterLineEnd) {
                    EmitLine(line, state);
                    line.clear();
                }
                afterLineEnd = true;
            } else {
                line.push_back(c);
                afterLineEnd = false;
            }
        }
    }
    if (!line.empty())
        EmitLine(line, state);
    ::close(m_readFd);
    m_readFd = -1;
    return Finish() ? 0 : 1;
}
