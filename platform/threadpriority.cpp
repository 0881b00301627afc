// Scheduling priority of the calling thread.
#include "threadpriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool SetCurrentThreadPriority(int priority)
{
    if (priority >= THREAD_PRIORITY_NORMAL)
        return true;
    // On Linux the nice value belongs to each thread; PRIO_PROCESS with a thread id sets it for
    // that thread alone.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    if (base == -1 && errno != 0)
        return false;
    const int nice = std::min(19, base + 5 * -std::max(priority, -4));
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, nice) == 0;
}
