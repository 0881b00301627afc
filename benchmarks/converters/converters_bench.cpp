// Times bin2hdr on a 16 MiB file and cld2hdr on a CLD file of 4 Mi words, against xxd -i on the
// same input and dd writing the same number of bytes, and prints the figures, the ratios and
// the converters' peak memory.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

struct Timing {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs a program (stdout into a file when given) and measures its wall time and peak memory.
Timing Run(const std::vector<std::string>& args, const std::string& stdoutPath = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    Timing t;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return t;
    }
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.peakKiB = usage.ru_maxrss;
    t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

// One measured program: its command line and the file it writes.
struct Job {
    Job(std::vector<std::string> a, std::string out, bool stdoutToFile = false)
        : args(std::move(a)), output(std::move(out)), toStdout(stdoutToFile)
    {
    }
    std::vector<std::string> args;
    std::string output;
    bool toStdout = false;
    Timing best;
};

// Rounds over all jobs, one run of each per round, keeping each job's best time: the run least
// disturbed by the rest of the machine, with every job seeing the same spells of load. The file
// is removed before each run so that every run writes a new file, as make's would.
void RunRounds(std::vector<Job*> jobs, int rounds)
{
    for (int r = 0; r < rounds; ++r) {
        for (Job* job : jobs) {
            std::filesystem::remove(job->output);
            Timing t = Run(job->args, job->toStdout ? job->output : std::string());
            if (!t.ok) {
                job->best.ok = false;
                continue;
            }
            if (r == 0 || t.seconds < job->best.seconds)
                job->best.seconds = t.seconds;
            job->best.peakKiB = std::max(job->best.peakKiB, t.peakKiB);
            job->best.ok = r == 0 || job->best.ok;
        }
    }
}

uint64_t FileSize(const std::string& path)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// dd writing exactly the given number of bytes from /dev/zero in 1 MiB blocks, the last one
// shorter: the converters write 1 MiB at a time as well.
Job WriteFloor(const std::string& path, uint64_t bytes)
{
    return Job{{"dd", "if=/dev/zero", "of=" + path, "bs=1M", "count=" + std::to_string(bytes),
                "iflag=count_bytes"},
               path};
}

void Put(std::string& bytes, size_t at, uint32_t word)
{
    bytes[at] = static_cast<char>(word >> 24);
    bytes[at + 1] = static_cast<char>(word >> 16);
    bytes[at + 2] = static_cast<char>(word >> 8);
    bytes[at + 3] = static_cast<char>(word);
}

// A CLD file of the given number of data words in four sections (P, X, Y, L) and a few symbols.
std::string MakeCld(uint32_t words)
{
    const uint32_t sections = 4, optional = 36;
    const uint32_t perSection = words / sections;
    std::string file(28 + optional + 52 * sections, '\0');
    Put(file, 0, 0x2C8);
    Put(file, 4, sections);
    Put(file, 20, optional);
    Put(file, 24, 3);
    std::mt19937 random(1);
    const uint32_t codes[sections] = {0, 1, 2, 3};
    for (uint32_t s = 0; s < sections; ++s) {
        const size_t header = 28 + optional + 52 * s;
        Put(file, header + 8, 0);
        Put(file, header + 12, codes[s]);
        Put(file, header + 24, perSection);
        Put(file, header + 28, static_cast<uint32_t>(file.size()));
        const size_t at = file.size();
        file.resize(at + 4 * size_t{perSection});
        for (uint32_t i = 0; i < perSection; ++i)
            Put(file, at + 4 * size_t{i}, random() & 0xFFFFFF);
    }
    const uint32_t symbols = 16;
    Put(file, 12, static_cast<uint32_t>(file.size()));
    Put(file, 16, symbols);
    for (uint32_t i = 0; i < symbols; ++i) {
        const size_t at = file.size();
        file.resize(at + 32);
        file.replace(at, 4, "sym" + std::string(1, static_cast<char>('a' + i)));
        Put(file, at + 8, i * 16);
        Put(file, at + 20, 1);
    }
    return file;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void Report(const char* name, const Timing& t, uint64_t inputBytes, uint64_t outputBytes)
{
    std::printf("  %-28s %8.3f s  %8.1f MiB/s in  %8.1f MiB/s out  peak %7.1f MiB\n", name,
                t.seconds, inputBytes / t.seconds / 1048576.0, outputBytes / t.seconds / 1048576.0,
                t.peakKiB / 1024.0);
}

} // namespace

// The inputs: 16 MiB of random bytes and a CLD file of 4 Mi words.
int MakeInputs(const std::string& binIn, const std::string& cldIn)
{
    std::string bytes(16u << 20, '\0');
    std::mt19937_64 random(2);
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t r = random();
        for (int k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<char>(r >> (8 * k));
    }
    return WriteFile(binIn, bytes) && WriteFile(cldIn, MakeCld(4u << 20)) ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make-inputs")
        return MakeInputs(argv[2], argv[3]);
    // The converters lie in the folder above this program's.
    std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    std::filesystem::path binDir = self.parent_path().parent_path();
    const std::string bin2hdr = argc > 1 ? argv[1] : (binDir / "bin2hdr").string();
    const std::string cld2hdr = argc > 2 ? argv[2] : (binDir / "cld2hdr").string();
    const int runs = std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5;

    std::string tmp = std::filesystem::temp_directory_path() / "converters-bench-XXXXXX";
    if (!::mkdtemp(tmp.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string binIn = tmp + "/input.bin", cldIn = tmp + "/input.cld";
    const std::string binOut = tmp + "/bin.h", cldOut = tmp + "/cld.h",
                      cldLongOut = tmp + "/cldl.h";
    const std::string xxdOut = tmp + "/xxd.h", floorOut = tmp + "/floor.bin";

    // The inputs are made by a child process: a child's peak memory counts the memory of its
    // parent at the fork, so this process stays small.
    const uint64_t binSize = 16u << 20;
    const uint32_t cldWords = 4u << 20;
    if (!Run({self.string(), "--make-inputs", binIn, cldIn}).ok) {
        std::fprintf(stderr, "cannot write the inputs into %s\n", tmp.c_str());
        return 1;
    }
    const uint64_t cldSize = FileSize(cldIn);

    // Other work on the machine disturbs the figures: say how much there was.
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("Converters benchmark: best of %d interleaved runs, files in %s\n", runs,
                tmp.c_str());
    std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("  bin2hdr input %.1f MiB, cld2hdr input %u words (%.1f MiB)\n\n",
                binSize / 1048576.0, cldWords, cldSize / 1048576.0);

    Job binJob{{bin2hdr, "-quiet", binIn, binOut, "data"}, binOut};
    Job xxdJob{{"xxd", "-i", binIn}, xxdOut, true};
    Job cldJob{{cld2hdr, "-quiet", cldIn, cldOut, "dspCode"}, cldOut};
    Job cldLongJob{{cld2hdr, "-quiet", "-long", cldIn, cldLongOut, "dspCode"}, cldLongOut};
    // A first round gives the output sizes that the write floors write.
    RunRounds({&binJob, &cldJob, &cldLongJob}, 1);
    const uint64_t binOutSize = FileSize(binOut);
    const uint64_t cldOutSize = FileSize(cldOut);
    const uint64_t cldLongOutSize = FileSize(cldLongOut);
    Job binFloorJob = WriteFloor(floorOut, binOutSize);
    Job cldFloorJob = WriteFloor(floorOut, cldOutSize);
    Job cldLongFloorJob = WriteFloor(floorOut, cldLongOutSize);
    RunRounds(
        {&binJob, &binFloorJob, &xxdJob, &cldJob, &cldFloorJob, &cldLongJob, &cldLongFloorJob},
        runs);
    const uint64_t xxdOutSize = FileSize(xxdOut);
    const Timing &bin = binJob.best, &xxd = xxdJob.best, &binFloor = binFloorJob.best;
    const Timing &cld = cldJob.best, &cldFloor = cldFloorJob.best;
    const Timing &cldLong = cldLongJob.best, &cldLongFloor = cldLongFloorJob.best;

    if (!bin.ok || !xxd.ok || !cld.ok || !cldLong.ok || !binFloor.ok || !cldFloor.ok ||
        !cldLongFloor.ok) {
        std::fprintf(stderr,
                     "a run failed (bin2hdr %d, xxd %d, cld2hdr %d, cld2hdr -long %d, dd %d)\n",
                     bin.ok, xxd.ok, cld.ok, cldLong.ok, binFloor.ok && cldFloor.ok);
        std::filesystem::remove_all(tmp);
        return 1;
    }

    Report("bin2hdr", bin, binSize, binOutSize);
    Report("xxd -i", xxd, binSize, xxdOutSize);
    Report("dd, bin2hdr's output size", binFloor, 0, binOutSize);
    Report("cld2hdr", cld, cldSize, cldOutSize);
    Report("dd, cld2hdr's output size", cldFloor, 0, cldOutSize);
    Report("cld2hdr -long", cldLong, cldSize, cldLongOutSize);
    Report("dd, -long output size", cldLongFloor, 0, cldLongOutSize);

    const double xxdRatio = xxd.seconds / bin.seconds;
    const double binFloorRatio = bin.seconds / binFloor.seconds;
    const double cldFloorRatio = cld.seconds / cldFloor.seconds;
    const double cldLongFloorRatio = cldLong.seconds / cldLongFloor.seconds;
    const double binMemory = bin.peakKiB / 1024.0 - binSize / 1048576.0;
    const double cldMemory = std::max(cld.peakKiB, cldLong.peakKiB) / 1024.0 - cldSize / 1048576.0;
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };

    std::printf("\nRatios (targets in brackets)\n");
    std::printf("  xxd -i time / bin2hdr time, same input   %6.2f  (>= 5)    %s\n", xxdRatio,
                verdict(xxdRatio >= 5));
    std::printf("  bin2hdr / write floor                    %6.2f  (<= 1.5)  %s\n", binFloorRatio,
                verdict(binFloorRatio <= 1.5));
    std::printf("  cld2hdr / write floor                    %6.2f  (<= 1.5)  %s\n", cldFloorRatio,
                verdict(cldFloorRatio <= 1.5));
    std::printf("  cld2hdr -long / write floor              %6.2f  (<= 1.5)  %s\n",
                cldLongFloorRatio, verdict(cldLongFloorRatio <= 1.5));
    std::printf("  bin2hdr peak memory above its input      %6.1f MiB (<= 16)  %s\n", binMemory,
                verdict(binMemory <= 16));
    std::printf("  cld2hdr peak memory above its input      %6.1f MiB (<= 16)  %s\n", cldMemory,
                verdict(cldMemory <= 16));

    std::filesystem::remove_all(tmp);
    return 0;
}
