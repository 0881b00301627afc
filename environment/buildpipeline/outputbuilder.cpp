// The build thread: runs the active build configuration's program (make) for Build, Rebuild All
// or Clean in the project folder, with its output classified by a build filter, and closes the
// output with the summary; Stop Build ends the run.
#include "outputbuilder.h"

#include "buildoutputfilter.h"
#include "process.h"
#include "processcommand.h"
#include "processexception.h"
#include "profilemap.h"
#include "resstrings.h"

#include <cstdio>
#include <unistd.h>

namespace
{

std::string ResString(unsigned id, const char* fallback)
{
    const char* text = FindResString(id);
    return text ? text : fallback;
}

// Formats a string resource that holds one "%s".
std::string FormatWithText(unsigned id, const char* fallback, const std::string& text)
{
    const std::string format = ResString(id, fallback);
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + text + format.substr(at + 2);
}

} // namespace

COutputBuilder::COutputBuilder() : CWorkerThread(false) {}

COutputBuilder::~COutputBuilder()
{
    if (IsRunning()) {
        StopBuild();
        Wait(INFINITE);
    }
}

bool COutputBuilder::StartBuild(int mode, COutputInfoReceiver* receiver, COutputLineSink* view,
                                const std::string& workingDirectory, int /*reserved*/, int priority)
{
    if (IsRunning())
        return false;
    m_mode = mode;
    m_receiver = receiver;
    m_view = view;
    m_workingDirectory = workingDirectory;

    const std::string name = g_profiles.GetActiveProfileName();
    const CProfile* profile = g_profiles.GetActiveProfile();
    if (!profile) {
        m_hasProfile = false;
        return false;
    }
    m_profile = *profile;
    m_hasProfile = true;

    if (m_receiver)
        m_receiver->ClearOutputInfos();
    if (m_view) {
        m_view->Clear();
        m_view->AddLine(
            FormatWithText(160, "--------------------Configuration: %s--------------------", name));
    }
    {
        std::lock_guard<std::mutex> lock(m_summaryLock);
        m_summary.clear();
    }
    // The cancel flag is cleared here, before the thread exists, so that a Stop pressed right
    // after the start is never overwritten by the thread.
    m_cancel = false;
    return Start(true, priority, 0, 0);
}

bool COutputBuilder::Build(COutputInfoReceiver* receiver, COutputLineSink* view,
                           const std::string& workingDirectory, int reserved, int priority)
{
    return StartBuild(BUILD_MODE_BUILD, receiver, view, workingDirectory, reserved, priority);
}

bool COutputBuilder::RebuildAll(COutputInfoReceiver* receiver, COutputLineSink* view,
                                const std::string& workingDirectory, int reserved, int priority)
{
    return StartBuild(BUILD_MODE_REBUILD_ALL, receiver, view, workingDirectory, reserved, priority);
}

bool COutputBuilder::Clean(COutputInfoReceiver* receiver, COutputLineSink* view,
                           const std::string& workingDirectory, int reserved, int priority)
{
    return StartBuild(BUILD_MODE_CLEAN, receiver, view, workingDirectory, reserved, priority);
}

void COutputBuilder::StopBuild()
{
    std::lock_guard<std::mutex> lock(m_processLock);
    m_cancel = true;
    // Ending the whole process group: a compiler that make started would otherwise keep the
    // pipe open, and the build would not end. A program that left the group (a daemon) may
    // still hold it: the filter stops reading, whatever holds the pipe.
    if (m_process)
        m_process->Terminate();
    if (m_filter)
        m_filter->StopReading();
}

void COutputBuilder::PublishProcess(CProcess* process, COutputFilter* filter)
{
    std::lock_guard<std::mutex> lock(m_processLock);
    m_process = process;
    m_filter = filter;
    // A stop that came while the process was being started finds it here.
    if (m_cancel) {
        if (m_process)
            m_process->Terminate();
        if (m_filter)
            m_filter->StopReading();
    }
}

std::string COutputBuilder::GetSummary() const
{
    std::lock_guard<std::mutex> lock(m_summaryLock);
    return m_summary;
}

void COutputBuilder::WaitForMake(CProcess& process)
{
    process.Wait(INFINITE);
}

int COutputBuilder::Run()
{
    if (!m_hasProfile)
        return -1;
    const char* goal = nullptr;
    if (m_mode == BUILD_MODE_REBUILD_ALL)
        goal = "rebuild";
    else if (m_mode == BUILD_MODE_CLEAN)
        goal = "clean";
    if (!RunMake(goal) || m_cancel)
        return -1;
    return 0;
}

bool COutputBuilder::RunMake(const char* goal)
{
    // A stop before the start: make is not started at all.
    if (m_cancel)
        return false;

    CBuildOutputFilter filter;
    int writeEnd = -1;
    if (!filter.StartFilter(writeEnd, m_receiver, m_view, false, THREAD_PRIORITY_BELOW_NORMAL, 0))
        return false;

    std::string arguments = m_profile.GetArgs();
    if (goal) {
        arguments += ' ';
        arguments += goal;
    }
    CProcessCommand command;
    command.SetCommandLine(m_profile.GetPath(), arguments);
    std::unique_ptr<CProcess> process =
        command.Run(writeEnd, m_workingDirectory.c_str(), "", nullptr, -1);

    std::string summary;
    bool success = false;
    if (process) {
        PublishProcess(process.get(), &filter);
        bool waited = true;
        int makeStatus = 0;
        try {
            WaitForMake(*process);
            makeStatus = process->GetExitCode();
        } catch (const CProcessException&) {
            // Nothing says when make ends now: end it, so that the pipe closes and the filter
            // (and with it the build) ends, as a failure.
            waited = false;
            process->Terminate();
        }
        // make stays unreaped, and published, until its output has been read to the end: a
        // program that it left running may hold the pipe, and Stop Build must still reach
        // its group.
        ::close(writeEnd);
        filter.Wait(INFINITE);
        PublishProcess(nullptr, nullptr);
        process.reset();
        int exitCode = 1;
        if (filter.GetExitCode(exitCode)) {
            // Tools that fail with a message of no file and line leave only make's status to
            // tell: a failed make is never a build without errors.
            if (waited && !m_cancel && makeStatus != 0) {
                filter.ReportFailedRun(m_profile.GetPath(), makeStatus);
                exitCode = filter.GetErrorCount() == 0 ? exitCode : 1;
            }
            summary = filter.GetSummary();
            success = waited && exitCode == 0;
        } else {
            success = waited && makeStatus == 0;
        }
        filter.CloseHandle();
    } else {
        ::close(writeEnd);
        filter.Wait(INFINITE);
        filter.CloseHandle();
        summary = FormatWithText(162, "Error executing %s", m_profile.GetPath());
    }
    std::lock_guard<std::mutex> lock(m_summaryLock);
    m_summary = summary;
    return success;
}

int COutputBuilder::ExitInstance(int result)
{
    if (m_cancel) {
        if (m_view) {
            m_view->AddLine("");
            m_view->AddLine(ResString(163, "Building process cancelled by the user"));
        }
        m_lastResult = -1;
        return -1;
    }
    std::string summary = GetSummary();
    if (m_view && !summary.empty()) {
        m_view->AddLine("");
        m_view->AddLine(summary);
    }
    m_lastResult = result;
    return result;
}
