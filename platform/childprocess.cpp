// Child processes over posix_spawn.
#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

// Starts child processes and follows them to their end. Spawn gives each child its own session,
// three standard streams and no other descriptors, and hands back a pid. WaitForExit and
// PeekExitCode look at the child's state without reaping it, so the pid stays reserved and the
// exit code can be read repeatedly. ReapChild comes last, since afterwards the system may give the
// pid to another process. KillProcessGroup relies on the session made by Spawn, and the two split
// functions only cut up text.
extern char** environ;

namespace childprocess
{

// Splits a command line by the quoting rules of Windows programs: blanks part arguments except
// inside quotes, and backslashes are special only before a quote. An empty pair of quotes gives an
// empty argument, and a quote left open runs to the end of the text.
std::vector<std::string> SplitArguments(std::string_view arguments)
{
    std::vector<std::string> result;
    size_t i = 0;
    const size_t n = arguments.size();
    for (;;) {
        while (i < n && (arguments[i] == ' ' || arguments[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = arguments[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && arguments[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && arguments[i] == '"') {
                    // Before a quote, each pair of backslashes stands for one, and an odd one left
                    // over makes the quote literal. Three backslashes and a quote give one
                    // backslash and a quote character; two and a quote give one backslash, and the
                    // quote then opens or closes quoting.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // An even run leaves the quote to the code below.
                } else {
                    // With no quote after them backslashes stand for themselves, so C:\dir\file
                    // needs no doubling.
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote, and the quoted part goes on.
                if (quoted && i + 1 < n && arguments[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        result.push_back(std::move(arg));
    }
    return result;
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty folder.
std::vector<std::string> SplitSearchPath(std::string_view path)
{
    std::vector<std::string> folders;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        // At the last part end is npos; the length is then far too large, and substr cuts it to
        // what is left.
        folders.emplace_back(path.substr(start, end - start));
        if (end == std::string_view::npos)
            return folders;
        start = end + 1;
    }
}

namespace
{

// A descriptor of ours for a child's standard stream: a private copy at 3 or above (so that the
// dup2 in the child always clears close-on-exec), or /dev/null.
int ChildCopy(int fd, int flags)
{
    // A copy at 3 or above also keeps the child's dup2 calls apart: filling stream 0, 1 or 2 can
    // never overwrite a source that a later call still needs.
    if (fd >= 0)
        return fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", flags | O_CLOEXEC);
    if (null < 0 || null >= 3)
        return null;
    // One of our own standard descriptors was closed: move the copy out of their way.
    const int moved = fcntl(null, F_DUPFD_CLOEXEC, 3);
    close(null);
    return moved;
}

} // namespace

// Returns 0 and sets pid, or returns an errno value and leaves pid at -1. The caller's own handles
// stay open; only the private copies are closed here.
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const StdHandles& handles, const std::string& currentDirectory, pid_t& pid)
{
    pid = -1;
    int fds[3] = {ChildCopy(handles.input, O_RDONLY), ChildCopy(handles.output, O_WRONLY),
                  ChildCopy(handles.error, O_WRONLY)};
    auto closeCopies = [&] {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    };
    for (int fd : fds) {
        if (fd < 0) {
            const int error = errno ? errno : EBADF;
            closeCopies();
            return error;
        }
    }

    // A relative program path names a file from our working directory, as given; the child's
    // change of directory happens before its exec and must not move it.
    std::string executable = program;
    if (!program.empty() && program[0] != '/' && !currentDirectory.empty()) {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) {
            const int cwdError = errno;
            closeCopies();
            return cwdError;
        }
        executable = std::string(cwd) + "/" + program;
        free(cwd);
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    // The child sees the program's name as the caller gave it, even when the file is started
    // through the absolute path built above.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : arguments)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    int error = 0;
    for (int target = 0; target < 3 && error == 0; ++target)
        error = posix_spawn_file_actions_adddup2(&actions, fds[target], target);
    // Runs after the three dup2 calls, whose sources lie in the range it closes. It also keeps out
    // descriptors that were opened without close-on-exec.
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0 && !currentDirectory.empty())
        error = posix_spawn_file_actions_addchdir_np(&actions, currentDirectory.c_str());

    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, and so does a blocked one. Default handling and
    // an empty mask keep our own signal setup from reaching the child.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    if (error == 0)
        error = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attr, &empty);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (error == 0) {
        pid_t child = -1;
        error = posix_spawn(&child, executable.c_str(), &actions, &attr, argv.data(), environ);
        if (error == 0)
            pid = child;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    closeCopies();
    return error;
}

namespace
{

// WNOWAIT leaves the ended child waitable, so later calls find the same result. False with failed
// unset means that it still runs; failed is set on a real error, such as a pid that is not our
// child.
bool ExitedWithoutReaping(pid_t pid, siginfo_t& info, int extraFlags, bool& failed)
{
    failed = false;
    for (;;) {
        // With WNOHANG, waitid also returns 0 when the child still runs. The cleared si_pid tells
        // the two cases apart.
        info = {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | extraFlags) == 0)
            return info.si_pid == pid;
        if (errno != EINTR) {
            failed = true;
            return false;
        }
    }
}

// Gives a descriptor that poll reports as readable once the process ends, or -1 where the system
// has none; WaitForExit then falls back to short sleeps.
int PidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

// A negative timeout waits without limit, and zero only looks. The child is not reaped in either
// case.
WaitResult WaitForExit(pid_t pid, int64_t timeoutMs)
{
    if (pid <= 0)
        return WaitResult::Failed;
    siginfo_t info;
    bool failed = false;
    if (timeoutMs < 0) {
        const bool exited = ExitedWithoutReaping(pid, info, 0, failed);
        return exited ? WaitResult::Exited : WaitResult::Failed;
    }
    if (ExitedWithoutReaping(pid, info, WNOHANG, failed))
        return WaitResult::Exited;
    if (failed)
        return WaitResult::Failed;

    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int pidfd = PidfdOpen(pid);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            // The cap of 60000 ms keeps the value within an int; a longer wait just goes round
            // again. The result of poll is not used, since the check below decides.
            poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 60000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 5)));
        }
        if (ExitedWithoutReaping(pid, info, WNOHANG, failed)) {
            if (pidfd >= 0)
                close(pidfd);
            return WaitResult::Exited;
        }
        if (failed)
            break;
    }
    if (pidfd >= 0)
        close(pidfd);
    if (failed)
        return WaitResult::Failed;
    // One last look, so that a child that ended just as the time ran out counts as exited.
    return ExitedWithoutReaping(pid, info, WNOHANG, failed)
               ? WaitResult::Exited
               : (failed ? WaitResult::Failed : WaitResult::Timeout);
}

// Returns false only when the state cannot be read. While the child runs, running is true and
// exitCode stays 0, so check running first.
bool PeekExitCode(pid_t pid, int& exitCode, bool& running)
{
    exitCode = 0;
    running = false;
    if (pid <= 0)
        return false;
    siginfo_t info;
    bool failed = false;
    if (!ExitedWithoutReaping(pid, info, WNOHANG, failed)) {
        if (failed)
            return false;
        running = true;
        return true;
    }
    // A child ended by a signal gets 128 plus the signal's number, as in a shell: SIGKILL, number
    // 9, gives 137.
    exitCode = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

// Gives up the pid without blocking the caller. Read the exit code before this call, as it is lost
// here.
void ReapChild(pid_t pid)
{
    if (pid <= 0)
        return;
    siginfo_t info;
    bool failed = false;
    if (!ExitedWithoutReaping(pid, info, WNOHANG, failed) && !failed) {
        // Still running: it runs on to its end, as a released process does; a thread of ours
        // reaps it then so that no zombie stays behind.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool KillProcessGroup(pid_t pid)
{
    // Zero would make kill aim at our own process group, and a negative pid would turn into the id
    // of some single process.
    if (pid <= 0)
        return false;
    return kill(-pid, SIGKILL) == 0;
}

bool CreatePipe(int& readEnd, int& writeEnd)
{
    int fds[2];
    readEnd = writeEnd = -1;
    // Close-on-exec is set as the pipe is made, so a child started by another thread cannot
    // inherit an end. A stray write end would keep the reader from ever seeing the end of the
    // data.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

} // namespace childprocess
