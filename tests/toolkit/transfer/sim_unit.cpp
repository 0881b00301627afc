// A simulated unit on a pseudo-terminal: answers the toolkit's serial protocol, injects faults on
// request and keeps a transcript, so the link, the dialogs and the console can be tested without
// hardware.
//
// Usage: sim_unit [options]
//
// On start it creates a pseudo-terminal in raw mode and prints one line "PTY <device path>" on
// standard output; point a port name at it with OSTRAKINE_COM<n>=<device path> (or the HKCU value
// "COM<n>" under "Software\Pellwick\Ports"). It runs until SIGTERM or SIGINT, until its parent
// ends, or until --exit-after-ms has passed. It keeps its own descriptor of the terminal's device
// side open, so the host may open and close the port as often as it likes.
//
// The unit's behaviour:
//   - every packet from the host is acknowledged with 0x02 0x40;
//   - a HELLO (one packet 0x03 0x81 0x01) is answered by the sync bytes 0x02 0xFF, then the
//     acknowledgement, then the identity (code 2, model, build high, build low, ten characters);
//   - a debug or flash header (code 5 or 9, 132 bytes: three zero bytes and 128 upper-case
//     hexadecimal characters) starts a download; blocks (6 or 10, 1 to 1023 bytes each) are
//     collected; the end (7 or 11) checks the length, the Adler-32 checksum of the bytes and, for
//     an application image ("AppD", "AppR"), that they unpack with LZO to exactly high - low bytes.
//     Each of these is answered by RESULT 0, or RESULT 2 (bad data) when a check fails, or RESULT 5
//     when the header's model does not fit the unit's non-zero model;
//   - ABORT (4) is answered by RESULT 3 and drops the download or stops the flash programming;
//   - RUN (8) sends the console text; each CONSOLE_INPUT character (3) is echoed as console text
//     (carriage return as CR LF);
//   - FLASH_PROGRAM (12) after a completed flash download sends FLASH_SECTORS with the step count,
//   one
//     FLASH_STEP per step and FLASH_DONE; without a flash download it answers RESULT 2;
//   - KEEPALIVE (16) is only acknowledged; an unknown command is answered by RESULT 1.
//
// Options:
//   --link PATH            also create PATH as a symbolic link to the device (removed at exit)
//   --transcript FILE      write one line per event to FILE, flushed at once (see below)
//   --save-image FILE      write the bytes of each completed download to FILE, as they arrived
//   --save-unpacked FILE   write them unpacked (LZO) to FILE; a boot image as it is
//   --model N              model byte of the identity (default 0; 0 accepts every image)
//   --build N              operating-system build, 16 bits, sent high byte first (default 0x0100)
//   --name TEXT            the ten identity characters (padded with blanks; default "SIMULATED ")
//   --console TEXT         console text sent after RUN; \r \n \t \\ and \xHH escapes
//                          (default "Application started\r\n")
//   --no-echo              do not echo console input
//   --flash-steps N        number of flash programming steps (default 4, at most 255)
//   --flash-step-ms MS     duration of one flash programming step (default 50)
//   --program-result R     answer FLASH_PROGRAM with RESULT R instead of programming
//   --garbage N            send N noise bytes before each sync
//   --chunk N              write everything in pieces of at most N bytes ...
//   --chunk-delay-ms MS    ... with this pause between two pieces (default 2)
//   --exit-after-ms MS     end by itself after MS milliseconds (default 600000)
//   --timestamps           end every transcript line with " t=<ms>", the time on the system's
//                          monotonic clock, so that tests can measure the host's timings
// Faults (K counts the host's messages from 1, HELLO included):
//   --result-at K:R        answer command K with RESULT R instead of its normal reply (repeatable)
//   --silent-from K        from the first packet of command K on, acknowledge and answer nothing
//   --no-sync              never send the sync bytes
//   --no-identity          acknowledge HELLO but never send the identity
//   --ack-delay-ms MS      send every acknowledgement MS milliseconds late
//   --drop-ack N           never acknowledge the host's packet N (counted from 1; repeatable)
//   --abort-at K           after answering command K, ask the host to abort (a message of code 4)
//   --restart-at K         after answering command K, restart: sync and a second identity
//   --short-reply-at K     answer command K with its reply code alone: an identity (to HELLO) or a
//                          result (to anything else) without the bytes that belong to it
//
// Transcript lines (fields separated by one blank; numbers decimal unless shown as hex):
//   start <device path>
//   host packet <n> <hex bytes of the whole packet>
//   host message <k> <code> len=<length> <hex bytes, cut after 32 with "...">
//   host bad-packet <hex byte>             a length byte outside 2..32, skipped
//   unit ack <n>                            the acknowledgement of host packet n went out
//   unit sync
//   unit message <code> len=<length> <hex bytes, cut after 32 with "...">
//   download header <kind> size=<n> low=<hex> high=<hex> checksum=<hex> model=<hex>
//   download block <index> len=<n> total=<n>
//   download ok <kind> size=<n> unpacked=<n>
//   download bad <reason>
//   flash start steps=<n>
//   flash done
//   fault <what>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "linkprotocol.h"

