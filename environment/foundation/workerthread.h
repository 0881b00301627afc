// Base of the worker threads of a build: starts a thread that runs Run and ExitInstance, keeps a
// handle of its own to it for watching and waiting, and can close that handle or delete the
// object when the thread ends.
#pragma once

#include "threadpriority.h"
#include "waitcodes.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CWorkerThread
{
  public:
    explicit CWorkerThread(bool autoDelete);
    // Neither stops nor waits for the thread; an owner must not destroy the object while its
    // thread runs.
    virtual ~CWorkerThread();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Called on the starting thread before the new thread exists; false refuses the start.
    virtual bool InitInstance();
    // The thread's body.
    virtual int Run() = 0;
    // Called on the new thread after Run with its result; the result is the thread's exit code.
    virtual int ExitInstance(int result);

    // Refused while the thread of an earlier start runs, when InitInstance refuses, or when no
    // thread can be made. closeHandle: the thread closes the object's handle when it ends.
    // priority: THREAD_PRIORITY_*. The stack size is the system's (0 asks for the default; other
    // values are taken as a hint and not applied). CREATE_SUSPENDED in creationFlags leaves the
    // thread suspended until Resume.
    bool Start(bool closeHandle = true, int priority = THREAD_PRIORITY_NORMAL,
               uint32_t stackSize = 0, uint32_t creationFlags = 0);

    // True while the thread runs (a zero wait times out); false without a handle.
    bool IsRunning() const;
    // WAIT_OBJECT_0 when the thread has ended, WAIT_TIMEOUT when the time ran out; -1 without
    // a handle. INFINITE waits without a limit.
    int Wait(uint32_t milliseconds) const;
    // The thread's exit code (STILL_ACTIVE while it runs); false without a handle.
    bool GetExitCode(int& exitCode) const;
    // Resumes a thread started suspended: the previous suspend count (1 or 0); -1 without a
    // handle.
    int Resume();
    // Closes the handle and forgets it; nothing without a handle.
    void CloseHandle();

    // The thread id of the last start, -1 before the first.
    int32_t GetThreadId() const { return m_threadId; }
    bool IsAutoDelete() const { return m_autoDelete; }

    // The state behind a handle; shared by every holder of the handle so that a wait on a
    // thread whose handle was closed meanwhile stays safe.
    struct HandleState;

  private:
    static void ThreadRoutine(CWorkerThread* self, std::shared_ptr<HandleState> state,
                              int priority);
    std::shared_ptr<HandleState> GetHandle() const;

    mutable std::mutex m_handleLock; // guards m_handle: the thread may close it at its end
    std::shared_ptr<HandleState> m_handle;
    int32_t m_threadId = -1;
    bool m_autoDelete;
    bool m_closeHandle = true;
};
