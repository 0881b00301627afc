// Opening documents and addresses with xdg-open; starting programs with posix_spawn.
#include "shellopen.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child processes through Spawn and sees to it that each is waited for. ShellOpen polls its
// child until it ends or time runs out, and hands a child still running to ReapInBackground;
// SpawnDetached hands its child over at once. A child must have just one waiter, since a second
// would find nothing left to collect. ShellOpenAsync runs the blocking ShellOpen on its own thread
// and posts the result back. Children get this process's environment through environ.
extern char** environ;

namespace
{

// Reaps a child that nobody else waits for, so that it leaves no zombie behind.
void ReapInBackground(pid_t pid)
{
    // The thread blocks until the child ends, so each running child holds one thread. A wait
    // broken off by a signal is started again.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Gives the process id, or -1 with the reason in errorNumber, which is left untouched on success.
pid_t Spawn(const std::vector<std::string>& argv, bool searchPath, int* errorNumber)
{
    if (argv.empty() || argv.front().empty()) {
        if (errorNumber)
            *errorNumber = ENOENT;
        return -1;
    }
    // The pointers borrow the strings of argv, which must stay unchanged until the spawn call
    // returns. The list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes everything from descriptor 3 up in the child, so files and sockets open here do not
    // stay open there.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // In its own session the child is cut off from this program's terminal, so Ctrl+C there does
    // not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    // These functions return the error number instead of setting errno, so rc is what gets
    // reported.
    const int rc = searchPath ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                              : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (errorNumber)
            *errorNumber = rc;
        return -1;
    }
    return pid;
}

} // namespace

CShellResult ShellOpen(const std::string& target, int waitMs)
{
    CShellResult result;
    const pid_t pid = Spawn({"xdg-open", target}, true, &result.errorNumber);
    if (pid < 0)
        return result;
    result.started = true;
    // The steady clock keeps the wait right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        // The child is checked before the deadline, so even a waitMs of 0 looks at it once.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Death by a signal is reported as shells do it: signal 9 gives 137, which cannot pass
            // for success.
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return result;
        }
        // The status cannot be had, for example because the system already discarded it; the start
        // itself worked, so this counts as success.
        if (done < 0 && errno != EINTR) {
            result.exitStatus = 0;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Some openers stay with the program they started; that one has the target now.
            ReapInBackground(pid);
            result.exitStatus = 0;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ShellOpenAsync(const std::string& target, QObject* context,
                    std::function<void(const CShellResult&)> done)
{
    // The guard turns null when context is destroyed. It is also null when no context was given,
    // so a caller that wants done to run must pass one.
    QPointer<QObject> guard(context);
    std::thread([target, guard, done = std::move(done)] {
        const CShellResult result = ShellOpen(target);
        if (!done)
            return;
        // The answer is handed to the application object's thread, where the guard is read.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Queuing to the application object makes the check of the guard and the call of done one
        // step on that thread, so context cannot be destroyed there in between.
        QMetaObject::invokeMethod(
            app,
            [guard, done, result] {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

pid_t SpawnDetached(const std::vector<std::string>& argv, int* errorNumber)
{
    // PATH is not searched here: a bare program name is taken relative to the current folder.
    const pid_t pid = Spawn(argv, false, errorNumber);
    if (pid > 0)
        ReapInBackground(pid);
    return pid;
}
