// Tests of the worker thread base: start, refusal while running, handle closing, exit codes,
// suspended starts and auto-delete.
#include "workerthread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// A thread whose body waits until the test lets it go.
class GateThread : public CWorkerThread
{
  public:
    explicit GateThread(bool autoDelete = false) : CWorkerThread(autoDelete) {}

    bool InitInstance() override
    {
        ++inits;
        return allowInit;
    }
    int Run() override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_open; });
        ++runs;
        return runResult;
    }
    int ExitInstance(int result) override
    {
        exitArgument = result;
        return result + 100;
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

    bool allowInit = true;
    int runResult = 7;
    std::atomic<int> inits{0};
    std::atomic<int> runs{0};
    std::atomic<int> exitArgument{-99};

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace

TEST(WorkerThread, NoHandleBeforeStart)
{
    GateThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Wait(0), -1);
    int code = 0;
    EXPECT_FALSE(thread.GetExitCode(code));
    EXPECT_EQ(thread.Resume(), -1);
    EXPECT_EQ(thread.GetThreadId(), -1);
    thread.CloseHandle();
}

TEST(WorkerThread, SecondStartRefusedWhileRunningThenAllowed)
{
    GateThread thread;
    ASSERT_TRUE(thread.Start(false));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Wait(20), WAIT_TIMEOUT);
    int code = 0;
    ASSERT_TRUE(thread.GetExitCode(code));
    EXPECT_EQ(code, STILL_ACTIVE);

    EXPECT_FALSE(thread.Start(false));
    EXPECT_EQ(thread.inits, 1); // the refused start never reached InitInstance

    thread.Open();
    EXPECT_EQ(thread.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(thread.IsRunning());
    // ExitInstance gets Run's result; the exit code is ExitInstance's result.
    EXPECT_EQ(thread.exitArgument, 7);
    ASSERT_TRUE(thread.GetExitCode(code));
    EXPECT_EQ(code, 107);

    // Finished: it may start again (the gate stays open, so it ends at once).
    thread.runResult = 1;
    ASSERT_TRUE(thread.Start(false));
    EXPECT_EQ(thread.Wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(thread.GetExitCode(code));
    EXPECT_EQ(code, 101);
    EXPECT_EQ(thread.runs, 2);
    thread.CloseHandle();
    EXPECT_EQ(thread.Wait(0), -1);
}

TEST(WorkerThread, CloseHandleFlagForgetsHandleAtEnd)
{
    GateThread thread;
    ASSERT_TRUE(thread.Start(true));
    EXPECT_TRUE(thread.IsRunning());
    thread.Open();
    // The thread closes its own handle; a wait either sees the end or no handle at all, and
    // never blocks on a handle that has gone.
    const int first = thread.Wait(INFINITE);
    EXPECT_TRUE(first == WAIT_OBJECT_0 || first == -1) << first;
    EXPECT_EQ(thread.Wait(INFINITE), -1);
    EXPECT_FALSE(thread.IsRunning());
    int code = 0;
    EXPECT_FALSE(thread.GetExitCode(code));
    EXPECT_EQ(thread.runs, 1);
}

TEST(WorkerThread, InitInstanceFalseRefusesStart)
{
    GateThread thread;
    thread.allowInit = false;
    EXPECT_FALSE(thread.Start(false));
    EXPECT_EQ(thread.inits, 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Wait(0), -1);
    EXPECT_EQ(thread.runs, 0);
}

TEST(WorkerThread, SuspendedStartRunsOnlyAfterResume)
{
    GateThread thread;
    thread.Open();
    ASSERT_TRUE(thread.Start(false, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED));
    EXPECT_EQ(thread.Wait(30), WAIT_TIMEOUT);
    EXPECT_EQ(thread.runs, 0);
    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_EQ(thread.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.Resume(), 0);
    thread.CloseHandle();
}

namespace
{

std::atomic<int> s_destroyed{0};

class SelfDeletingThread : public CWorkerThread
{
  public:
    SelfDeletingThread() : CWorkerThread(true) {}
    ~SelfDeletingThread() override { ++s_destroyed; }
    int Run() override { return 3; }
};

} // namespace

TEST(WorkerThread, AutoDeleteDestroysObjectWhenThreadEnds)
{
    s_destroyed = 0;
    auto* thread = new SelfDeletingThread;
    ASSERT_TRUE(thread->Start(false));
    // The object is gone once the thread ends, so nothing of it may be touched: poll the counter.
    for (int i = 0; i < 500 && s_destroyed == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(s_destroyed, 1);
}

namespace
{

class QuickThread : public CWorkerThread
{
  public:
    QuickThread() : CWorkerThread(false) {}
    int Run() override { return 0; }
};

} // namespace

TEST(WorkerThread, OwnerMayDestroyTheObjectAsSoonAsTheClosedHandleShowsTheEnd)
{
    // With the close-handle flag the thread's end shows as "no handle"; from then on the thread
    // must not touch the object, which its owner destroys at once (a fault here shows as a use
    // after free in the sanitizer build).
    for (int i = 0; i < 1000; ++i) {
        auto* thread = new QuickThread;
        ASSERT_TRUE(thread->Start(true));
        while (thread->IsRunning()) {
        }
        delete thread;
    }
}

namespace
{

int OwnNice()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

// Records its own nice value; the outer one starts an inner one one step below normal, as the
// build thread starts its pipe reader.
class NiceThread : public CWorkerThread
{
  public:
    explicit NiceThread(NiceThread* inner) : CWorkerThread(false), m_inner(inner) {}
    int Run() override
    {
        nice = OwnNice();
        if (m_inner) {
            if (!m_inner->Start(false, THREAD_PRIORITY_BELOW_NORMAL))
                return 1;
            m_inner->Wait(INFINITE);
            m_inner->CloseHandle();
        }
        return 0;
    }
    std::atomic<int> nice{-100};

  private:
    NiceThread* m_inner;
};

} // namespace

TEST(WorkerThread, BelowNormalIsOneStepBelowTheProcessEvenFromALoweredThread)
{
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    NiceThread inner(nullptr);
    NiceThread outer(&inner);
    ASSERT_TRUE(outer.Start(false, THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_EQ(outer.Wait(INFINITE), WAIT_OBJECT_0);
    outer.CloseHandle();
    const int expected = std::min(19, base + 5);
    EXPECT_EQ(outer.nice, expected);
    EXPECT_EQ(inner.nice, expected);
}