namespace
{

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

struct Options {
    std::string link;
    std::string transcript;
    std::string saveImage;
    std::string saveUnpacked;
    uint8_t model = 0;
    uint16_t build = 0x0100;
    std::string name = "SIMULATED ";
    std::string console = "Application started\r\n";
    bool echo = true;
    int flashSteps = 4;
    int flashStepMs = 50;
    int programResult = -1;
    int garbage = 0;
    size_t chunk = 0;
    int chunkDelayMs = 2;
    long exitAfterMs = 600000;
    bool timestamps = false;
    std::map<long, int> resultAt;
    long silentFrom = 0;
    bool noSync = false;
    bool noIdentity = false;
    int ackDelayMs = 0;
    std::set<long> dropAck;
    std::set<long> abortAt;
    std::set<long> restartAt;
    std::set<long> shortReplyAt;
};

std::string Hex(const uint8_t* data, size_t n, size_t limit = 32)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < n && i < limit; ++i) {
        std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", data[i]);
        out += buf;
    }
    if (n > limit)
        out += " ...";
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < text.size() &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

bool ParseLong(const char* text, long* value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    *value = v;
    return true;
}

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

class SimUnit
{
  public:
    SimUnit(const Options& options, int master) : m_opt(options), m_master(master)
    {
        if (!m_opt.transcript.empty())
            m_log = std::fopen(m_opt.transcript.c_str(), "w");
    }
    ~SimUnit()
    {
        if (m_log)
            std::fclose(m_log);
    }

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!m_log)
            return;
        va_list args;
        va_start(args, format);
        std::vfprintf(m_log, format, args);
        va_end(args);
        if (m_opt.timestamps)
            std::fprintf(
                m_log, " t=%lld",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Clock::now().time_since_epoch())
                                           .count()));
        std::fputc('\n', m_log);
        std::fflush(m_log);
    }

    int Run()
    {
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(m_opt.exitAfterMs);
        uint8_t buf[4096];
        while (!g_stop && Clock::now() < end) {
            Clock::time_point now = Clock::now();
            int timeout = 100;
            for (Clock::time_point due :
                 {m_out.empty() ? now + std::chrono::milliseconds(100) : m_out.front().due,
                  m_timed.empty() ? now + std::chrono::milliseconds(100) : m_timed.front().first}) {
                auto wait =
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
                timeout = std::min(timeout, static_cast<int>(std::clamp<long long>(wait, 0, 100)));
            }
            pollfd p{m_master, POLLIN, 0};
            if (!m_out.empty() && m_out.front().due <= now)
                p.events |= POLLOUT;
            int r = poll(&p, 1, timeout);
            if (r < 0 && errno != EINTR)
                return 1;
            if (r > 0 && (p.revents & POLLIN)) {
                ssize_t got = read(m_master, buf, sizeof buf);
                for (ssize_t i = 0; i < got; ++i)
                    Feed(buf[i]);
            }
            while (!m_timed.empty() && m_timed.front().first <= Clock::now()) {
                uint8_t code = m_timed.front().second;
                m_timed.pop_front();
                SendMessage({code});
                if (code == RPL_FLASH_DONE)
                    m_out.back().note += "\nflash done";
            }
            Flush();
        }
        return 0;
    }

  private:
    struct Out {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
        size_t done = 0;
        std::string note; // transcript line written when the bytes have gone out
    };

    // Queues bytes to go out no earlier than delayMs from now and never before what is queued.
    void Queue(std::vector<uint8_t> bytes, int delayMs = 0, std::string note = {})
    {
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        if (!m_out.empty() && m_out.back().due > due)
            due = m_out.back().due;
        if (m_opt.chunk == 0 || bytes.size() <= m_opt.chunk) {
            m_out.push_back({due, std::move(bytes), 0, std::move(note)});
            return;
        }
        for (size_t at = 0; at < bytes.size(); at += m_opt.chunk) {
            size_t n = std::min(m_opt.chunk, bytes.size() - at);
            std::vector<uint8_t> piece(bytes.begin() + static_cast<long>(at),
                                       bytes.begin() + static_cast<long>(at + n));
            bool last = at + n >= bytes.size();
            m_out.push_back({due, std::move(piece), 0, last ? note : std::string()});
            due += std::chrono::milliseconds(m_opt.chunkDelayMs);
        }
    }

    void Flush()
    {
        while (!m_out.empty() && m_out.front().due <= Clock::now()) {
            Out& o = m_out.front();
            ssize_t n = write(m_master, o.bytes.data() + o.done, o.bytes.size() - o.done);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    return;
                m_out.pop_front(); // the host side is gone; forget the bytes
                continue;
            }
            o.done += static_cast<size_t>(n);
            if (o.done < o.bytes.size())
                return;
            if (!o.note.empty())
                Log("%s", o.note.c_str());
            m_out.pop_front();
        }
    }

    void SendMessage(const std::vector<uint8_t>& message, int delayMs = 0)
    {
        std::vector<uint8_t> wire;
        size_t at = 0;
        do {
            size_t n = std::min(LINK_MAX_PAYLOAD, message.size() - at);
            bool last = at + n >= message.size();
            wire.push_back(static_cast<uint8_t>(n + 2));
            wire.push_back(last ? PKT_LAST_FRAGMENT : PKT_FRAGMENT);
            wire.insert(wire.end(), message.begin() + static_cast<long>(at),
                        message.begin() + static_cast<long>(at + n));
            at += n;
        } while (at < message.size());
        char note[160];
        std::snprintf(note, sizeof note, "unit message %d len=%zu %s",
                      message.empty() ? -1 : message[0], message.size(),
                      Hex(message.data(), message.size()).c_str());
        Queue(std::move(wire), delayMs, note);
    }

    void SendResult(int result) { SendMessage({RPL_RESULT, static_cast<uint8_t>(result)}); }

    void SendSync()
    {
        if (m_opt.noSync) {
            Log("fault no-sync");
            return;
        }
        std::vector<uint8_t> bytes;
        for (int i = 0; i < m_opt.garbage; ++i)
            bytes.push_back(static_cast<uint8_t>(0x55 + i * 7)); // never 0x02 followed by 0xFF
        bytes.push_back(LINK_SYNC[0]);
        bytes.push_back(LINK_SYNC[1]);
        Queue(std::move(bytes), 0, "unit sync");
    }

    void SendIdentity()
    {
        std::vector<uint8_t> msg{RPL_IDENTITY, m_opt.model, static_cast<uint8_t>(m_opt.build >> 8),
                                 static_cast<uint8_t>(m_opt.build & 0xFF)};
        std::string name = m_opt.name;
        name.resize(10, ' ');
        msg.insert(msg.end(), name.begin(), name.end());
        SendMessage(msg);
    }

    // --- Host bytes -----------------------------------------------------------------------------

    void Feed(uint8_t byte)
    {
        if (m_count == 0) {
            if (byte < LINK_MIN_PACKET || byte > LINK_MAX_PACKET) {
                Log("host bad-packet %02X", byte);
                return;
            }
            m_packet[0] = byte;
            m_count = 1;
            return;
        }
        m_packet[m_count++] = byte;
        if (m_count == m_packet[0]) {
            size_t length = m_count;
            m_count = 0;
            OnPacket(m_packet, length);
        }
    }

    void OnPacket(const uint8_t* packet, size_t length)
    {
        long number = ++m_packets;
        long command = m_messages + 1;
        Log("host packet %ld %s", number, Hex(packet, length, 64).c_str());
        if (m_opt.silentFrom > 0 && command >= m_opt.silentFrom) {
            if (!m_silent)
                Log("fault silent from command %ld", command);
            m_silent = true;
        }
        if (m_silent)
            return;

        uint8_t type = packet[1];
        bool standaloneHello =
            length == 3 && type == PKT_LAST_FRAGMENT && packet[2] == CMD_HELLO && m_message.empty();
        // The sync goes before the first packet of every answer to a HELLO, whatever the answer.
        if (standaloneHello)
            SendSync();
        if (m_opt.dropAck.count(number)) {
            Log("fault drop-ack %ld", number);
        } else {
            char note[40];
            std::snprintf(note, sizeof note, "unit ack %ld", number);
            Queue({0x02, PKT_ACK}, m_opt.ackDelayMs, note);
        }

        if (type != PKT_FRAGMENT && type != PKT_LAST_FRAGMENT) {
            m_message.clear();
            m_overlong = false;
            return;
        }
        for (size_t i = 2; i < length; ++i) {
            if (m_message.size() < LINK_MAX_MESSAGE)
                m_message.push_back(packet[i]);
            else
                m_overlong = true;
        }
        if (type == PKT_LAST_FRAGMENT) {
            std::vector<uint8_t> message;
            message.swap(m_message);
            bool overlong = m_overlong;
            m_overlong = false;
            OnMessage(message, overlong);
        }
    }

    void OnMessage(const std::vector<uint8_t>& msg, bool overlong)
    {
        long k = ++m_messages;
        Log("host message %ld %d len=%zu %s", k, msg.empty() ? -1 : msg[0], msg.size(),
            Hex(msg.data(), msg.size()).c_str());
        auto forced = m_opt.resultAt.find(k);
        if (m_opt.shortReplyAt.count(k) && !msg.empty()) {
            Log("fault short-reply-at %ld", k);
            SendMessage({msg[0] == CMD_HELLO ? RPL_IDENTITY : RPL_RESULT});
        } else if (forced != m_opt.resultAt.end()) {
            Log("fault result-at %ld %d", k, forced->second);
            if (forced->second != RESULT_OK)
                m_download.active = false;
            SendResult(forced->second);
        } else if (overlong || msg.empty()) {
            Log("download bad %s", overlong ? "overlong message" : "empty message");
            SendResult(RESULT_BAD_DATA);
        } else {
            Answer(msg);
        }
        if (m_opt.abortAt.count(k)) {
            Log("fault abort-at %ld", k);
            SendMessage({RPL_ABORT});
        }
        if (m_opt.restartAt.count(k)) {
            Log("fault restart-at %ld", k);
            m_download = Download();
            m_flashReady = false;
            m_timed.clear();
            SendSync();
            SendIdentity();
        }
    }

    void Answer(const std::vector<uint8_t>& msg)
    {
        switch (msg[0]) {
        case CMD_HELLO:
            if (m_opt.noIdentity)
                Log("fault no-identity");
            else
                SendIdentity();
            break;
        case CMD_DEBUG_HEADER:
        case CMD_FLASH_HEADER:
            SendResult(StartDownload(msg));
            break;
        case CMD_DEBUG_BLOCK:
        case CMD_FLASH_BLOCK:
            SendResult(AddBlock(msg));
            break;
        case CMD_DEBUG_END:
        case CMD_FLASH_END:
            SendResult(EndDownload(msg));
            break;
        case CMD_ABORT:
            m_download.active = false;
            // Programming stops: the reports still to come are withdrawn.
            m_timed.clear();
            SendResult(RESULT_CANCELED);
            break;
        case CMD_RUN:
            if (!m_opt.console.empty()) {
                std::vector<uint8_t> text{RPL_CONSOLE_TEXT};
                text.insert(text.end(), m_opt.console.begin(), m_opt.console.end());
                SendMessage(text);
            }
            break;
        case CMD_CONSOLE_INPUT:
            if (msg.size() >= 2 && m_opt.echo) {
                if (msg[1] == '\r')
                    SendMessage({RPL_CONSOLE_TEXT, '\r', '\n'});
                else
                    SendMessage({RPL_CONSOLE_TEXT, msg[1]});
            }
            break;
        case CMD_FLASH_PROGRAM:
            Program();
            break;
        case CMD_KEEPALIVE:
            break;
        default:
            SendResult(1);
            break;
        }
    }

    // --- Downloads ------------------------------------------------------------------------------

    struct Download {
        bool active = false;
        bool flash = false;
        uint32_t kind = 0;
        uint16_t model = 0;
        uint32_t size = 0;
        uint32_t low = 0;
        uint32_t high = 0;
        uint32_t checksum = 0;
        std::vector<uint8_t> bytes;
        long blocks = 0;
    };

    static std::string KindName(uint32_t kind)
    {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8) {
            char c = static_cast<char>((kind >> shift) & 0xFF);
            s += (c >= 32 && c < 127) ? c : '?';
        }
        return s;
    }

    int StartDownload(const std::vector<uint8_t>& msg)
    {
        m_download = Download();
        if (msg.size() != HEADER_COMMAND_SIZE || msg[1] || msg[2] || msg[3]) {
            Log("download bad header length or padding");
            return RESULT_BAD_DATA;
        }
        uint8_t fields[64];
        for (size_t i = 0; i < 64; ++i) {
            int v = 0;
            for (int d = 0; d < 2; ++d) {
                char c = static_cast<char>(msg[4 + i * 2 + d]);
                const char* digits = "0123456789ABCDEF";
                const char* at = std::strchr(digits, c);
                if (c == 0 || at == nullptr) {
                    Log("download bad header character");
                    return RESULT_BAD_DATA;
                }
                v = v * 16 + static_cast<int>(at - digits);
            }
            fields[i] = static_cast<uint8_t>(v);
        }
        Download d;
        d.flash = msg[0] == CMD_FLASH_HEADER;
        d.kind = Be32(fields);
        d.model = static_cast<uint16_t>((fields[6] << 8) | fields[7]);
        d.size = Be32(fields + 20);
        d.low = Be32(fields + 24);
        d.high = Be32(fields + 28);
        d.checksum = Be32(fields + 56);
        Log("download header %s size=%u low=%08X high=%08X checksum=%08X model=%04X",
            KindName(d.kind).c_str(), d.size, d.low, d.high, d.checksum, d.model);
        if (d.kind != 0x426F6F74 && d.kind != 0x41707044 && d.kind != 0x41707052) {
            Log("download bad kind");
            return RESULT_BAD_DATA;
        }
        if (d.size == 0 || d.size >= 0x100000 || d.low >= d.high) {
            Log("download bad size or range");
            return RESULT_BAD_DATA;
        }
        if (m_opt.model != 0 && (d.model & 0xFF) != m_opt.model) {
            Log("download bad model");
            return RESULT_BAD_MODEL;
        }
        d.active = true;
        m_download = std::move(d);
        return RESULT_OK;
    }

    int AddBlock(const std::vector<uint8_t>& msg)
    {
        bool flash = msg[0] == CMD_FLASH_BLOCK;
        if (!m_download.active || m_download.flash != flash) {
            Log("download bad block without header");
            m_download.active = false;
            return RESULT_BAD_DATA;
        }
        size_t n = msg.size() - 1;
        if (n == 0 || n > DOWNLOAD_BLOCK_SIZE || m_download.bytes.size() + n > m_download.size) {
            Log("download bad block length %zu", n);
            m_download.active = false;
            return RESULT_BAD_DATA;
        }
        m_download.bytes.insert(m_download.bytes.end(), msg.begin() + 1, msg.end());
        Log("download block %ld len=%zu total=%zu", m_download.blocks++, n,
            m_download.bytes.size());
        return RESULT_OK;
    }

    int EndDownload(const std::vector<uint8_t>& msg)
    {
        bool flash = msg[0] == CMD_FLASH_END;
        Download d = std::move(m_download);
        m_download = Download();
        if (!d.active || d.flash != flash || msg.size() != 1) {
            Log("download bad end without header");
            return RESULT_BAD_DATA;
        }
        if (d.bytes.size() != d.size) {
            Log("download bad length %zu of %u", d.bytes.size(), d.size);
            return RESULT_BAD_DATA;
        }
        uLong sum = adler32(1L, d.bytes.data(), static_cast<uInt>(d.bytes.size()));
        if (sum != d.checksum) {
            Log("download bad checksum %08lX", sum);
            return RESULT_BAD_DATA;
        }
        std::vector<uint8_t> unpacked;
        if (d.kind == 0x426F6F74) {
            if (d.high - d.low != d.size) {
                Log("download bad boot image size");
                return RESULT_BAD_DATA;
            }
            unpacked = d.bytes;
        } else {
            unpacked.resize(d.high - d.low);
            lzo_uint outLen = unpacked.size();
            int r = lzo1x_decompress_safe(d.bytes.data(), d.bytes.size(), unpacked.data(), &outLen,
                                          nullptr);
            if (r != LZO_E_OK || outLen != unpacked.size()) {
                Log("download bad unpack %d %lu", r, static_cast<unsigned long>(outLen));
                return RESULT_BAD_DATA;
            }
        }
        Save(m_opt.saveImage, d.bytes);
        Save(m_opt.saveUnpacked, unpacked);
        Log("download ok %s size=%zu unpacked=%zu", KindName(d.kind).c_str(), d.bytes.size(),
            unpacked.size());
        m_flashReady = flash;
        return RESULT_OK;
    }

    void Save(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        if (path.empty())
            return;
        std::string temp = path + ".part";
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f)
            return;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fclose(f) == 0 && ok;
        if (ok)
            std::rename(temp.c_str(), path.c_str());
    }

    void Program()
    {
        if (m_opt.programResult >= 0) {
            Log("fault program-result %d", m_opt.programResult);
            SendResult(m_opt.programResult);
            return;
        }
        if (!m_flashReady) {
            Log("download bad nothing to program");
            SendResult(RESULT_BAD_DATA);
            return;
        }
        m_flashReady = false;
        int steps = std::clamp(m_opt.flashSteps, 0, 255);
        Log("flash start steps=%d", steps);
        SendMessage({RPL_FLASH_SECTORS, static_cast<uint8_t>(steps)});
        // The reports come one step apart; acknowledgements meanwhile go out at once.
        Clock::time_point now = Clock::now();
        for (int i = 1; i <= steps + 1; ++i)
            m_timed.push_back({now + std::chrono::milliseconds(i * m_opt.flashStepMs),
                               i <= steps ? RPL_FLASH_STEP : RPL_FLASH_DONE});
    }

    const Options& m_opt;
    int m_master;
    FILE* m_log = nullptr;
    std::deque<Out> m_out;
    std::deque<std::pair<Clock::time_point, uint8_t>> m_timed; // flash programming reports
    uint8_t m_packet[LINK_MAX_PACKET] = {};
    size_t m_count = 0;
    long m_packets = 0;
    long m_messages = 0;
    std::vector<uint8_t> m_message;
    bool m_overlong = false;
    bool m_silent = false;
    Download m_download;
    bool m_flashReady = false;
};

