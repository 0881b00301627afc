// What the link's tests and benchmark share: a pseudo-terminal that plays the unit by hand, the
// simulated unit as a child process, an owner thread's queue of notifications, and a loop that
// drives the shipped download link as the download dialogs do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "appimage.h"
#include "downloadlink.h"
#include "serialparser.h"

extern char** environ;

namespace linktest
{

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Points the port name "COM<n>" at a device for the life of the object.
class ScopedPortName
{
  public:
    ScopedPortName(int n, const std::string& device) : m_name("OSTRAKINE_COM" + std::to_string(n))
    {
        if (const char* old = std::getenv(m_name.c_str())) {
            m_had = true;
            m_old = old;
        }
        setenv(m_name.c_str(), device.c_str(), 1);
    }
    ~ScopedPortName()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

  private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// A pseudo-terminal whose controller side the test holds: it reads what the host writes to the
// device side and writes what the unit would send.
// Writes zeros through fd, a writer of a terminal whose reader takes nothing, until the
// terminal's queue is full. The terminal moves bytes along in the background, late on a busy
// machine: the queue counts as full once it has stayed so for three rounds in a row.
inline void FillQueue(int fd)
{
    const std::vector<char> filler(4096, 0);
    for (int quiet = 0; quiet < 3;) {
        bool wrote = false;
        for (size_t chunk : {size_t(4096), size_t(256), size_t(1)}) {
            while (write(fd, filler.data(), chunk) > 0)
                wrote = true;
        }
        quiet = wrote ? 0 : quiet + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class Pty
{
  public:
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        if (const char* name = ptsname(m_master))
            m_device = name;
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
    }
    ~Pty() { CloseMaster(); }

    bool Ok() const { return m_master >= 0 && !m_device.empty(); }
    const std::string& Device() const { return m_device; }
    int Master() const { return m_master; }
    void CloseMaster()
    {
        if (m_master >= 0)
            close(m_master);
        m_master = -1;
    }

    void Write(const Bytes& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else {
                pollfd p{m_master, POLLOUT, 0};
                poll(&p, 1, 100);
            }
        }
    }

    // Reads exactly count bytes, waiting at most timeoutMs; fewer when the time runs out.
    Bytes Read(size_t count, int timeoutMs = 2000) const
    {
        Bytes out;
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0)
                break;
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                continue;
            uint8_t buf[4096];
            ssize_t n = read(m_master, buf, std::min(sizeof buf, count - out.size()));
            if (n > 0)
                out.insert(out.end(), buf, buf + n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        return out;
    }

    // Reads one packet the host wrote (length byte first).
    Bytes ReadPacket(int timeoutMs = 2000) const
    {
        Bytes length = Read(1, timeoutMs);
        if (length.empty())
            return {};
        Bytes rest = Read(length[0] >= 1 ? length[0] - 1u : 0u, timeoutMs);
        length.insert(length.end(), rest.begin(), rest.end());
        return length;
    }

    // True when nothing arrives within ms.
    bool Quiet(int ms) const { return Read(1, ms).empty(); }

  private:
    int m_master = -1;
    std::string m_device;
};

// The packets of one message as the unit or the host puts them on the wire.
inline Bytes Packets(const Bytes& message)
{
    Bytes wire;
    size_t at = 0;
    do {
        size_t n = std::min(LINK_MAX_PAYLOAD, message.size() - at);
        wire.push_back(static_cast<uint8_t>(n + 2));
        wire.push_back(at + n >= message.size() ? PKT_LAST_FRAGMENT : PKT_FRAGMENT);
        wire.insert(wire.end(), message.begin() + static_cast<long>(at),
                    message.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < message.size());
    return wire;
}

// The owner's thread: notifications queue up here and are handled by Pump, which drains the link
// on LINKMSG_RECEIVED and keeps every other notification.
class OwnerQueue
{
  public:
    CSerialParser::Owner Owner()
    {
        return [this](const LinkNotification& n) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(n);
            m_changed.notify_all();
        };
    }

    // Handles notifications until done() holds or timeoutMs passes; true when done() held.
    bool Pump(CSerialParser& link, const std::function<bool()>& done, int timeoutMs,
              const std::function<void(const LinkNotification&)>& handler = {})
    {
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_changed.wait_until(lock, end, [this] { return !m_queue.empty(); }))
                return done();
            LinkNotification n = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            if (n.code == LINKMSG_RECEIVED) {
                ++m_received;
                link.DispatchReceived();
            } else {
                m_kept.push_back(n);
                if (handler)
                    handler(n);
            }
        }
        return true;
    }
    void PumpFor(CSerialParser& link, int ms)
    {
        Pump(
            link, [] { return false; }, ms);
    }

    const std::vector<LinkNotification>& Kept() const { return m_kept; }
    int ReceivedCount() const { return m_received; }
    void ClearKept() { m_kept.clear(); }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<LinkNotification> m_queue;
    std::vector<LinkNotification> m_kept;
    int m_received = 0;
};

