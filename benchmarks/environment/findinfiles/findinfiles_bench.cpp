// Searches a folder tree (by default /usr/include) for a literal text and a regular expression
// with the find-in-files engine and with grep -rnF / grep -rnE in the same run, compares their
// hit lines, and times sorting a set of 155,000 file paths.
// Usage: findinfiles_bench [folder]
#include "filegrep.h"
#include "filegrephandler.h"
#include "sortarray.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class Collector : public CFileGrepHandler
{
  public:
    void OnHit(CFileGrep*, const std::string& path, int line, const std::string& text) override
    {
        keys.push_back(path + ":" + std::to_string(line));
        bytes += text.size();
    }
    void OnFileUnreadable(CFileGrep*, const std::string&) override { ++unreadable; }
    void OnFinished(CFileGrep*, int) override {}

    std::vector<std::string> keys;
    size_t bytes = 0;
    int unreadable = 0;
};

// Runs grep (no shell) and keeps "path:line" of every hit line; files grep takes for binary
// are counted apart.
double RunGrep(const std::vector<std::string>& args, std::vector<std::string>& keys, int& binary)
{
    keys.clear();
    binary = 0;
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    FILE* out = ::fdopen(fds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    while ((length = ::getline(&line, &capacity, out)) > 0) {
        std::string text(line, static_cast<size_t>(length));
        if (text.rfind("Binary file ", 0) == 0) {
            ++binary;
            continue;
        }
        const size_t first = text.find(':');
        const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
        if (second != std::string::npos)
            keys.push_back(text.substr(0, second));
    }
    std::free(line);
    std::fclose(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Seconds(start);
}

double RunEngine(const std::string& folder, const std::string& text, unsigned flags,
                 Collector& collector)
{
    collector = Collector();
    CFileGrep grep;
    const auto start = Clock::now();
    grep.Start(&collector, text, "*.*", folder,
               flags | CFileGrep::kSubfolders | CFileGrep::kMatchCase);
    return Seconds(start);
}

void Compare(const char* what, const std::string& folder, const std::string& text, unsigned flags,
             const char* grepFlag, double limit)
{
    const int runs = 3;
    double engineBest = 1e9;
    double grepBest = 1e9;
    Collector collector;
    std::vector<std::string> grepKeys;
    int binary = 0;
    for (int i = 0; i < runs; ++i) {
        grepBest = std::min(
            grepBest, RunGrep({"grep", "-rn", grepFlag, "--", text, folder}, grepKeys, binary));
        engineBest = std::min(engineBest, RunEngine(folder, text, flags, collector));
    }
    std::set<std::string> ours(collector.keys.begin(), collector.keys.end());
    std::set<std::string> theirs(grepKeys.begin(), grepKeys.end());
    size_t onlyOurs = 0;
    size_t onlyTheirs = 0;
    for (const std::string& key : ours)
        onlyOurs += theirs.count(key) == 0;
    for (const std::string& key : theirs)
        onlyTheirs += ours.count(key) == 0;
    const double ratio = engineBest / grepBest;
    std::printf("%-8s \"%s\": engine %.3f s, grep %s %.3f s, ratio %.2f (target %.1f) %s\n", what,
                text.c_str(), engineBest, grepFlag, grepBest, ratio, limit,
                ratio <= limit ? "ok" : "OVER");
    std::printf("         hit lines: engine %zu, grep %zu (+%d binary files); only engine %zu, "
                "only grep %zu; unreadable %d\n",
                ours.size(), theirs.size(), binary, onlyOurs, onlyTheirs, collector.unreadable);
}

void SortPaths()
{
    // 155,000 paths in the shape of a source tree, in the order a folder walk would meet them.
    std::vector<std::string> paths;
    std::mt19937 random(17);
    for (int i = 0; paths.size() < 155000; ++i)
        for (int j = 0; j < 50; ++j)
            paths.push_back("/home/user/projects/unit/src/module" + std::to_string(random() % 997) +
                            "/part" + std::to_string(i) + "/file" + std::to_string(random()) +
                            ".c");
    paths.resize(155000);
    const auto start = Clock::now();
    CSortArray<std::string> set;
    for (const std::string& path : paths)
        set.Add(path);
    set.Sort(true, false);
    std::printf("sort     %d paths once: %.3f s\n", set.GetSize(), Seconds(start));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/usr/include";
    // Warm the cache once.
    Collector warm;
    RunEngine(folder, "zzqqxxyy", 0, warm);
    Compare("literal", folder, "uint32_t", 0, "-F", 1.5);
    Compare("regex", folder, "static inline [a-z_]+ \\*?[a-z_]+\\(", CFileGrep::kRegularExpression,
            "-E", 3.0);
    SortPaths();
    return 0;
}
