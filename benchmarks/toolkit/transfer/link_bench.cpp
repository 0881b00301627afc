// Downloads a 200 KB image to the simulated unit over a pseudo-terminal and times the host's
// turnaround: from the listener taking an acknowledgement off the port to the next packet written.
// Prints the median and the 99th percentile, and what they mean for the payload rate at 57600 baud.
//
// Usage: link_bench [kilobytes of image, default 200] [runs, default 3]
// The simulated unit (sim_unit) is taken from the build's bin folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <condition_variable>
#include <vector>

#include "linktestsupport.h"

using namespace linktest;

namespace {

using Nanos = std::chrono::nanoseconds;

// The download link with clocks on it: the owner loop stamps each notification when the listener
// posts it, and every packet written while an acknowledgement is being handled gives one sample.
class TimedLink : public DownloadLink {
public:
    std::vector<double> samplesUs;
    Clock::time_point receivedAt{};
    bool pending = false;

    uint32_t Write(const void* buffer, size_t count, size_t* written, int timeoutMs) override
    {
        uint32_t result = DownloadLink::Write(buffer, count, written, timeoutMs);
        if (pending && !m_inMessage) {
            samplesUs.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - receivedAt).count());
            pending = false;
        }
        return result;
    }
    using CSerialPort::Write;

protected:
    void OnMessage(const uint8_t* message, size_t length) override
    {
        // Packets written for a reply are the answer to a message, not to an acknowledgement.
        m_inMessage = true;
        DownloadLink::OnMessage(message, length);
        m_inMessage = false;
    }

private:
    bool m_inMessage = false;
};

struct Stamped {
    LinkNotification notification;
    Clock::time_point at;
};

struct RunResult {
    bool ok = false;
    double seconds = 0;
    std::vector<double> samplesUs;
};

RunResult RunOnce(const CAppImage& image)
{
    RunResult run;
    SimUnit unit({});
    if (!unit.Ok()) {
        std::fprintf(stderr, "link_bench: cannot start %s/sim_unit\n", OSTRAKINE_BIN_DIR);
        return run;
    }
    ScopedPortName name(8, unit.Device());
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Stamped> queue;
    TimedLink link;
    auto owner = [&](const LinkNotification& n) {
        Clock::time_point at = Clock::now();
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back({n, at});
        changed.notify_one();
    };
    if (!link.StartLink(owner, "COM8")) {
        std::fprintf(stderr, "link_bench: cannot start the link\n");
        return run;
    }
    Clock::time_point start = Clock::now();
    link.StartDownload(&image);
    bool finished = false;
    while (!finished) {
        std::unique_lock<std::mutex> guard(lock);
        if (!changed.wait_for(guard, std::chrono::seconds(5), [&] { return !queue.empty(); })) {
            std::fprintf(stderr, "link_bench: the unit went silent\n");
            break;
        }
        Stamped s = queue.front();
        queue.pop_front();
        guard.unlock();
        if (s.notification.code == LINKMSG_RECEIVED) {
            link.receivedAt = s.at;
            link.pending = true;
            link.DispatchReceived();
            link.pending = false;
        } else if (s.notification.code == LINKMSG_RESULT) {
            std::fprintf(stderr, "link_bench: the unit answered %d\n", s.notification.value);
            finished = true;
        } else if (s.notification.code == CMD_DEBUG_END) {
            run.ok = true;
            finished = true;
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    link.StopLink();
    run.samplesUs = std::move(link.samplesUs);
    return run;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

} // namespace

int main(int argc, char** argv)
{
    size_t kilobytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (kilobytes == 0 || kilobytes > 1000 || runs <= 0) {
        std::fprintf(stderr, "usage: link_bench [kilobytes 1..1000] [runs]\n");
        return 2;
    }
    CAppImage image;
    InitAppImage(image);
    // Noise does not compress, so the image keeps about the size asked for.
    if (!MakeSyntheticImage(image, kilobytes * 1024, 0, 7, Content::Noise)) {
        std::fprintf(stderr, "link_bench: cannot make the image\n");
        return 1;
    }
    std::printf("image: %u bytes in %u blocks\n", image.m_imageSize,
                (image.m_imageSize + 1022) / 1023);

    std::vector<double> all;
    for (int r = 0; r < runs; ++r) {
        RunResult run = RunOnce(image);
        if (!run.ok) {
            FreeAppImage(image);
            return 1;
        }
        std::printf("run %d: %.3f s over the pseudo-terminal (%.0f KB/s), %zu turnarounds\n", r + 1,
                    run.seconds, image.m_imageSize / 1024.0 / run.seconds, run.samplesUs.size());
        all.insert(all.end(), run.samplesUs.begin(), run.samplesUs.end());
    }
    FreeAppImage(image);

    double median = Percentile(all, 0.5);
    double p99 = Percentile(all, 0.99);
    std::printf("turnaround (acknowledgement taken off the port -> next packet written), %zu samples:\n",
                all.size());
    std::printf("  median %.1f us, 99th percentile %.1f us, max %.1f us (target: median <= 100 us)\n",
                median, p99, Percentile(all, 1.0));

    // At 57600 baud 8N1 a byte takes 10 bits. A full packet carries 30 payload bytes in 32 bytes and
    // waits for a 2-byte acknowledgement before the next one; the host's turnaround adds to that.
    const double byteSeconds = 10.0 / 57600.0;
    const double wire = 34 * byteSeconds;
    double bound = 30 / wire;
    double atMedian = 30 / (wire + median * 1e-6);
    double atP99 = 30 / (wire + p99 * 1e-6);
    std::printf("payload rate at 57600 baud: protocol bound %.0f B/s; with the median turnaround %.0f B/s "
                "(%.2f%% of the bound), with the 99th percentile %.0f B/s (%.2f%%)\n",
                bound, atMedian, 100 * atMedian / bound, atP99, 100 * atP99 / bound);
    std::printf("%s\n", median <= 100 ? "target met" : "target missed");
    return 0;
}
