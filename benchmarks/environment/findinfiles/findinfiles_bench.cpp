// Searches a folder tree (by default /usr/include) for a set of patterns (a literal text, regular
// expressions with and without plain text, alternation, a repeated class, case-insensitive, whole
// word, anchored) with the find-in-files engine and with grep -rnF / grep -rnE in the same run,
// best of interleaved runs, compares their hit lines, prints the ratio to grep with MET or
// MISSED against its target, and times sorting a set of 155,000 file paths.
// The engine follows symbolic links met in the walk (each folder once) and grep -r does not, so
// both search a copy of the tree without its links: then they read the same files under the same
// paths and their hit lines must be equal. grep runs in the C locale and reads every file as text
// (-a), as the engine does.
// Usage: findinfiles_bench [folder] [folder for the copy]
#include "filegrep.h"
#include "filegrephandler.h"
#include "sortarray.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
        order.emplace_back(path, line);
        bytes += text.size();
    }
    void OnFileUnreadable(CFileGrep*, const std::string&) override { ++unreadable; }
    void OnFinished(CFileGrep*, int) override {}

    std::vector<std::string> keys;
    std::vector<std::pair<std::string, int>> order;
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
    // Bytes, as the engine sees them: no multibyte decoding.
    std::vector<std::string> environment{"LC_ALL=C"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("LC_ALL=", 0) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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
    grep.Start(&collector, text, "*.*", folder, flags | CFileGrep::kSubfolders);
    return Seconds(start);
}

// grepFlags: grep's options for the same search ("-F" or "-E", with "-i" or "-w" as flags has
// them). The best of the interleaved runs counts for each side.
void Compare(const char* what, const std::string& folder, const std::string& text, unsigned flags,
             const std::string& grepFlags, double limit, int runs = 3)
{
    double engineBest = 1e9;
    double grepBest = 1e9;
    Collector collector;
    std::vector<std::string> grepKeys;
    int binary = 0;
    for (int i = 0; i < runs; ++i) {
        grepBest =
            std::min(grepBest, RunGrep({"grep", "-rna" + grepFlags.substr(1), "--", text, folder},
                                       grepKeys, binary));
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
    char target[32] = "no target";
    if (limit > 0)
        std::snprintf(target, sizeof target, "target %.1f", limit);
    std::printf("%-9s \"%s\": engine %.3f s, grep %s %.3f s, ratio %.2f (%s) %s\n", what,
                text.c_str(), engineBest, grepFlags.c_str(), grepBest, ratio, target,
                limit <= 0       ? ""
                : ratio <= limit ? "MET"
                                 : "MISSED");
    // The engine reports in path order, each file's lines in order: the order of a line-by-line
    // search of the sorted file list.
    const bool ordered = std::is_sorted(collector.order.begin(), collector.order.end());
    std::printf("         hit lines: engine %zu, grep %zu (+%d binary files); only engine %zu, "
                "only grep %zu; unreadable %d; %s; engine order %s\n",
                ours.size(), theirs.size(), binary, onlyOurs, onlyTheirs, collector.unreadable,
                ours == theirs && binary == 0 ? "EQUAL" : "DIFFERENT",
                ordered ? "sorted" : "NOT SORTED");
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
    const std::string source = argc > 1 ? argv[1] : "/usr/include";
    std::string copy =
        (argc > 2 ? std::string(argv[2]) : std::filesystem::temp_directory_path().string()) +
        "/findinfiles-bench-XXXXXX";
    if (::mkdtemp(copy.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = copy + "/tree";
    std::error_code error;
    std::filesystem::copy(source, folder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::skip_symlinks,
                          error);
    if (error) {
        std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), error.message().c_str());
        std::filesystem::remove_all(copy, error);
        return 1;
    }
    std::printf("searching a copy of %s without its symbolic links\n", source.c_str());
    // Warm the cache once.
    Collector warm;
    RunEngine(folder, "zzqqxxyy", 0, warm);
    // Every kind of pattern within 1.5 times grep; a literal text ahead of it.
    const unsigned re = CFileGrep::kRegularExpression;
    const unsigned exact = CFileGrep::kMatchCase;
    Compare("literal", folder, "uint32_t", exact, "-F", 1.0);
    Compare("regex", folder, "static inline [a-z_]+ \\*?[a-z_]+\\(", re | exact, "-E", 1.5);
    // No plain text that every match holds: the expression runs on every line.
    Compare("no-lit", folder, "[a-z]+[0-9]+[A-Z]", re | exact, "-E", 1.5);
    Compare("altern", folder, "uint8_t|int16_t|ssize_t", re | exact, "-E", 1.5);
    Compare("class", folder, "[0-9A-F]{8,}", re | exact, "-E", 1.5);
    Compare("icase", folder, "struct stat", 0, "-Fi", 1.5);
    Compare("icase-re", folder, "define [a-z]+_h", re, "-Ei", 1.5);
    Compare("word", folder, "int", exact | CFileGrep::kWholeWord, "-Fw", 1.5);
    Compare("anchored", folder, "^#[ \t]*include <sys/", re | exact, "-E", 1.5);
    SortPaths();
    std::filesystem::remove_all(copy, error);
    return 0;
}
