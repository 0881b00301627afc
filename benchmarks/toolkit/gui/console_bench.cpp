// Console output speed: console text in lines of 60 characters goes through the console's link
// (CTerminalLink::ShowConsoleText) into an offscreen console, one message of the link's largest
// size at a time, as the unit's console-text messages arrive. Prints the characters per second and
// the time per message, once without a log and once with every byte logged (the best of the runs,
// and each message's shortest time over the runs); and the time a paint of the whole console takes
// from its picture.
//
// Usage: console_bench [megabytes, default 1] [runs, default 3]
#include "linkprotocol.h"
#include "terminalwnd.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    std::vector<double> chunkUs;
    std::vector<double> paintUs;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

std::string ConsoleText(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 64);
    for (unsigned line = 0; text.size() < bytes; ++line) {
        char number[16];
        std::snprintf(number, sizeof number, "%06u ", line);
        std::string row = number;
        while (row.size() < 60)
            row += char('A' + (row.size() + line) % 26);
        text += row + "\r\n";
    }
    text.resize(bytes);
    return text;
}

Run RunOnce(CTerminalWnd& console, const std::string& text, const char* logPath)
{
    Run run;
    console.Buffer().Clear();
    console.OpenLog(logPath ? std::optional<std::string>(logPath) : std::nullopt);
    QImage screen(console.viewport()->size(), QImage::Format_RGB32);
    // A console-text message carries its reply code and at most this much text.
    const size_t chunk = LINK_MAX_MESSAGE - 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const Clock::time_point start = Clock::now();
    for (size_t offset = 0, n = 0; offset < text.size(); offset += chunk, ++n) {
        const size_t length = std::min(chunk, text.size() - offset);
        const Clock::time_point before = Clock::now();
        console.Link().ShowConsoleText(bytes + offset, length);
        run.chunkUs.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        // The window repaints about every tenth message at 10,000 lines a second and 60 frames.
        if (n % 10 == 9) {
            const Clock::time_point paint = Clock::now();
            QPainter painter(&screen);
            console.Screen().Paint(painter, QRegion(screen.rect()));
            run.paintUs.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - paint).count());
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    console.OpenLog(std::nullopt);
    return run;
}

void Print(const char* name, size_t bytes, const Run& run)
{
    const double rate = double(bytes) / run.seconds;
    const size_t over = size_t(
        std::count_if(run.chunkUs.begin(), run.chunkUs.end(), [](double us) { return us > 2000; }));
    double sum = 0;
    for (double us : run.chunkUs)
        sum += us;
    std::printf("%-12s %9.0f chars/s (%.2f MB/s)  per message: mean %.0f us, median %.0f us, "
                "p99 %.0f us, max %.0f us, over 2 ms: %zu of %zu  paint: median %.0f us, max %.0f "
                "us\n",
                name, rate, rate / 1e6, sum / double(run.chunkUs.size()),
                Percentile(run.chunkUs, 0.5), Percentile(run.chunkUs, 0.99),
                Percentile(run.chunkUs, 1.0), over, run.chunkUs.size(),
                Percentile(run.paintUs, 0.5), Percentile(run.paintUs, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QApplication app(argc, argv);

    CTerminalWnd console;
    console.show();
    QApplication::processEvents();
    const size_t bytes = size_t(megabytes * 1024 * 1024);
    const std::string text = ConsoleText(bytes);

    std::string logTemplate =
        (std::filesystem::temp_directory_path() / "console_bench_XXXXXX").string();
    char* logPath = logTemplate.data();
    const int fd = mkstemp(logPath);
    if (fd < 0) {
        std::perror("console_bench: temporary log");
        return 1;
    }
    close(fd);

    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1)
        load[0] = -1;
    std::printf("console_bench: %zu bytes of 60-character lines in messages of %zu bytes, "
                "console %d x %d cells of %d x %d pixels, %d runs, load average %.2f\n",
                bytes, LINK_MAX_MESSAGE - 1, console.Screen().VisibleColumns(),
                console.Screen().VisibleLines(), console.Screen().CellWidth(),
                console.Screen().CellHeight(), runs, load[0]);
    for (const char* log : {static_cast<const char*>(nullptr), static_cast<const char*>(logPath)}) {
        Run best;
        // Each message's shortest time over the runs: what is left when the scheduler's
        // interruptions of a loaded machine are taken out.
        std::vector<double> shortest;
        for (int i = 0; i < runs; ++i) {
            Run run = RunOnce(console, text, log);
            if (shortest.empty())
                shortest = run.chunkUs;
            for (size_t n = 0; n < shortest.size() && n < run.chunkUs.size(); ++n)
                shortest[n] = std::min(shortest[n], run.chunkUs[n]);
            if (i == 0 || run.seconds < best.seconds)
                best = std::move(run);
        }
        Print(log ? "with log" : "without log", bytes, best);
        double sum = 0;
        for (double us : shortest)
            sum += us;
        std::printf("%-12s each message's shortest time over the runs: total %.0f ms "
                    "(%.2f MB/s), max %.0f us, over 2 ms: %zu\n",
                    "", sum / 1000, double(bytes) / sum, Percentile(shortest, 1.0),
                    size_t(std::count_if(shortest.begin(), shortest.end(),
                                         [](double us) { return us > 2000; })));
    }
    unlink(logPath);
    std::printf("target: at least 2 MB/s, no message over 2 ms\n");
    return 0;
}
