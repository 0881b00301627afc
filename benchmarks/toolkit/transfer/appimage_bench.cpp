// Times LoadAppFile against the bare LZO call, and the MIDI writer and reader, on about 1 MiB.
#include "appimage.h"
#include "coldfireapp.h"
#include "midifile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include <lzo/lzo1x.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Builds one ColdFire executable in a test folder, then in each round times LoadAppFile next to a
// direct lzo1x_999_compress of the same loadable bytes and keeps the smallest figures of each
// side. If that succeeds, a pseudo-random image is written as a MIDI file and loaded back through
// the same LoadAppFile, now with MIDI files allowed. Both benchmarks return 0 or 1, which main
// passes on as the exit code after deleting the folder. The ratio is only printed against its
// target, so missing it does not fail the run.
double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor time of this thread: the machine may be busy with other work, which wall-clock time
// would count against whichever side it happened to hit.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int BenchLoadAppFile(const std::string& folder, int rounds)
{
    ColdFireAppOptions options;
    options.kind = ColdFireAppKind::Release;
    options.padBytes = 1024 * 1024 - 512;
    ColdFireApp app;
    std::string error;
    if (!BuildColdFireApp(folder, "large", options, app, error)) {
        std::fprintf(stderr, "cannot build the test application:\n%s\n", error.c_str());
        return 1;
    }
    std::printf("ColdFire executable: %zu loadable bytes (%s)\n", app.flat.size(),
                std::filesystem::path(app.elfPath).filename().c_str());

    // Incompressible input makes LZO output longer than its source, and the compressor does not
    // check the room it is given, so the buffer holds the worst case: 1,048,576 input bytes would
    // need 1,114,179.
    std::vector<uint8_t> out(app.flat.size() + app.flat.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    // Larger than any real measurement, so the first round replaces it. The minimum is kept
    // because interference can only add time.
    double bestLoad = 1e9;
    double bestBare = 1e9;
    double bestLoadCpu = 1e9;
    double bestBareCpu = 1e9;
    uint32_t compressed = 0;
    lzo_uint bareLength = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate the two so that both see the same machine.
        CAppImage image;
        auto start = Clock::now();
        double cpu = ThreadSeconds();
        if (!LoadAppFile(app.elfPath, image, MidiFiles::Refused)) {
            std::fprintf(stderr, "LoadAppFile refused the test application\n");
            return 1;
        }
        // The minima are independent: the best processor time and the best wall time may come from
        // different rounds.
        bestLoadCpu = std::min(bestLoadCpu, ThreadSeconds() - cpu);
        bestLoad = std::min(bestLoad, Seconds(start));
        compressed = image.m_imageSize;

        // Set again in each round, because the call overwrites it with the compressed length.
        bareLength = out.size();
        start = Clock::now();
        cpu = ThreadSeconds();
        if (lzo1x_999_compress(app.flat.data(), app.flat.size(), out.data(), &bareLength,
                               work.data()) != LZO_E_OK) {
            std::fprintf(stderr, "lzo1x_999_compress failed\n");
            return 1;
        }
        bestBareCpu = std::min(bestBareCpu, ThreadSeconds() - cpu);
        bestBare = std::min(bestBare, Seconds(start));
    }
    const double ratio = bestLoadCpu / bestBareCpu;
    std::printf("LoadAppFile:             %.3f s wall, %.3f s processor (best of %d), %u "
                "compressed bytes\n",
                bestLoad, bestLoadCpu, rounds, compressed);
    std::printf("bare lzo1x_999_compress: %.3f s wall, %.3f s processor (best of %d), %lu "
                "compressed bytes\n",
                bestBare, bestBareCpu, rounds, static_cast<unsigned long>(bareLength));
    std::printf("ratio LoadAppFile / bare (processor time): %.3f (target at most 1.10): %s\n",
                ratio, ratio <= 1.10 ? "met" : "NOT MET");
    std::printf("ratio LoadAppFile / bare (wall time):      %.3f\n", bestLoad / bestBare);
    return 0;
}

int BenchMidi(const std::string& folder, int rounds)
{
    // The largest image that a MIDI file may carry: just below 1 MiB.
    const uint32_t size = IMAGE_SIZE_LIMIT - 1;
    CAppImage image;
    ResetAppImage(image);
    image.m_kind = IMAGE_KIND_RELEASE;
    image.m_lowAddress = APP_LOW_LIMIT;
    image.m_highAddress = APP_LOW_LIMIT + 0x200000;
    image.m_entry = APP_LOW_LIMIT + 16;
    image.m_imageSize = size;
    image.m_image.reset(new uint8_t[size]);
    // The fixed seed gives the same bytes on each run, and unsigned overflow simply wraps. Bits 16
    // to 23 are taken because the low bits of such a generator repeat quickly; the lowest just
    // alternates.
    uint32_t state = 12345;
    for (uint32_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        image.m_image[i] = static_cast<uint8_t>(state >> 16);
    }
    // Runs last because the header is made from the image, whose fields and bytes must be filled
    // in by then.
    MakeImageHeader(image, image.m_header);

    const std::string path = folder + "/bench.mid";
    double bestWrite = 1e9;
    double bestRead = 1e9;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        if (!WriteMidiFile(path, image, nullptr)) {
            std::fprintf(stderr, "WriteMidiFile failed\n");
            return 1;
        }
        bestWrite = std::min(bestWrite, Seconds(start));

        CAppImage back;
        start = Clock::now();
        if (!LoadAppFile(path, back, MidiFiles::Allowed)) {
            std::fprintf(stderr, "the MIDI file did not read back\n");
            return 1;
        }
        bestRead = std::min(bestRead, Seconds(start));
    }
    // A megabyte is 1,000,000 bytes here, and image bytes are counted, not the size of the MIDI
    // file: 1,048,575 bytes in 0.01 s print as about 104.9 MB/s.
    const double megabytes = size / 1e6;
    std::printf("MIDI write of %u image bytes: %8.4f s, %7.1f MB/s (file of %ju bytes)\n", size,
                bestWrite, megabytes / bestWrite,
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("MIDI read  of %u image bytes: %8.4f s, %7.1f MB/s\n", size, bestRead,
                megabytes / bestRead);
    return 0;
}

} // namespace

int main()
{
    // Checked before the folder is made, so this exit leaves nothing to remove.
    if (!HaveColdFireTools()) {
        std::fprintf(stderr, "the m68k cross tools (gcc-m68k-linux-gnu) are needed\n");
        return 1;
    }
    const std::string folder = MakeTestFolder("appimage-bench");
    if (folder.empty())
        return 1;
    int rc = BenchLoadAppFile(folder, 7);
    if (rc == 0)
        rc = BenchMidi(folder, 5);
    // Reached after failures too, since the benchmarks report them by return value.
    std::filesystem::remove_all(folder);
    return rc;
}
