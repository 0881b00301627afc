// Child processes over posix_spawn: argument splitting, spawning into a new session, waiting
// without reaping, ending a process group, and the pipes that carry a child's output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace childprocess
{

// Splits an argument string as the Microsoft C run-time splits a command line: blanks and tabs
// separate, double quotes group (a doubled quote inside a quoted run is one literal quote),
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal quote, other
// backslashes are literal.
std::vector<std::string> SplitArguments(std::string_view arguments);

// The folders of a search path such as $PATH, in order; an empty entry (the current folder, to
// the shell) is kept as an empty string for the caller to judge.
std::vector<std::string> SplitSearchPath(std::string_view path);

// The descriptors that a child gets. A negative descriptor gives /dev/null.
struct StdHandles {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Starts program (the path exactly as given, never searched or re-split; a relative path counts
// from our working directory, not the child's) with argv[0] the program path and the arguments
// after it, the given standard descriptors, the working directory (empty: the caller's), a new
// session (its own process group, no controlling terminal), default signal dispositions and an
// empty signal mask. No other descriptor is inherited. Returns 0 with the pid, or the errno value
// of the failure (a program that cannot be executed included).
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const StdHandles& handles, const std::string& currentDirectory, pid_t& pid);

enum class WaitResult { Exited, Timeout, Failed };

// Waits for the child to end without reaping it, so that its pid (and its process group) stays
// reserved until ReapChild. A negative timeout waits without limit.
WaitResult WaitForExit(pid_t pid, int64_t timeoutMs);

// The exit code of a child that has ended, without reaping it: its exit status, or 128 plus the
// signal that ended it. running is true (and the result 0) while it runs. False when the system
// cannot report it (no such child).
bool PeekExitCode(pid_t pid, int& exitCode, bool& running);

// Releases the child: reaps it when it has ended; a child that still runs goes on running and
// is reaped by a background thread when it ends. Never blocks.
void ReapChild(pid_t pid);

// Sends SIGKILL to the process group that the child leads. Only valid while the child is not
// reaped.
bool KillProcessGroup(pid_t pid);

// An anonymous pipe whose two ends are closed on exec (a child gets one end only through
// StdHandles). False, with errno kept, when it cannot be made.
bool CreatePipe(int& readEnd, int& writeEnd);

} // namespace childprocess
