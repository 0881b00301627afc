// Downloads a 200 KB image to the simulated unit over a pseudo-terminal with the shipped debug
// download link and times the host's turnaround: from the listener taking an acknowledgement off
// the port to the next packet written by the link's writer.
// Prints the median and the 99th percentile, and what they mean for the payload rate at 57600 baud.
//
// Usage: link_bench [kilobytes of image, default 200] [runs, default 3]
// The simulated unit (sim_unit) is taken from the build's bin folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "debugdownloadlink.h"
#include "linktestsupport.h"

using namespace linktest;

namespace
{

using Nanos = std::chrono::nanoseconds;

// The shipped debug download link with a clock on its port: the owner loop stamps each
// notification when the listener posts it, and every packet that an acknowledgement let out gives
// one sample when the writer has put it on the wire. Those are the packets after the first of a
// message: the first goes out in answer to the unit's reply, not to an acknowledgement.
class TimedLink : public CDebugDownloadLink
{
  public:
    ~TimedLink() override { StopLink(); }

    // On the owner's thread, before the drain that takes the acknowledgement.
    void AcknowledgementReadAt(Clock::time_point at)
    {
        m_receivedAt.store(at.time_since_epoch().count(), std::memory_order_release);
    }
    std::vector<double> TakeSamples()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::move(m_samplesUs);
    }

    // On the writer's thread.
    uint32_t Write(const void* buffer, size_t count, size_t* written, int timeoutMs,
                   int wakeFd) override
    {
        uint32_t result = CDebugDownloadLink::Write(buffer, count, written, timeoutMs, wakeFd);
        Clock::time_point now = Clock::now();
        const uint8_t type = count > 1 ? static_cast<const uint8_t*>(buffer)[1] : 0;
        if (m_previousType == PKT_FRAGMENT) {
            Clock::time_point at{Clock::duration(m_receivedAt.load(std::memory_order_acquire))};
            std::lock_guard<std::mutex> guard(m_lock);
            m_samplesUs.push_back(std::chrono::duration<double, std::micro>(now - at).count());
        }
        m_previousType = type;
        return result;
    }
    using CSerialPort::Write;

  private:
    std::atomic<Clock::rep> m_receivedAt{0};
    uint8_t m_previousType = PKT_LAST_FRAGMENT; // the writer's own
    std::mutex m_lock;
    std::vector<double> m_samplesUs;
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
    link.StartDownload(image);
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
            link.AcknowledgementReadAt(s.at);
            link.DispatchReceived();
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
    run.samplesUs = link.TakeSamples();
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
    std::printf(
        "turnaround (acknowledgement taken off the port -> next packet written), %zu samples:\n",
        all.size());
    std::printf(
        "  median %.1f us, 99th percentile %.1f us, max %.1f us (target: median <= 100 us)\n",
        median, p99, Percentile(all, 1.0));

    // At 57600 baud 8N1 a byte takes 10 bits. A full packet carries 30 payload bytes in 32 bytes
    // and waits for a 2-byte acknowledgement before the next one; the host's turnaround adds to
    // that.
    const double byteSeconds = 10.0 / 57600.0;
    const double wire = 34 * byteSeconds;
    double bound = 30 / wire;
    double atMedian = 30 / (wire + median * 1e-6);
    double atP99 = 30 / (wire + p99 * 1e-6);
    std::printf(
        "payload rate at 57600 baud: protocol bound %.0f B/s; with the median turnaround %.0f B/s "
        "(%.2f%% of the bound), with the 99th percentile %.0f B/s (%.2f%%)\n",
        bound, atMedian, 100 * atMedian / bound, atP99, 100 * atP99 / bound);
    std::printf("%s\n", median <= 100 ? "target met" : "target missed");
    return 0;
}
