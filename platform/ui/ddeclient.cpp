// The DDE client: connect, send one execute command, wait for the acknowledgement.
#include "ddeclient.h"

#include "ddesocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Waits until fd is ready for events or the deadline passed; false on the deadline.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        pollfd wait{fd, events, 0};
        const int ready = poll(&wait, 1, dde::MillisecondsUntil(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The transaction on a connected socket: the whole message out, one byte back.
bool Transact(int fd, const std::string& message, std::chrono::steady_clock::time_point deadline)
{
    if (!dde::PeerIsSameUser(fd))
        return false;
    size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL: a server that went away meanwhile gives EPIPE, not a SIGPIPE that would
        // end the sender.
        const ssize_t count = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count >= 0)
            sent += size_t(count);
        else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else if (errno != EINTR)
            return false;
    }
    for (;;) {
        char answer = 0;
        const ssize_t count = recv(fd, &answer, 1, 0);
        if (count >= 0)
            return count == 1 && answer == dde::kAck;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else if (errno != EINTR)
            return false;
    }
}

} // namespace

bool DdeExecuteOnce(const std::string& service, const std::string& command,
                    const std::string& topic)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const std::string folder = dde::ServiceFolder();
    if (!dde::CheckServiceFolder(folder, false))
        return false;
    const std::string path = dde::ServiceSocketPath(folder, service);
    if (path.empty())
        return false;
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return false;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A Unix socket connects at once or not at all; EAGAIN says the server's queue of waiting
    // connections is full (it is busy or stopped), so the connect is tried again until the
    // deadline.
    const sockaddr_un address = dde::SocketAddress(path);
    bool connected = false;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            connected = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || dde::MillisecondsUntil(deadline) == 0)
            break;
        poll(nullptr, 0, std::min(10, dde::MillisecondsUntil(deadline)));
    }
    const bool acknowledged =
        connected && Transact(fd, dde::EncodeExecute(topic, command), deadline);
    close(fd);
    return acknowledged;
}

bool SendDdeExecute(const std::string& service, const std::string& command,
                    const std::string& topic)
{
    return DdeExecuteOnce(service, command, topic);
}
