// Where the single-instance (DDE) services of the user live and the checks both sides make: a
// folder of the user's own (mode 0700, no symbolic link) under $XDG_RUNTIME_DIR, else
// /tmp/osw-<uid>, holding one socket per service; peers are accepted only when they run as the
// same user.
#pragma once

#include <chrono>
#include <string>
#include <sys/un.h>

namespace dde
{

// The folder of the services: "$XDG_RUNTIME_DIR/osw" when the variable names an absolute path,
// else "/tmp/osw-<uid>".
std::string ServiceFolder();
// Whether folder is a real folder (not a link) owned by this user with mode 0700. With create
// a missing folder is made so (its parent must exist).
bool CheckServiceFolder(const std::string& folder, bool create);
// The socket of a service: service names ignore case, so the name is lower-cased; characters
// other than letters, digits, "-", "_" and "." are written as "%XX". Empty when the path would
// not fit a socket address.
std::string ServiceSocketPath(const std::string& folder, const std::string& service);
// The address of the socket at path (a path that ServiceSocketPath gave, so it fits).
sockaddr_un SocketAddress(const std::string& path);
// Whether the other end of a connected Unix socket runs as this user.
bool PeerIsSameUser(int fd);
// The whole milliseconds left until deadline, rounded up (a poll() timeout); 0 once it passed.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline);

// The wire format: a 4-byte little-endian length, then the topic, a zero byte, the command and a
// zero byte; the answer is one byte, kAck or kRefused.
constexpr char kAck = 'A';
constexpr char kRefused = 'N';
constexpr unsigned kMaxMessage = 1u << 20;
std::string EncodeExecute(const std::string& topic, const std::string& command);
// Splits a message body (without its length); false when it is malformed.
bool DecodeExecute(const std::string& body, std::string& topic, std::string& command);

} // namespace dde
