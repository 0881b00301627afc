// The per-user service folder, socket names, peer checks and the wire format of DDE commands.
#include "ddesocket.h"

#include "nocase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dde
{

std::string ServiceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value would resolve against each process's working directory, so two programs of
    // one user could look in different folders.
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/osw";
    return "/tmp/osw-" + std::to_string(getuid());
}

bool CheckServiceFolder(const std::string& folder, bool create)
{
    struct stat info = {};
    // lstat looks at a link itself, so a symbolic link to a good folder still fails the S_ISDIR
    // test below.
    if (lstat(folder.c_str(), &info) != 0) {
        if (!create || errno != ENOENT)
            return false;
        // EEXIST means another process made the entry since the first lstat. The second lstat then
        // judges whatever is there now, whoever made it.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (lstat(folder.c_str(), &info) != 0)
            return false;
    }
    // The mask keeps the setuid, setgid and sticky bits too, so mode 02700 is refused like 0755.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 07777) == 0700;
}

std::string ServiceSocketPath(const std::string& folder, const std::string& service)
{
    static const char* const hex = "0123456789abcdef";
    std::string name;
    for (unsigned char c : service) {
        // A leading dot is escaped, so the name can't be "." or "..": ".." becomes "%2e.", and a
        // "/" becomes "%2f".
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !name.empty()))
            name += LowerAscii(static_cast<char>(c));
        else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    if (name.empty())
        return {};
    const std::string path = folder + "/" + name;
    // Equal length is refused as well, because the terminating zero needs a byte of its own.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the terminating zero along; the limit leaves the last byte of the zeroed array alone,
    // so the address stays terminated.
    std::memcpy(address.sun_path, path.c_str(),
                std::min(path.size() + 1, sizeof(address.sun_path) - 1));
    return address;
}

bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    // A failed query counts as another user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == getuid();
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero())
        return 0;
    // With 0.3 ms left this gives 1; rounding down would give 0 and end a wait before its
    // deadline.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

std::string EncodeExecute(const std::string& topic, const std::string& command)
{
    std::string body = topic;
    body += '\0';
    body += command;
    body += '\0';
    // The length leaves out its own four bytes: topic "System" with command "[x]" gives 6 + 1 + 3
    // + 1 = 11, sent as 0B 00 00 00.
    const uint32_t size = static_cast<uint32_t>(body.size());
    std::string message(4, '\0');
    for (int i = 0; i < 4; ++i)
        message[static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return message + body;
}

bool DecodeExecute(const std::string& body, std::string& topic, std::string& command)
{
    // The topic's zero and the command's: a body with one zero lacks its command.
    const size_t end = body.find('\0');
    if (end == std::string::npos || end + 1 >= body.size() || body.back() != '\0')
        return false;
    topic = body.substr(0, end);
    // The 2 stands for both zeros: in that 11-byte body end is 6, so 3 bytes are taken from offset
    // 7. An empty command passes. The outputs are already set when the check below fails.
    command = body.substr(end + 1, body.size() - end - 2);
    // A zero inside the command would cut it where the program reads it as text.
    return command.find('\0') == std::string::npos;
}

} // namespace dde
