// The DDE server: a Unix-domain socket served by a poll() loop on a thread of its own.
#include "ddeserver.h"

#include "ddesocket.h"
#include "nocase.h"
#include "uithread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto kClientTimeout = std::chrono::seconds(1);
constexpr size_t kMaxClients = 16;
// Out of descriptors, accept() would fail again at once: the loop waits this long before it
// tries again instead of spinning.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// Whether something listens on the Unix socket at path (a refused connect means nobody does).
enum class Probe { Listening, Refused, Error };
Probe ProbeSocket(const std::string& path)
{
    // Non-blocking: a live instance whose queue of connections is full answers EAGAIN at once
    // instead of keeping the caller waiting.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Probe::Error;
    const sockaddr_un address = dde::SocketAddress(path);
    int result;
    do
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    const int error = errno;
    close(fd);
    if (result == 0 || error == EAGAIN)
        return Probe::Listening;
    return error == ECONNREFUSED ? Probe::Refused : Probe::Error;
}
} // namespace

// Runs on the server's thread: accepts, reads, acknowledges. Owns the listening socket, the
// clients and the descriptor that Stop signals.
class CDdeServer::Worker
{
  public:
    Worker(CDdeServer* owner, std::string topic, int listenFd, int wakeFd)
        : m_owner(owner), m_topic(std::move(topic)), m_listenFd(listenFd), m_wakeFd(wakeFd)
    {
    }
    ~Worker()
    {
        for (const Client& client : m_clients)
            close(client.fd);
        close(m_listenFd);
        close(m_wakeFd);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Ends Run (from any thread).
    void Wake()
    {
        const uint64_t one = 1;
        ssize_t written;
        do
            written = write(m_wakeFd, &one, sizeof(one));
        while (written < 0 && errno == EINTR);
    }

    void Run()
    {
        std::vector<pollfd> waits;
        for (;;) {
            const Clock::time_point now = Clock::now();
            std::erase_if(m_clients, [&](const Client& client) {
                if (client.deadline > now)
                    return false;
                close(client.fd);
                return true;
            });
            const bool accepting = now >= m_acceptResume;
            Clock::time_point wakeAt = accepting ? Clock::time_point::max() : m_acceptResume;
            waits.clear();
            waits.push_back({m_wakeFd, POLLIN, 0});
            waits.push_back({accepting ? m_listenFd : -1, POLLIN, 0});
            for (const Client& client : m_clients) {
                waits.push_back({client.fd, POLLIN, 0});
                wakeAt = std::min(wakeAt, client.deadline);
            }
            const int timeout =
                wakeAt == Clock::time_point::max() ? -1 : dde::MillisecondsUntil(wakeAt);
            if (poll(waits.data(), waits.size(), timeout) < 0) {
                if (errno == EINTR || errno == ENOMEM)
                    continue;
                return;
            }
            if (waits[0].revents != 0)
                return;
            // From the back, so that erasing leaves the places of those still to visit.
            for (size_t i = m_clients.size(); i-- > 0;) {
                if (waits[i + 2].revents != 0 && !Read(m_clients[i])) {
                    close(m_clients[i].fd);
                    m_clients.erase(m_clients.begin() + std::ptrdiff_t(i));
                }
            }
            if (waits[1].revents != 0)
                AcceptAll();
        }
    }

  private:
    struct Client {
        int fd;
        Clock::time_point deadline;
        std::string received;
    };

    void AcceptAll()
    {
        for (;;) {
            const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    m_acceptResume = Clock::now() + kAcceptPause;
                return;
            }
            if (!dde::PeerIsSameUser(fd) || m_clients.size() >= kMaxClients) {
                close(fd);
                continue;
            }
            m_clients.push_back({fd, Clock::now() + kClientTimeout, {}});
        }
    }

