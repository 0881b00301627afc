// The pipe reader of a make run: classifies the lines of make's output (announced sources, the
// compilers' and the linker's errors and warnings, the DSP assembler's numbered messages, make's
// own failure), hands them on as records, counts errors and warnings and writes the summary.
#pragma once

#include "outputfilter.h"

#include <cstdint>
#include <string>
#include <vector>

class CBuildOutputFilter : public COutputFilter
{
  public:
    CBuildOutputFilter() = default;

    // Resets both counters.
    bool InitInstance() override;
    // "Results: %d Error(s), %d Warning(s)".
    std::string GetSummary() const override;
    int FilterLine(const std::string& line, int state) override;
    // Reports the pending record; true when no error was counted.
    bool Finish() override;

    // After the run, when the program ended with a non-zero status although no line of its
    // output was an error (a linker that failed with a message of no file and line): appends a
    // line that says so to the view, hands it over as an error record and counts it, and the
    // summary names the failure too. Nothing when an error was counted or the status is 0.
    void ReportFailedRun(const std::string& program, int exitStatus);

    uint32_t GetErrorCount() const { return m_errors; }
    uint32_t GetWarningCount() const { return m_warnings; }

    // The thirteen patterns, in the order in which they are tried; for tests and benchmarks.
    static const char* const s_patterns[13];

  private:
    // A file name from a compiler or an announcement, as the output document resolves it.
    static std::string TranslateFileName(const std::string& name);
    void ReportPending();

    uint32_t m_errors = 0;
    uint32_t m_warnings = 0;
    std::vector<std::string> m_announced; // announced sources; never popped
    std::string m_currentSource;
    COutputInfo m_pending;
    std::string m_failedRun; // what ReportFailedRun said, for the summary
};
