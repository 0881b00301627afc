// The pipe reader of a build: a worker thread that owns the read end of a child's output pipe,
// splits the bytes into lines, appends each line to the output view and hands it to FilterLine.
#pragma once

#include "outputinforeceiver.h"
#include "outputlinesink.h"
#include "workerthread.h"

#include <cstdint>
#include <string>

class COutputFilter : public CWorkerThread
{
  public:
    COutputFilter();
    // Closes the read end when the thread never ran.
    ~COutputFilter() override;

    // Stores the receiver and the view, makes the pipe, keeps its read end and gives the write
    // end to the caller, and starts the thread. The caller passes the write end to the child
    // and closes its copy once the child has ended; the thread then reads to the end of the
    // pipe and ends. False when the pipe or the thread cannot be made (writeEnd is then -1).
    bool StartFilter(int& writeEnd, COutputInfoReceiver* receiver, COutputLineSink* view,
                     bool closeHandle, int priority, uint32_t stackSize = 0);

    int Run() override;

    // From any thread: the run stops reading the pipe soon, even while a program still holds
    // its write end (one that a stopped build left behind), and ends as at the end of the pipe.
    void StopReading();

    // The text that the build writes after the run; empty for the plain filter.
    virtual std::string GetSummary() const;
    // Called once for each line with the state that the previous call returned (0 with the
    // first line).
    virtual int FilterLine(const std::string& line, int state);
    // Called after the last line; true for success.
    virtual bool Finish();

  protected:
    // Reads the pipe to its end; 0 when Finish reported success, else 1.
    int FilterRun();
    // The index of the line just appended to the view, -1 without a view.
    int GetLastItem() const { return m_lastItem; }

    COutputInfoReceiver* m_receiver = nullptr;
    COutputLineSink* m_view = nullptr;

  private:
    void EmitLine(const std::string& line, int& state);

    int m_readFd = -1;
    int m_stopFd = -1; // an event that StopReading signals
    int m_lastItem = -1;
};
