// One child process: starting it with given standard descriptors, waiting for it, reading its
// exit code, ending its process group, and releasing it.
#pragma once

#include "waitcodes.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

class CProcess
{
  public:
    CProcess();
    // Releases a created process: an ended one is reaped, one that still runs goes on running
    // (and is reaped when it ends). Nothing for a process that was never created.
    virtual ~CProcess();

    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Starts program (the path exactly as given) with the arguments split by the Microsoft C
    // run-time rules, no shell. Standard input /dev/null; standard output and error the given
    // descriptors (negative: /dev/null). The child gets a new session and no other descriptor
    // of ours. currentDirectory null or empty: ours. False for a null program or when the start
    // failed (GetLastError tells why). The creation flags are accepted for the record: every
    // child gets its own session and process group.
    bool Create(const char* program, const char* arguments, int stdOutput, int stdError,
                uint32_t creationFlags, const char* currentDirectory);
    // As Create, with the standard input given too (negative: /dev/null).
    bool CreateWithStdHandles(const char* program, const char* arguments, int stdInput,
                              int stdOutput, int stdError, uint32_t creationFlags,
                              const char* currentDirectory);

    // Waits for the process to end and returns its exit code. Throws CProcessException (code 0)
    // when the wait ends otherwise (time-out or failure).
    int Wait(uint32_t milliseconds);
    // The exit code (the exit status, 128 plus the signal that ended it, or STILL_ACTIVE while
    // it runs). Throws CProcessException when the system cannot report it.
    int GetExitCode();

    // Ends the process and the process group that it leads at once. Safe at any time before
    // the object is destroyed: the pid stays reserved until then, so it can never reach a
    // recycled one. False when the process was not created or no longer exists.
    bool Terminate();

    bool IsCreated() const { return m_created; }
    pid_t GetProcessId() const { return m_pid; }
    // The errno value of the last failed start, 0 after a successful one.
    int GetLastError() const { return m_lastError; }

  private:
    pid_t m_pid = 0;
    bool m_created = false;
    int m_lastError = 0;
};
