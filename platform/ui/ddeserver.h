// CDdeServer: the single-instance service of a program (the "OSW" service with its "System"
// topic): other processes of the same user hand it execute commands through ddeclient.h.
//
// Contract:
// - Start(service, topic) listens on the service's socket in the user's service folder
//   (ddesocket.h; made with mode 0700 when missing, refused when it is not the user's own with
//   that mode). A socket left by a killed instance is removed only when it belongs to this user
//   and a connect to it is refused; a live instance's socket, or a file of another user, makes
//   Start fail and stays as it is.
// - Connections are served on a thread of the server's own: a peer of another user is dropped,
//   a client that has not sent its whole command within one second is dropped, a command for
//   another topic is refused. An accepted command is acknowledged at once on that thread (so the
//   program may send to itself from its user-interface thread) and then handed to the thread
//   that made the server as the signal execute().
// - Stop (and the destructor) stop listening, remove the socket and end the thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>

class CDdeServer : public QObject
{
    Q_OBJECT

  public:
    explicit CDdeServer(QObject* parent = nullptr);
    ~CDdeServer() override;

    bool Start(const std::string& service, const std::string& topic);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    const std::string& SocketPath() const { return m_path; }

  signals:
    // An acknowledged command, as sent (without its terminating zero).
    void execute(const QByteArray& command);

  private:
    class Worker;
    bool PrepareSocketPath();
    bool Listen();
    void RemoveSocketIfOurs();

    std::thread m_thread;
    std::unique_ptr<Worker> m_worker;
    std::string m_path;
    std::string m_topic;
    // The socket file that Start made, so Stop removes it only while it is still this one (the
    // time it was made tells it from a later file that got the same inode number).
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    timespec m_socketMade = {};
};
