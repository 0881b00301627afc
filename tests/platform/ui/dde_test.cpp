// Single-instance commands: a second process sends, an instance sends to itself, a stopped
// server times the client out, stale sockets, silent clients, and the per-user folder and peer.
#include "ddeclient.h"
#include "ddeserver.h"
#include "ddesocket.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "dde_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// A raw connection to the socket at path; -1 when connect failed.
int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A socket listening at path; -1 when that failed.
int Listen(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = dde::SocketAddress(path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the peer closed fd within the time (the server dropped the connection).
bool ClosedWithin(int fd, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char c;
            const ssize_t n = read(fd, &c, 1);
            if (n <= 0)
                return true;
        }
        QCoreApplication::processEvents();
    }
    return false;
}

// The one-byte answer that arrives on fd within the time; 0 when none came or the peer closed.
char AnswerWithin(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    char answer = 0;
    if (poll(&p, 1, milliseconds) > 0 && read(fd, &answer, 1) == 1)
        return answer;
    return 0;
}

// Whether the peer of fd has neither closed nor sent anything yet.
bool StillOpen(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

// Whether the process is stopped (kill returns before the signal took effect).
bool IsStopped(pid_t pid)
{
    const auto stat = testsupport::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return false;
    const size_t paren = stat->rfind(')');
    return paren != std::string::npos && paren + 2 < stat->size() &&
           ((*stat)[paren + 2] == 'T' || (*stat)[paren + 2] == 't');
}

class DdeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        App();
        ASSERT_FALSE(m_runtime.Path().empty());
        m_env.Set(m_runtime.Path());
        m_folder = m_runtime.Path() + "/osw";
        QObject::connect(&m_server, &CDdeServer::execute,
                         [this](const QByteArray& command) { m_received.push_back(command); });
    }
    void TearDown() override
    {
        for (QProcess* process : m_processes) {
            kill(pid_t(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
    }

    bool WaitForCommands(size_t count)
    {
        return QTest::qWaitFor([&] { return m_received.size() >= count; }, 10000);
    }

    // ddeprobe serving service/topic in another process, once it said "ready".
    QProcess* Serve(const char* service)
    {
        auto* process = new QProcess;
        m_processes.push_back(process);
        process->start(DDEPROBE, {"serve", service, "System"});
        EXPECT_TRUE(process->waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return process->canReadLine(); }, 10000));
        EXPECT_EQ(process->readLine().trimmed(), "ready");
        return process;
    }
    int Send(const char* service, const char* topic, const char* command)
    {
        QProcess process;
        process.start(DDEPROBE, {"send", service, topic, command});
        EXPECT_TRUE(process.waitForFinished(10000));
        return process.exitCode();
    }

    testsupport::TempFolder m_runtime{"dde-test"};
    testsupport::ScopedEnv m_env{"XDG_RUNTIME_DIR", std::nullopt};
    std::string m_folder;
    CDdeServer m_server;
    std::vector<QByteArray> m_received;
    std::vector<QProcess*> m_processes;
};

TEST_F(DdeTest, ASecondProcessSendsCommands)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    EXPECT_EQ(m_server.SocketPath(), m_folder + "/osw");
    struct stat info = {};
    ASSERT_EQ(lstat(m_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Service and topic names ignore case; an empty command is a command too.
    EXPECT_EQ(Send("osw", "SYSTEM", "[goto(\"/src/main.c\",\"12\")]"), 0);
    EXPECT_EQ(Send("OSW", "system", ""), 0);
    EXPECT_EQ(Send("OSW", "Other", "[open(\"x\")]"), 1); // refused topic
    EXPECT_EQ(Send("another", "System", "x"), 1);        // no such service
    ASSERT_TRUE(WaitForCommands(2));
    QTest::qWait(100);
    EXPECT_EQ(m_received,
              (std::vector<QByteArray>{"[goto(\"/src/main.c\",\"12\")]", QByteArray()}));
}

TEST_F(DdeTest, AnInstanceCanSendToItself)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    // Sent from the thread that will carry the command out: the acknowledgement cannot wait
    // for it.
    EXPECT_TRUE(SendDdeExecute("OSW", "[open(\"a.osp\")]", "System"));
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received[0], "[open(\"a.osp\")]");
}

TEST_F(DdeTest, NoServerOrAStoppedOneGivesFalseWithinASecond)
{
    EXPECT_FALSE(SendDdeExecute("OSW", "x", "System")); // not even a folder yet

    QProcess* server = Serve("OSW");
    EXPECT_EQ(Send("OSW", "System", "first"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->canReadLine(); }, 10000));
    EXPECT_EQ(server->readLine().trimmed(), "cmd:first");

    ASSERT_EQ(kill(pid_t(server->processId()), SIGSTOP), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsStopped(pid_t(server->processId())); }, 10000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SendDdeExecute("OSW", "second", "System"));
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 5000);
}