int Usage(const char* what)
{
    std::fprintf(stderr, "sim_unit: %s (see the comment at the top of sim_unit.cpp)\n", what);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](long* value) { return i + 1 < argc && ParseLong(argv[++i], value); };
        auto text = [&](std::string* value) {
            if (i + 1 >= argc)
                return false;
            *value = argv[++i];
            return true;
        };
        long v = 0;
        std::string s;
        bool ok = true;
        if (a == "--link")
            ok = text(&opt.link);
        else if (a == "--transcript")
            ok = text(&opt.transcript);
        else if (a == "--save-image")
            ok = text(&opt.saveImage);
        else if (a == "--save-unpacked")
            ok = text(&opt.saveUnpacked);
        else if (a == "--model")
            ok = next(&v) && v >= 0 && v <= 255, opt.model = static_cast<uint8_t>(v);
        else if (a == "--build")
            ok = next(&v) && v >= 0 && v <= 0xFFFF, opt.build = static_cast<uint16_t>(v);
        else if (a == "--name")
            ok = text(&opt.name);
        else if (a == "--console")
            ok = text(&s), opt.console = Unescape(s);
        else if (a == "--no-echo")
            opt.echo = false;
        else if (a == "--timestamps")
            opt.timestamps = true;
        else if (a == "--flash-steps")
            ok = next(&v) && v >= 0 && v <= 255, opt.flashSteps = static_cast<int>(v);
        else if (a == "--flash-step-ms")
            ok = next(&v) && v >= 0, opt.flashStepMs = static_cast<int>(v);
        else if (a == "--program-result")
            ok = next(&v) && v >= 0 && v <= 255, opt.programResult = static_cast<int>(v);
        else if (a == "--garbage")
            ok = next(&v) && v >= 0 && v < 100000, opt.garbage = static_cast<int>(v);
        else if (a == "--chunk")
            ok = next(&v) && v >= 0, opt.chunk = static_cast<size_t>(v);
        else if (a == "--chunk-delay-ms")
            ok = next(&v) && v >= 0, opt.chunkDelayMs = static_cast<int>(v);
        else if (a == "--exit-after-ms")
            ok = next(&v) && v > 0, opt.exitAfterMs = v;
        else if (a == "--result-at") {
            ok = text(&s);
            size_t colon = s.find(':');
            long k = 0, r = 0;
            ok = ok && colon != std::string::npos && ParseLong(s.substr(0, colon).c_str(), &k) &&
                 ParseLong(s.substr(colon + 1).c_str(), &r) && r >= 0 && r <= 255;
            opt.resultAt[k] = static_cast<int>(r);
        } else if (a == "--silent-from")
            ok = next(&v) && v > 0, opt.silentFrom = v;
        else if (a == "--no-sync")
            opt.noSync = true;
        else if (a == "--no-identity")
            opt.noIdentity = true;
        else if (a == "--ack-delay-ms")
            ok = next(&v) && v >= 0, opt.ackDelayMs = static_cast<int>(v);
        else if (a == "--drop-ack")
            ok = next(&v), opt.dropAck.insert(v);
        else if (a == "--abort-at")
            ok = next(&v), opt.abortAt.insert(v);
        else if (a == "--restart-at")
            ok = next(&v), opt.restartAt.insert(v);
        else if (a == "--short-reply-at")
            ok = next(&v), opt.shortReplyAt.insert(v);
        else
            return Usage(("unknown option " + a).c_str());
        if (!ok)
            return Usage(("bad value for " + a).c_str());
    }

    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (lzo_init() != LZO_E_OK)
        return Usage("cannot initialise LZO");
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return Usage("cannot create a pseudo-terminal");
    const char* slaveName = ptsname(master);
    if (!slaveName)
        return Usage("cannot name the pseudo-terminal");
    std::string device = slaveName;
    // Raw from the start: no echo of the host's bytes, no translation either way.
    termios tio{};
    tcgetattr(master, &tio);
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
    // Our own descriptor on the device side keeps the terminal alive between the host's opens.
    int keep = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keep < 0)
        return Usage("cannot open the device side");

    if (!opt.link.empty()) {
        unlink(opt.link.c_str());
        if (symlink(device.c_str(), opt.link.c_str()) != 0)
            return Usage("cannot create the --link path");
    }

    int status = 0;
    {
        SimUnit unit(opt, master);
        unit.Log("start %s", device.c_str());
        std::printf("PTY %s\n", device.c_str());
        std::fflush(stdout);
        status = unit.Run();
    }
    if (!opt.link.empty())
        unlink(opt.link.c_str());
    close(keep);
    close(master);
    return status;
}