    // Reads what the client has sent so far; false when it is done with: answered, gone, or
    // announcing a message that no command makes.
    bool Read(Client& client)
    {
        char chunk[16384];
        for (;;) {
            std::string& received = client.received;
            size_t wanted = 4 - std::min<size_t>(received.size(), 4);
            if (wanted == 0) {
                const uint32_t size =
                    uint32_t(uint8_t(received[0])) | uint32_t(uint8_t(received[1])) << 8 |
                    uint32_t(uint8_t(received[2])) << 16 | uint32_t(uint8_t(received[3])) << 24;
                if (size == 0 || size > dde::kMaxMessage)
                    return false;
                wanted = size + 4 - received.size();
                if (wanted == 0) {
                    Answer(client.fd, received.substr(4));
                    return false;
                }
            }
            const ssize_t count = recv(client.fd, chunk, std::min(wanted, sizeof(chunk)), 0);
            if (count < 0)
                return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
            if (count == 0)
                return false;
            received.append(chunk, size_t(count));
        }
    }

    void Answer(int fd, const std::string& body)
    {
        std::string topic;
        std::string command;
        const bool accepted =
            dde::DecodeExecute(body, topic, command) && EqualNoCase(topic, m_topic);
        const char answer = accepted ? dde::kAck : dde::kRefused;
        // The socket's buffer is empty, so the byte goes at once; a client that left meanwhile
        // must not end this process with SIGPIPE.
        while (send(fd, &answer, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        if (accepted) {
            CDdeServer* owner = m_owner;
            PostCall(owner, [owner, text = QByteArray::fromStdString(command)] {
                emit owner->execute(text);
            });
        }
    }

    CDdeServer* m_owner;
    std::string m_topic;
    int m_listenFd;
    int m_wakeFd;
    std::vector<Client> m_clients;
    Clock::time_point m_acceptResume;
};

CDdeServer::CDdeServer(QObject* parent) : QObject(parent) {}

CDdeServer::~CDdeServer()
{
    Stop();
}

bool CDdeServer::PrepareSocketPath()
{
    struct stat info = {};
    if (lstat(m_path.c_str(), &info) != 0)
        return errno == ENOENT;
    // Only a socket of our own that nobody listens on any more is taken over.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return false;
    if (ProbeSocket(m_path) != Probe::Refused)
        return false;
    return unlink(m_path.c_str()) == 0 || errno == ENOENT;
}

bool CDdeServer::Listen()
{
    const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0)
        return false;
    const sockaddr_un address = dde::SocketAddress(m_path);
    // bind fails when another instance made the socket since PrepareSocketPath looked: that
    // one serves, and its socket stays.
    if (bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(listenFd);
        return false;
    }
    struct stat info = {};
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lstat(m_path.c_str(), &info) != 0 || listen(listenFd, SOMAXCONN) != 0 || wakeFd < 0) {
        if (wakeFd >= 0)
            close(wakeFd);
        close(listenFd);
        if (info.st_ino != 0)
            unlink(m_path.c_str());
        return false;
    }
    m_socketDevice = info.st_dev;
    m_socketInode = info.st_ino;
    m_socketMade = info.st_mtim;
    m_worker = std::make_unique<Worker>(this, m_topic, listenFd, wakeFd);
    return true;
}

void CDdeServer::RemoveSocketIfOurs()
{
    // Somebody may have removed ours and another instance made its own in its place. A socket's
    // file keeps the time it was made: nothing written through the socket changes it.
    struct stat info = {};
    if (lstat(m_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        info.st_dev == m_socketDevice && info.st_ino == m_socketInode &&
        info.st_mtim.tv_sec == m_socketMade.tv_sec && info.st_mtim.tv_nsec == m_socketMade.tv_nsec)
        unlink(m_path.c_str());
}

bool CDdeServer::Start(const std::string& service, const std::string& topic)
{
    Stop();
    const std::string folder = dde::ServiceFolder();
    if (!dde::CheckServiceFolder(folder, true))
        return false;
    m_path = dde::ServiceSocketPath(folder, service);
    m_topic = topic;
    if (m_path.empty() || !PrepareSocketPath() || !Listen()) {
        m_path.clear();
        return false;
    }
    try {
        m_thread = std::thread([worker = m_worker.get()] { worker->Run(); });
    } catch (const std::system_error&) {
        RemoveSocketIfOurs();
        m_worker.reset();
        m_path.clear();
        return false;
    }
    pthread_setname_np(m_thread.native_handle(), "DDE server");
    return true;
}

void CDdeServer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_worker->Wake();
    m_thread.join();
    RemoveSocketIfOurs();
    m_worker.reset();
    m_path.clear();
}
