// Speed of the build filter: 1,000,000 lines of recorded compiler output written through a real
// pipe into the filter thread with a line sink that keeps nothing; the same lines counted by
// grep -E -c -i with the same patterns, in the same run, for comparison.
#include "buildoutputfilter.h"
#include "cygwinmounts.h"
#include "outputlinesink.h"
#include "registrystore.h"
#include "waitcodes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Both rates divide this count by a time, so the generated text must hold exactly this many lines.
constexpr long kLines = 1000000;
// In lines a second: 1,000,000 lines reach it when the filter takes no more than about 2.86 s.
constexpr double kTarget = 350000.0;

// Drops the text, so the measured time holds no cost of storing or showing lines. AddLine returns
// the count before adding one: 0 for the first line, 1 for the next, as a list would number its
// rows.
class CNullLineSink : public COutputLineSink
{
  public:
    int AddLine(const std::string&, int) override { return m_count++; }
    void SetItemImage(int, int) override {}
    void Clear() override { m_count = 0; }

  private:
    int m_count = 0;
};

// Keeps only a tally, which main reads after the wait for the filter has returned.
class CCountingReceiver : public COutputInfoReceiver
{
  public:
    void AddOutputInfo(const COutputInfo&) override { ++m_records; }
    void ClearOutputInfos() override { m_records = 0; }
    long m_records = 0;
};

// A file that cannot be opened gives an empty vector, the same as an empty file; main stops on
// either.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Runs grep -E -c -i with every pattern over the file; the seconds it took, or -1.
double TimeGrep(const std::string& file, long& count)
{
    std::vector<std::string> args = {"grep", "-E", "-c", "-i"};
    // Each pattern gets its own -e, and grep -c counts a line once however many patterns it
    // matches.
    for (const char* pattern : CBuildOutputFilter::s_patterns) {
        args.push_back("-e");
        args.push_back(pattern);
    }
    args.push_back(file);
    // The pointers lead into the strings of args, so args must not change from here on. Building
    // the array before the fork leaves the child only descriptor calls and the exec.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execvp("grep", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    // Ends when no write end is open any more, which is why the parent closes its own copy first.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // grep exits with 1 when no line matches, which is still a valid count of 0; 2 is an error of
    // its own, and 127 comes from the child when the exec fails.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    count = std::atol(text.c_str());
    return Seconds(took);
}

} // namespace

int main()
{
    // The mounts as an installation seeds them: every absolute name goes through the root mount.
    char hives[] = "/tmp/ostrakine-bench-XXXXXX";
    if (!::mkdtemp(hives))
        return 1;
    const std::string folder = hives;
    ::setenv("OSTRAKINE_HKCU", (folder + "/user.reg").c_str(), 1);
    ::setenv("OSTRAKINE_HKLM", (folder + "/machine.reg").c_str(), 1);
    // The two variables above are set before this first registry call, and the mounts are read
    // only after both values are written.
    registry::SetString(RegHive::CurrentUser, CYGWIN_MOUNTS_KEY, "cygdrive prefix", "/cygdrive");
    registry::SetString(RegHive::CurrentUser, std::string(CYGWIN_MOUNTS_KEY) + "\\/", "native",
                        "/");
    ReadCygwinMounts();

    const std::vector<std::string> recorded =
        ReadLines(std::string(OSTRAKINE_BENCH_DATA) + "/compiler_output.txt");
    // Also keeps the remainder in the loop below from dividing by zero.
    if (recorded.empty()) {
        std::fprintf(stderr, "no recorded output\n");
        return 1;
    }
    std::string data;
    for (long i = 0; i < kLines; ++i) {
        data += recorded[static_cast<size_t>(i) % recorded.size()];
        data += '\n';
    }
    const std::string file = folder + "/output.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // grep reads it.
    std::ofstream(file, std::ios::binary) << data;

    CNullLineSink sink;
    CCountingReceiver receiver;
    CBuildOutputFilter filter;
    int writeEnd = -1;
    // The text is already in memory; the time covers starting the filter, the writing, the wait
    // and the closing.
    const auto start = std::chrono::steady_clock::now();
    if (!filter.StartFilter(writeEnd, &receiver, &sink, false, 0)) {
        std::fprintf(stderr, "the filter did not start\n");
        return 1;
    }
    // The writer stands for make: whatever the pipe takes, as fast as it takes it.
    std::thread writer([&] {
        size_t done = 0;
        while (done < data.size()) {
            const size_t chunk = std::min<size_t>(data.size() - done, 65536);
            ssize_t n = ::write(writeEnd, data.data() + done, chunk);
            if (n <= 0)
                break;
            // A pipe may take less than the chunk offered, so the next write starts after the
            // bytes really taken.
            done += static_cast<size_t>(n);
        }
        ::close(writeEnd);
    });
    // The writer closes the write end as it finishes; after the join the filter has all its input
    // and can reach the end of it.
    writer.join();
    filter.Wait(INFINITE);
    filter.CloseHandle();
    const double filterSeconds = Seconds(std::chrono::steady_clock::now() - start);
    const double filterRate = kLines / filterSeconds;

    long grepCount = 0;
    // Runs after the filter is done, so the two do not compete for the processor.
    const double grepSeconds = TimeGrep(file, grepCount);

    std::printf("build filter: %ld lines in %.3f s: %.0f lines/s (target %.0f: %s)\n", kLines,
                filterSeconds, filterRate, kTarget, filterRate >= kTarget ? "met" : "MISSED");
    std::printf("  %ld records, %u errors, %u warnings\n", receiver.m_records,
                filter.GetErrorCount(), filter.GetWarningCount());
    // A failed run returned -1 and costs only the comparison, not the filter's figures.
    if (grepSeconds > 0) {
        std::printf("grep -E -c -i, same patterns: %.3f s: %.0f lines/s, %ld matching lines\n",
                    grepSeconds, kLines / grepSeconds, grepCount);
        // Below 1 the filter was the faster: 2 s against 4 s gives 0.50.
        std::printf("filter time / grep time: %.2f\n", filterSeconds / grepSeconds);
    } else {
        std::printf("grep could not be run\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // A missed target shows only in the printed text, not in the exit code.
    return 0;
}
