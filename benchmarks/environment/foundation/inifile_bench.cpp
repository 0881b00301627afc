// Writes and reads a project file of 10,000 items through CIniFile, as the project does (one
// "Item%d" section of three keys per item), and prints the best and the median of several rounds
// against the target of 0.1 s for writing plus reading.
// Usage: inifile_bench [items] [rounds] [folder for the temporary file]
#include "inifile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string ItemSection(int index)
{
    return "Item" + std::to_string(index);
}

// The project's save: a cleared file filled section by section, then written.
bool WriteProject(const std::string& path, int items)
{
    CIniFile ini(path);
    ini.Clear();
    ini.SetString("FormatInfo", "Type", "OstrakineProjectInformation", true);
    ini.SetInt("FormatInfo", "Version", 1, true);
    ini.SetInt("ProjectInfo", "ItemCount", items + 1, true);
    // Index 0 is the root, which is never written.
    for (int i = 1; i <= items; ++i) {
        const std::string section = ItemSection(i);
        const bool folder = i % 10 == 1;
        const std::string path = "/src/module" + std::to_string(i / 10) +
                                 (folder ? std::string() : "/file" + std::to_string(i) + ".c");
        ini.SetInt(section, "Type", folder ? 1 : 2, true);
        ini.SetString(section, "Path", path, true);
        ini.SetString(section, "File",
                      "src\\module" + std::to_string(i / 10) +
                          (folder ? std::string() : "\\file" + std::to_string(i) + ".c"),
                      true);
    }
    return ini.Save();
}

// The project's open: the file loaded, then every item read by its index.
long long ReadProject(const std::string& path)
{
    CIniFile ini(path);
    if (!ini.Load())
        return -1;
    if (ini.GetString("FormatInfo", "Type", "") != "OstrakineProjectInformation")
        return -1;
    const int count = ini.GetInt("ProjectInfo", "ItemCount", 0);
    long long bytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string section = ItemSection(i);
        const int type = ini.GetInt(section, "Type", -1);
        const std::string itemPath = ini.GetString(section, "Path", "");
        const std::string file = ini.GetString(section, "File", "");
        if (type == 1 || type == 2)
            bytes += static_cast<long long>(itemPath.size() + file.size());
    }
    return bytes;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string base = argc > 3 ? argv[3] : std::filesystem::temp_directory_path().string();
    const std::string path = base + "/inifile-bench-" + std::to_string(::getpid()) + ".osp";

    std::vector<double> writes;
    std::vector<double> reads;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (!WriteProject(path, items)) {
            std::fprintf(stderr, "the project file could not be written: %s\n", path.c_str());
            return 1;
        }
        const double write = Seconds(start);
        start = std::chrono::steady_clock::now();
        if (ReadProject(path) <= 0) {
            std::fprintf(stderr, "the project file could not be read back\n");
            std::filesystem::remove(path);
            return 1;
        }
        const double read = Seconds(start);
        writes.push_back(write);
        reads.push_back(read);
        totals.push_back(write + read);
    }
    const auto size = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    std::printf("project file of %d items (%.1f KB), %d rounds:\n", items, size / 1e3, rounds);
    std::printf("write (fill and save, flushed to disk): best %.4f s, median %.4f s\n",
                *std::min_element(writes.begin(), writes.end()), Median(writes));
    std::printf("read (load and every item's keys):      best %.4f s, median %.4f s\n",
                *std::min_element(reads.begin(), reads.end()), Median(reads));
    const double median = Median(totals);
    std::printf("write + read: best %.4f s, median %.4f s; target 0.1 s (%s)\n",
                *std::min_element(totals.begin(), totals.end()), median,
                median <= 0.1 ? "met" : "MISSED");
    return 0;
}
