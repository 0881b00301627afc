// The DDE client: connect, send one execute command, wait for the acknowledgement.
#include "ddeclient.h"

#include "ddesocket.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <sys/stat.h>
#include <unistd.h>

bool DdeExecuteOnce(const std::string& service, const std::string& command,
                    const std::string& topic)
{
    QDeadlineTimer deadline(1000);
    const std::string folder = dde::ServiceFolder();
    if (!dde::CheckServiceFolder(folder, false))
        return false;
    const std::string path = dde::ServiceSocketPath(folder, service);
    if (path.empty())
        return false;
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return false;

    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (!dde::PeerIsSameUser(int(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    const std::string message = dde::EncodeExecute(topic, command);
    if (socket.write(message.data(), qint64(message.size())) != qint64(message.size()))
        return false;
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    const bool acknowledged = socket.getChar(&answer) && answer == dde::kAck;
    socket.abort();
    return acknowledged;
}

bool SendDdeExecute(const std::string& service, const std::string& command,
                    const std::string& topic)
{
    return DdeExecuteOnce(service, command, topic);
}
