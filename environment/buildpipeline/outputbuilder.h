// The build thread: runs the active build configuration's program (make) for Build, Rebuild All
// or Clean in the project folder, with its output classified by a build filter, and closes the
// output with the summary; Stop Build ends the run.
#pragma once

#include "outputinforeceiver.h"
#include "outputlinesink.h"
#include "profile.h"
#include "workerthread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class COutputFilter;
class CProcess;

// What a build does.
enum BuildMode : int {
    BUILD_MODE_BUILD = 0,
    BUILD_MODE_REBUILD_ALL = 1, // goal "rebuild"
    BUILD_MODE_CLEAN = 2,       // goal "clean"
};

class COutputBuilder : public CWorkerThread
{
  public:
    COutputBuilder();
    // Stops a build that still runs and waits for it. The owner does that itself first, while
    // it keeps carrying out the calls that the build's threads make into the view.
    ~COutputBuilder() override;

    // On the user-interface thread: takes the active configuration of g_profiles, clears the
    // receiver's records and the view, writes the configuration line and starts the thread.
    // False, writing nothing, without an active configuration; false as well while a build
    // runs. reserved is ignored; priority is a THREAD_PRIORITY_* step.
    bool StartBuild(int mode, COutputInfoReceiver* receiver, COutputLineSink* view,
                    const std::string& workingDirectory, int reserved, int priority);
    bool Build(COutputInfoReceiver* receiver, COutputLineSink* view,
               const std::string& workingDirectory, int reserved, int priority);
    bool RebuildAll(COutputInfoReceiver* receiver, COutputLineSink* view,
                    const std::string& workingDirectory, int reserved, int priority);
    bool Clean(COutputInfoReceiver* receiver, COutputLineSink* view,
               const std::string& workingDirectory, int reserved, int priority);

    // On the user-interface thread: cancels the build and ends make together with every
    // program that it started (its whole process group), and stops reading make's output, so
    // that the build ends even when a program that left the group still holds the pipe. Safe
    // at any moment: a stop before make has started keeps make from starting; one after the
    // build has read its output to the end only cancels.
    void StopBuild();

    int Run() override;
    int ExitInstance(int result) override;

    // The line that closed the last run's output (empty before the first).
    std::string GetSummary() const;
    // The result of the last run that has ended: 0 success, -1 failure or cancel; 1 before
    // the first. The thread closes its own handle, so its exit code cannot be asked for.
    int GetLastResult() const { return m_lastResult; }

  protected:
    // Waits for make to end; throws CProcessException when the wait fails.
    virtual void WaitForMake(CProcess& process);

  private:
    bool RunMake(const char* goal);
    void PublishProcess(CProcess* process, COutputFilter* filter);

    COutputInfoReceiver* m_receiver = nullptr;
    COutputLineSink* m_view = nullptr;
    CProfile m_profile;
    bool m_hasProfile = false;
    std::string m_workingDirectory;
    int m_mode = BUILD_MODE_BUILD;

    // The make process of the current run and the filter that reads its output, for
    // StopBuild: set from the start of make until the filter has read to the end (make is
    // reaped only then, so its process group cannot be a recycled one), and withdrawn before
    // either object goes, under the lock that StopBuild takes.
    std::mutex m_processLock;
    CProcess* m_process = nullptr;
    COutputFilter* m_filter = nullptr;

    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_lastResult{1};
    mutable std::mutex m_summaryLock;
    std::string m_summary;
};
