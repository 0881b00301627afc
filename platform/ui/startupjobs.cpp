// Start-up work that the main window's first paint does not need, run once that paint is done.
#include "startupjobs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <utility>

namespace
{

// Jobs either go straight to Qt's event loop or, between Hold and Release, collect in one
// process-wide queue that Release empties in order. The queue has no lock, so these calls belong
// on one thread.
struct HeldJob {
    QPointer<QObject> context;
    std::function<void()> job;
};

struct Queue {
    bool held = false;
    std::deque<HeldJob> jobs;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

} // namespace

void CStartupJobs::Post(QObject* context, std::function<void()> job)
{
    Queue& queue = TheQueue();
    if (queue.held)
        queue.jobs.push_back({context, std::move(job)});
    else
        QTimer::singleShot(0, context, std::move(job));
}

void CStartupJobs::Hold()
{
    TheQueue().held = true;
}

void CStartupJobs::Release()
{
    Queue& queue = TheQueue();
    // The flag stays set while draining, so a job posted by a running job joins this same loop.
    while (!queue.jobs.empty()) {
        HeldJob next = std::move(queue.jobs.front());
        // Popped before it runs, since the job itself may append to the queue.
        queue.jobs.pop_front();
        if (next.context)
            next.job();
    }
    queue.held = false;
}

bool CStartupJobs::IsHeld()
{
    return TheQueue().held;
}