// The simulated unit as a child process, ended when the object goes.
class SimUnit
{
  public:
    explicit SimUnit(const std::vector<std::string>& args)
    {
        std::string program = std::string(OSTRAKINE_BIN_DIR) + "/sim_unit";
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The first line names the device.
        std::string line;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (m_pid > 0 && poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        if (line.rfind("PTY ", 0) == 0)
            m_device = line.substr(4);
    }
    ~SimUnit() { Stop(); }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    bool Ok() const { return m_pid > 0 && !m_device.empty(); }
    const std::string& Device() const { return m_device; }

  private:
    pid_t m_pid = -1;
    std::string m_device;
};

// A new empty folder for one test, removed with everything in it when the object goes.
class TempFolder
{
  public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/linktest-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TempFolder()
    {
        if (!m_path.empty()) {
            std::string command = "rm -rf '" + m_path + "'";
            (void)!std::system(command.c_str());
        }
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

inline int CountLines(const std::string& text, const std::string& prefix)
{
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++count;
        at = end + 1;
    }
    return count;
}

// The result of one download driven as the download dialog drives it.
struct DownloadOutcome {
    bool started = false;
    bool ok = false;       // the end command was answered by RESULT_OK
    int result = -1;       // the failing result, when one came
    bool timedOut = false; // the watchdog ran out
    int blocksDone = 0;
    bool identity = false;
    std::vector<int> codes; // every notification code, in order
};

// Runs a whole download through the shipped link on this thread, as the download dialogs drive
// it: watchdogMs of silence ends it as the dialog's timer does, and cancelAfterBlocks >= 0
// cancels once that many blocks were answered (as the Cancel button).
inline DownloadOutcome RunDownload(CDownloadLink& link, const std::string& port,
                                   const CAppImage& image, int watchdogMs = 3000,
                                   int cancelAfterBlocks = -1)
{
    DownloadOutcome outcome;
    OwnerQueue owner;
    if (!link.StartLink(owner.Owner(), port))
        return outcome;
    outcome.started = true;
    const int endCode = link.EndCommand();
    const int blockCode = link.BlockCommand();
    link.StartDownload(image);
    bool finished = false;
    while (!finished) {
        size_t before = owner.Kept().size();
        bool progressed = owner.Pump(
            link, [&] { return owner.Kept().size() > before; }, watchdogMs);
        if (!progressed) {
            outcome.timedOut = true;
            break;
        }
        const LinkNotification& n = owner.Kept().back();
        outcome.codes.push_back(n.code);
        if (n.code == LINKMSG_RESULT) {
            outcome.result = n.value;
            finished = true;
        } else if (n.code == LINKMSG_IDENTITY) {
            outcome.identity = true;
        } else if (n.code == LINKMSG_ABORT) {
            link.Cancel();
        } else if (n.code == blockCode) {
            ++outcome.blocksDone;
            if (outcome.blocksDone == cancelAfterBlocks)
                link.Cancel();
        } else if (n.code == endCode) {
            outcome.ok = true;
            finished = true;
        }
    }
    link.StopLink();
    return outcome;
}

// How much a synthetic image's bytes compress.
enum class Content { Compressible, Noise };

// A synthetic application image: pseudo-random bytes at 0x40000000 (compressible, or noise that LZO
// cannot shrink), compressed, checksummed and with its header text, as the image reader makes it.
inline bool MakeSyntheticImage(CAppImage& image, size_t unpackedSize, uint16_t model = 0,
                               uint32_t seed = 1, Content content = Content::Compressible)
{
    if (!InitLzo())
        return false;
    ResetAppImage(image);
    image.m_kind = IMAGE_KIND_DEBUG;
    image.m_model = model;
    image.m_lowAddress = APP_LOW_LIMIT;
    image.m_highAddress = APP_LOW_LIMIT + static_cast<uint32_t>(unpackedSize);
    image.m_entry = APP_LOW_LIMIT + 16;
    image.m_textAddress = APP_LOW_LIMIT;
    image.m_textSize = static_cast<uint32_t>(unpackedSize);
    image.m_bssEnd = image.m_highAddress;
    image.m_imageSize = static_cast<uint32_t>(unpackedSize);
    image.m_image.reset(new uint8_t[unpackedSize]);
    uint32_t x = seed;
    for (size_t i = 0; i < unpackedSize; ++i) {
        x = x * 1103515245u + 12345u;
        // Short runs from a small alphabet: compresses, but not to nothing.
        image.m_image[i] = content == Content::Noise
                               ? static_cast<uint8_t>(x >> 24)
                               : static_cast<uint8_t>((x >> 16) % 24 + ((i / 64) % 4) * 24);
    }
    if (!CompressAppImage(image))
        return false;
    image.m_checksum = static_cast<uint32_t>(adler32(1L, image.m_image.get(), image.m_imageSize));
    MakeImageHeader(image, image.m_header);
    return CheckAppImage(image);
}

} // namespace linktest