TEST_F(DdeTest, AStaleSocketOfOursIsReplacedALiveOneIsNot)
{
    QProcess* first = Serve("OSW");
    // A live instance keeps its socket.
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    EXPECT_EQ(Send("OSW", "System", "still there"), 0);

    first->kill(); // SIGKILL: the socket file stays behind
    ASSERT_TRUE(first->waitForFinished(10000));
    struct stat info = {};
    ASSERT_EQ(lstat((m_folder + "/osw").c_str(), &info), 0);
    ASSERT_TRUE(S_ISSOCK(info.st_mode));

    ASSERT_TRUE(m_server.Start("OSW", "System"));
    EXPECT_TRUE(SendDdeExecute("OSW", "new owner", "System"));
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received.back(), "new owner");
    m_server.Stop();
    EXPECT_NE(lstat((m_folder + "/osw").c_str(), &info), 0); // removed on stop

    // Something that is no socket is never removed.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder + "/osw", "not a socket"));
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    EXPECT_EQ(testsupport::ReadWholeFile(m_folder + "/osw").value_or("<missing>"), "not a socket");
}

TEST_F(DdeTest, ASilentClientIsDroppedWithoutBlockingOthers)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    const int silent = Connect(m_server.SocketPath());
    ASSERT_GE(silent, 0);
    // A half message is as silent as none.
    const int half = Connect(m_server.SocketPath());
    ASSERT_GE(half, 0);
    ASSERT_EQ(write(half, "\x10\0\0\0Sys", 7), 7);

    EXPECT_TRUE(SendDdeExecute("OSW", "meanwhile", "System"));
    EXPECT_TRUE(ClosedWithin(silent, 5000));
    EXPECT_TRUE(ClosedWithin(half, 5000));
    close(silent);
    close(half);
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received, std::vector<QByteArray>{"meanwhile"});
}

TEST_F(DdeTest, DroppedClientsNeverUseUpTheServer)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    // Far more bad clients than may be served at once, one after the other: each is dropped,
    // and each drop frees its place. Ten of them stop half way and are dropped by the clock,
    // the others announce a message longer than any command.
    std::vector<int> halfSent;
    for (int i = 0; i < 10; ++i) {
        const int fd = Connect(m_server.SocketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "\x10\0\0\0Sys", 7), 7);
        halfSent.push_back(fd);
    }
    for (int i = 0; i < 90; ++i) {
        const int fd = Connect(m_server.SocketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "\xff\xff\xff\x7f", 4), 4);
        EXPECT_TRUE(ClosedWithin(fd, 5000)) << "client " << i;
        close(fd);
    }
    for (int fd : halfSent) {
        EXPECT_TRUE(ClosedWithin(fd, 5000));
        close(fd);
    }
    EXPECT_TRUE(SendDdeExecute("OSW", "after the bad ones", "System"));
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received, std::vector<QByteArray>{"after the bad ones"});
}

TEST_F(DdeTest, ACommandMayArriveInPiecesWithinTheSecond)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    const std::string message = dde::EncodeExecute("System", "[open(\"in pieces\")]");
    const int fd = Connect(m_server.SocketPath());
    ASSERT_GE(fd, 0);
    // Cut inside the length, inside the topic, and before the command's last byte.
    for (const std::string& piece :
         {message.substr(0, 2), message.substr(2, 5), message.substr(7, message.size() - 8),
          message.substr(message.size() - 1)}) {
        EXPECT_TRUE(StillOpen(fd));
        ASSERT_EQ(write(fd, piece.data(), piece.size()), ssize_t(piece.size()));
        QTest::qWait(100);
    }
    EXPECT_EQ(AnswerWithin(fd, 5000), dde::kAck);
    close(fd);
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received, std::vector<QByteArray>{"[open(\"in pieces\")]"});
}

TEST_F(DdeTest, SixteenClientsAreServedAtOnceAndEachForASecondAtMost)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    QElapsedTimer clock;
    clock.start();
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(Connect(m_server.SocketPath()));
        ASSERT_GE(silent.back(), 0);
    }
    // While the sixteen hold their places, a seventeenth is not served: its command is neither
    // acknowledged nor carried out.
    const int extra = Connect(m_server.SocketPath());
    ASSERT_GE(extra, 0);
    const std::string message = dde::EncodeExecute("System", "seventeenth");
    send(extra, message.data(), message.size(), MSG_NOSIGNAL); // the server may have hung up
    EXPECT_EQ(AnswerWithin(extra, 5000), 0);
    close(extra);
    // Each is dropped when its second is up, not before.
    for (int fd : silent) {
        EXPECT_TRUE(ClosedWithin(fd, 5000));
        EXPECT_GE(clock.elapsed(), 950);
        close(fd);
    }
    EXPECT_TRUE(SendDdeExecute("OSW", "after the silent ones", "System"));
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received, std::vector<QByteArray>{"after the silent ones"});
}

