// One child process over posix_spawn.
#include "process.h"

#include "childprocess.h"
#include "pathhelpers.h"
#include "processexception.h"

// Runs one child at a time through the childprocess functions. Both ways of creating end in
// CreateWithStdHandles, which records the pid, the created flag and the error; waiting, reading
// the exit code and terminating then work on that pid and refuse while the flag is false. The pid
// is handed to ReapChild on destruction or before another start.
CProcess::CProcess() = default;

CProcess::~CProcess()
{
    if (m_created)
        childprocess::ReapChild(m_pid);
}

bool CProcess::Create(const char* program, const char* arguments, int stdOutput, int stdError,
                      uint32_t creationFlags, const char* currentDirectory)
{
    return CreateWithStdHandles(program, arguments, -1, stdOutput, stdError, creationFlags,
                                currentDirectory);
}

bool CProcess::CreateWithStdHandles(const char* program, const char* arguments, int stdInput,
                                    int stdOutput, int stdError, uint32_t /*creationFlags*/,
                                    const char* currentDirectory)
{
    // Returns before any state changes: an earlier child and its last error stay as they were.
    if (!program)
        return false;
    if (m_created) {
        // One object, one process: release the earlier one first.
        childprocess::ReapChild(m_pid);
        m_created = false;
        m_pid = 0;
    }
    childprocess::StdHandles handles;
    handles.input = stdInput;
    handles.output = stdOutput;
    handles.error = stdError;
    pid_t pid = -1;
    // Paths reach the system in its own form; the arguments go to the program as they are.
    const int error = childprocess::Spawn(
        NativePath(program), childprocess::SplitArguments(arguments ? arguments : ""), handles,
        currentDirectory ? NativePath(currentDirectory) : std::string(), pid);
    m_lastError = error;
    m_created = error == 0;
    // The pid is 0 whenever no child is held, whatever the failed start left in the local.
    m_pid = m_created ? pid : 0;
    return m_created;
}

int CProcess::Wait(uint32_t milliseconds)
{
    if (!m_created)
        throw CProcessException(0);
    // INFINITE is passed as -1; merely widened it would be a limit of 4294967295 ms, about 49.7
    // days.
    const int64_t timeout = milliseconds == INFINITE ? -1 : static_cast<int64_t>(milliseconds);
    if (childprocess::WaitForExit(m_pid, timeout) != childprocess::WaitResult::Exited)
        throw CProcessException(0);
    return GetExitCode();
}

int CProcess::GetExitCode()
{
    int exitCode = 0;
    bool running = false;
    if (!m_created || !childprocess::PeekExitCode(m_pid, exitCode, running))
        throw CProcessException(0);
    // STILL_ACTIVE is 259, above any 8-bit exit status, so it can't be mistaken for a real one.
    return running ? STILL_ACTIVE : exitCode;
}

bool CProcess::Terminate()
{
    if (!m_created)
        return false;
    return childprocess::KillProcessGroup(m_pid);
}
