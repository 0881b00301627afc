// Tests of the whole-write helper, of replacing a file's contents with more than one write's
// worth of data, and of the native name of a path written with backslashes.
#include "nativefs.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Bytes that show a lost, doubled or reordered piece.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

} // namespace

TEST(WriteFull, DeliversEverythingThroughShortAndInterruptedWrites)
{
    // A timer signal without restart interrupts the blocked writes into a pipe that a slow
    // reader empties: each comes back short, or with EINTR when nothing was written yet.
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string data = Pattern(4 << 20);
    std::string received;
    std::thread reader([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        char piece[4096];
        for (;;) {
            const ssize_t n = ::read(fds[0], piece, sizeof piece);
            if (n <= 0)
                break;
            received.append(piece, static_cast<size_t>(n));
        }
    });
    itimerval every{{0, 200}, {0, 200}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    const bool written = nativefs::WriteFull(fds[1], data.data(), data.size());
    itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}

TEST(WriteFull, FailureKeepsTheError)
{
    const testsupport::TempFolder folder("nativefs");
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("f"), "x"));
    const int fd = ::open(folder.File("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(nativefs::WriteFull(fd, "abc", 3));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
    // Nothing to write is done at once, whatever the descriptor.
    EXPECT_TRUE(nativefs::WriteFull(-1, "", 0));
}

TEST(SaveFileContents, WritesLargeContentsWhole)
{
    const testsupport::TempFolder folder("nativefs");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("big.bin");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "old"));
    const std::string data = Pattern(3 << 20);
    ASSERT_TRUE(nativefs::SaveFileContents(path, data));
    EXPECT_TRUE(testsupport::ReadWholeFile(path) == data);
}

TEST(NativeName, ABackslashIsASeparatorOnlyWhereTheNameDoesNotExistAsWritten)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("w\\x.c"), ""));
    ASSERT_EQ(::mkdir(folder.File("sub\\dir").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("nowhere", folder.File("dangling\\link").c_str()), 0);
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {folder.File("w\\x.c"), folder.File("w\\x.c")},
        {folder.File("sub\\dir"), folder.File("sub\\dir")},
        {folder.File("dangling\\link"), folder.File("dangling\\link")}, // a name all the same
        {folder.File("v\\y.c"), folder.File("v/y.c")},
        {"C:\\src\\main.c", "C:/src/main.c"},
        {folder.File("plain.c"), folder.File("plain.c")},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativefs::NativeName(c.path), c.expected) << c.path;
}