TEST_F(DdeTest, ACommandTooLongIsRefusedWithoutHarmToTheSender)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    // The server hangs up after the length, while the sender still has most of the message to
    // write: the sender gets false, not the signal that would end it.
    const std::string command(dde::kMaxMessage, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        _exit(SendDdeExecute("OSW", command, "System") ? 1 : 0);
    }
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, WNOHANG)) == 0 && clock.elapsed() < 10000)
        QTest::qWait(10);
    if (waited == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the sender did not return";
    }
    ASSERT_EQ(waited, child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(SendDdeExecute("OSW", "short", "System"));
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(m_received, std::vector<QByteArray>{"short"});
}

TEST_F(DdeTest, StopClosesItsClientsAndLeavesASocketNotItsOwn)
{
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    const std::string path = m_server.SocketPath();
    const int silent = Connect(path);
    ASSERT_GE(silent, 0);
    // Connections are taken in turn: once a later one is answered, the silent one is a client.
    EXPECT_TRUE(SendDdeExecute("OSW", "first", "System"));
    // Somebody removed the socket, and another instance made its own in its place.
    ASSERT_EQ(unlink(path.c_str()), 0);
    CDdeServer other;
    std::vector<QByteArray> toOther;
    QObject::connect(&other, &CDdeServer::execute,
                     [&](const QByteArray& command) { toOther.push_back(command); });
    ASSERT_TRUE(other.Start("OSW", "System"));

    m_server.Stop();
    EXPECT_FALSE(m_server.IsRunning());
    EXPECT_TRUE(ClosedWithin(silent, 5000));
    close(silent);
    struct stat info = {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(SendDdeExecute("OSW", "to the other", "System"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toOther.empty(); }, 10000));
    EXPECT_EQ(toOther, std::vector<QByteArray>{"to the other"});
    EXPECT_EQ(m_received, std::vector<QByteArray>{"first"});
}

TEST_F(DdeTest, TheFolderMustBeTheUsersOwnWithMode0700)
{
    ASSERT_EQ(mkdir(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    EXPECT_FALSE(SendDdeExecute("OSW", "x", "System"));

    // A link to a folder of the right kind is no folder of ours either.
    ASSERT_EQ(rmdir(m_folder.c_str()), 0);
    const std::string real = m_runtime.Path() + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), m_folder.c_str()), 0);
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    ASSERT_EQ(unlink(m_folder.c_str()), 0);

    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make";
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(m_folder.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    EXPECT_FALSE(SendDdeExecute("OSW", "x", "System"));
}

TEST_F(DdeTest, AnotherUserCanNeitherSendNorTakeThePlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    ASSERT_TRUE(m_server.Start("OSW", "System"));
    const std::string path = m_server.SocketPath();
    // Open the folder and socket to everybody, so only the peer check stands in the way.
    ASSERT_EQ(chmod(m_runtime.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);

    const std::string message = dde::EncodeExecute("System", "[open(\"evil\")]");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        const int fd = Connect(path);
        if (fd < 0)
            _exit(11);
        if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size()))
            _exit(0); // dropped while writing: refused
        char answer = 0;
        const ssize_t n = read(fd, &answer, 1);
        _exit(n == 1 && answer == dde::kAck ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QTest::qWait(200);
    EXPECT_TRUE(m_received.empty());

    // A socket file of another user in the place of ours is neither used nor removed.
    m_server.Stop();
    ASSERT_EQ(chmod(m_folder.c_str(), 0700), 0);
    const int other = Listen(path);
    ASSERT_GE(other, 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(SendDdeExecute("OSW", "x", "System"));
    close(other); // the file stays: a dead socket of the other user
    struct stat info = {};
    EXPECT_FALSE(m_server.Start("OSW", "System"));
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
}

TEST(DdeSocket, NamesAndMessages)
{
    EXPECT_EQ(dde::ServiceSocketPath("/run/u/osw", "OSW"), "/run/u/osw/osw");
    EXPECT_EQ(dde::ServiceSocketPath("/f", "A/../b c"), "/f/a%2f..%2fb%20c");
    EXPECT_EQ(dde::ServiceSocketPath("/f", ""), "");
    EXPECT_EQ(dde::ServiceSocketPath("/" + std::string(200, 'x'), "osw"), "");

    std::string topic;
    std::string command;
    const std::string message = dde::EncodeExecute("System", "");
    ASSERT_EQ(message.size(), 4u + 8u); // an empty command is still its zero byte
    EXPECT_TRUE(dde::DecodeExecute(message.substr(4), topic, command));
    EXPECT_EQ(topic, "System");
    EXPECT_EQ(command, "");
    EXPECT_FALSE(dde::DecodeExecute(std::string("System\0a\0b\0", 11), topic, command));
    EXPECT_FALSE(dde::DecodeExecute("System", topic, command));
    // One zero byte only: the command's own is missing.
    EXPECT_FALSE(dde::DecodeExecute(std::string("System\0", 7), topic, command));
    EXPECT_FALSE(dde::DecodeExecute(std::string("\0", 1), topic, command));
}

} // namespace
