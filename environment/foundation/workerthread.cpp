// Base of the worker threads of a build.
#include "workerthread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

// Runs a worker on a detached thread and reports its end through this state, which the object and
// the thread share by shared_ptr, so it outlives whichever lets go first. Start publishes the
// handle and Resume lets the body run; ThreadRoutine then calls Run and ExitInstance, optionally
// closes the handle and deletes the object, and marks the state finished last. m_handleLock guards
// the object's handle pointer, while the state's own lock guards its fields.
struct CWorkerThread::HandleState {
    std::mutex lock;
    std::condition_variable changed;
    bool suspended = true;
    bool finished = false;
    int exitCode = STILL_ACTIVE;
};

namespace
{
// Atomic because several workers may be started at once; the first gets 1, and -1 marks a worker
// without a thread.
std::atomic<int32_t> s_nextThreadId{1};
}

CWorkerThread::CWorkerThread(bool autoDelete) : m_autoDelete(autoDelete) {}

CWorkerThread::~CWorkerThread() = default;

// Called on the thread that calls Start, before the new thread exists; false cancels the start.
bool CWorkerThread::InitInstance()
{
    return true;
}

// Called on the worker thread after Run; what it returns becomes the exit code.
int CWorkerThread::ExitInstance(int result)
{
    return result;
}

std::shared_ptr<CWorkerThread::HandleState> CWorkerThread::GetHandle() const
{
    std::lock_guard<std::mutex> guard(m_handleLock);
    return m_handle;
}

bool CWorkerThread::Start(bool closeHandle, int priority, uint32_t /*stackSize*/,
                          uint32_t creationFlags)
{
    if (IsRunning())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_handleLock);
        m_closeHandle = closeHandle;
        // Dropped before InitInstance, so a failed start leaves no handle and Wait then returns
        // -1.
        m_handle.reset();
        m_threadId = -1;
    }
    if (!InitInstance())
        return false;

    auto state = std::make_shared<HandleState>();
    try {
        std::thread thread(&CWorkerThread::ThreadRoutine, this, state, priority);
        thread.detach();
    } catch (const std::system_error&) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_handleLock);
        m_handle = state;
        m_threadId = s_nextThreadId.fetch_add(1);
    }
    // Nothing may touch a member after Resume: an auto-deleting worker can finish and delete the
    // object before Resume returns. With CREATE_SUSPENDED the body waits until the caller resumes
    // it.
    if (!(creationFlags & CREATE_SUSPENDED))
        Resume();
    return true;
}

void CWorkerThread::ThreadRoutine(CWorkerThread* self, std::shared_ptr<HandleState> state,
                                  int priority)
{
    // Created suspended: the starting thread sets the fields before the body runs.
    {
        std::unique_lock<std::mutex> lock(state->lock);
        // The predicate makes a Resume that came before this wait count too.
        state->changed.wait(lock, [&] { return !state->suspended; });
    }
    SetCurrentThreadPriority(priority);

    int exitCode = -1;
    if (self) {
        const int result = self->Run();
        exitCode = self->ExitInstance(result);
        // Both flags are taken before the handle goes: once it is closed the owner sees the
        // thread as ended and may destroy the object at once.
        bool closeHandle;
        const bool autoDelete = self->m_autoDelete;
        {
            std::lock_guard<std::mutex> guard(self->m_handleLock);
            closeHandle = self->m_closeHandle;
        }
        if (closeHandle)
            self->CloseHandle();
        if (autoDelete)
            delete self;
    }
    // The handle becomes signalled only now, after the object was released: an owner that waits
    // for the thread may destroy the object as soon as the wait returns.
    std::lock_guard<std::mutex> guard(state->lock);
    state->exitCode = exitCode;
    state->finished = true;
    state->changed.notify_all();
}

bool CWorkerThread::IsRunning() const
{
    const auto state = GetHandle();
    if (!state)
        return false;
    // A zero time-out just tests the finished flag. A suspended thread counts as running; a handle
    // closed since the check above gives -1 and counts as ended.
    return Wait(0) == WAIT_TIMEOUT;
}

int CWorkerThread::Wait(uint32_t milliseconds) const
{
    // The local copy keeps the state alive during the wait, even if the worker closes the handle
    // or deletes the object meanwhile.
    const auto state = GetHandle();
    if (!state)
        return -1;
    std::unique_lock<std::mutex> lock(state->lock);
    if (milliseconds == INFINITE) {
        state->changed.wait(lock, [&] { return state->finished; });
        return WAIT_OBJECT_0;
    }
    const bool done = state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                              [&] { return state->finished; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool CWorkerThread::GetExitCode(int& exitCode) const
{
    const auto state = GetHandle();
    if (!state)
        return false;
    std::lock_guard<std::mutex> guard(state->lock);
    // A worker whose own result is 259 looks the same as a running one here.
    exitCode = state->finished ? state->exitCode : STILL_ACTIVE;
    return true;
}

int CWorkerThread::Resume()
{
    const auto state = GetHandle();
    if (!state)
        return -1;
    std::lock_guard<std::mutex> guard(state->lock);
    // Returns 1 if this call released the thread and 0 if it was already released.
    const int previous = state->suspended ? 1 : 0;
    state->suspended = false;
    state->changed.notify_all();
    return previous;
}

void CWorkerThread::CloseHandle()
{
    std::lock_guard<std::mutex> guard(m_handleLock);
    // Drops the object's reference only; a running thread keeps its own and goes on.
    m_handle.reset();
}
