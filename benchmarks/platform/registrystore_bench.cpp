// Times the registry store on a user hive that holds one 10 MB value beside a few small ones: a
// read of a small value, a write of a small value that is already stored, and a write that
// changes one. Each figure is the best of the runs, in milliseconds.
//
//   registrystore_bench [runs] [value MB]
#include "registrystore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{

double BestMs(int runs, const std::function<bool()>& step)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!step()) {
            std::fprintf(stderr, "registrystore_bench: a step failed\n");
            std::exit(1);
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long megabytes = argc > 2 ? std::max(1L, std::atol(argv[2])) : 10;
    char folder[] = "/tmp/registrystore_bench.XXXXXX";
    if (!::mkdtemp(folder)) {
        std::fprintf(stderr, "registrystore_bench: no temporary folder\n");
        return 1;
    }
    const std::string hive = std::string(folder) + "/user.reg";
    ::setenv("OSTRAKINE_HKCU", hive.c_str(), 1);
    const char* key = "Software\\Pellwick\\Ostrakine Development Environment\\Settings";
    {
        std::ofstream out(hive, std::ios::binary);
        out << "Windows Registry Editor Version 5.00\r\n\r\n"
            << "[HKEY_CURRENT_USER\\Software\\Pellwick\\Ostrakine Development Environment"
               "\\Recent File List]\r\n\"File1\"=\"/"
            << std::string(static_cast<size_t>(megabytes) << 20, 'b') << "\"\r\n\r\n"
            << "[HKEY_CURRENT_USER\\" << key << "]\r\n\"Small\"=dword:00000001\r\n\r\n";
    }
    const double read =
        BestMs(runs, [&] { return registry::GetDword(RegHive::CurrentUser, key, "Small") == 1u; });
    const double same =
        BestMs(runs, [&] { return registry::SetDword(RegHive::CurrentUser, key, "Small", 1); });
    unsigned next = 2;
    const double changed = BestMs(
        runs, [&] { return registry::SetDword(RegHive::CurrentUser, key, "Small", next++); });
    std::printf("registrystore_bench: best of %d runs, user hive with a %ld MB value\n", runs,
                megabytes);
    std::printf("  read of a small value             %9.1f ms\n", read);
    std::printf("  write of an unchanged small value %9.1f ms\n", same);
    std::printf("  write of a changed small value    %9.1f ms\n", changed);
    ::unlink(hive.c_str());
    ::unlink((hive + ".lock").c_str());
    ::rmdir(folder);
    return 0;
}
