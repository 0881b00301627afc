// The DDE server: a local socket served on a thread of its own.
#include "ddeserver.h"

#include "ddesocket.h"
#include "nocase.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr int kClientTimeoutMs = 1000;
constexpr int kMaxClients = 16;

// Whether something listens on the Unix socket at path (a refused connect means nobody does).
enum class Probe { Listening, Refused, Error };
Probe ProbeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Probe::Error;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int error = errno;
    close(fd);
    if (result == 0)
        return Probe::Listening;
    return error == ECONNREFUSED ? Probe::Refused : Probe::Error;
}
} // namespace

// Lives on the server's thread: accepts, reads, acknowledges.
class CDdeServer::Worker : public QObject
{
  public:
    Worker(CDdeServer* owner, std::string topic) : m_owner(owner), m_topic(std::move(topic)) {}

    bool Listen(const QString& path)
    {
        m_server = new QLocalServer(this);
        m_server->setMaxPendingConnections(kMaxClients);
        if (!m_server->listen(path))
            return false;
        connect(m_server, &QLocalServer::newConnection, this, &Worker::OnNewConnection);
        return true;
    }
    void Close()
    {
        if (m_server != nullptr)
            m_server->close();
        for (QLocalSocket* client : findChildren<QLocalSocket*>())
            client->abort();
    }

  private:
    void OnNewConnection()
    {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            client->setParent(this);
            if (!dde::PeerIsSameUser(int(client->socketDescriptor())) || m_clients >= kMaxClients) {
                Drop(client);
                continue;
            }
            ++m_clients;
            connect(client, &QObject::destroyed, this, [this] { --m_clients; });
            auto* timer = new QTimer(client);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, client, [this, client] { Drop(client); });
            timer->start(kClientTimeoutMs);
            connect(client, &QLocalSocket::readyRead, client, [this, client] { OnRead(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            OnRead(client);
        }
    }

    // A dropped client reads nothing more and goes; it leaves the count when it is destroyed,
    // as every client does (the connection that counts it down stays).
    void Drop(QLocalSocket* client)
    {
        client->setProperty("done", true);
        client->abort();
        client->deleteLater();
    }

    void OnRead(QLocalSocket* client)
    {
        if (client->property("done").toBool() || client->bytesAvailable() < 4)
            return;
        const QByteArray head = client->peek(4);
        const uint32_t size = uint32_t(uint8_t(head[0])) | uint32_t(uint8_t(head[1])) << 8 |
                              uint32_t(uint8_t(head[2])) << 16 | uint32_t(uint8_t(head[3])) << 24;
        if (size == 0 || size > dde::kMaxMessage) {
            Drop(client);
            return;
        }
        if (client->bytesAvailable() < qint64(size) + 4)
            return;
        client->read(4);
        const QByteArray body = client->read(size);
        client->setProperty("done", true);
        std::string topic;
        std::string command;
        const bool accepted =
            dde::DecodeExecute(body.toStdString(), topic, command) && EqualNoCase(topic, m_topic);
        client->putChar(accepted ? dde::kAck : dde::kRefused);
        client->flush();
        client->disconnectFromServer();
        if (accepted) {
            const QByteArray text = QByteArray::fromStdString(command);
            QMetaObject::invokeMethod(
                m_owner, [owner = m_owner, text] { emit owner->execute(text); },
                Qt::QueuedConnection);
        }
    }

    CDdeServer* m_owner;
    std::string m_topic;
    QLocalServer* m_server = nullptr;
    int m_clients = 0;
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

bool CDdeServer::Start(const std::string& service, const std::string& topic)
{
    Stop();
    const std::string folder = dde::ServiceFolder();
    if (!dde::CheckServiceFolder(folder, true))
        return false;
    m_path = dde::ServiceSocketPath(folder, service);
    m_topic = topic;
    if (m_path.empty() || !PrepareSocketPath()) {
        m_path.clear();
        return false;
    }

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("DDE server"));
    m_worker = new Worker(this, topic);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    bool listening = false;
    const QString path = QString::fromStdString(m_path);
    QMetaObject::invokeMethod(
        m_worker, [this, path, &listening] { listening = m_worker->Listen(path); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        Stop();
        return false;
    }
    return true;
}

void CDdeServer::Stop()
{
    if (m_thread == nullptr)
        return;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->Close();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_path.clear();
}
