// The session bus lookup: which settings leave a bus reachable, and that an attempt that can only
// fail is settled without leaving anything in the environment.
#include "sessionbus.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// An empty folder, one holding a bus socket and one holding an executable launcher.
struct Folders {
    QTemporaryDir top;
    std::string empty, runtime, launcher, plainLauncher;
    Folders()
    {
        const std::string root = top.path().toStdString();
        empty = root + "/empty";
        runtime = root + "/runtime";
        launcher = root + "/bin";
        plainLauncher = root + "/plain";
        for (const std::string& folder : {empty, runtime, launcher, plainLauncher})
            mkdir(folder.c_str(), 0700);
        const int bus = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string path = runtime + "/bus";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(bus);
        std::ofstream(launcher + "/dbus-launch") << "#!/bin/sh\n";
        chmod((launcher + "/dbus-launch").c_str(), 0755);
        // Present but not executable: the library could not run it.
        std::ofstream(plainLauncher + "/dbus-launch") << "#!/bin/sh\n";
        chmod((plainLauncher + "/dbus-launch").c_str(), 0644);
    }
};

} // namespace

TEST(SessionBus, ReachableWhenAnyWayToABusExists)
{
    const Folders f;
    const struct {
        const char* what;
        const char* address;
        std::string runtime;
        std::vector<std::string> launchers;
        bool reachable;
    } cases[] = {
        {"an address", "unix:path=/nowhere", "", {}, true},
        {"an empty address, nothing else", "", f.empty, {f.empty}, true},
        {"a bus socket in the runtime folder", nullptr, f.runtime, {f.empty}, true},
        {"an empty runtime folder", nullptr, f.empty, {f.empty}, false},
        {"no runtime folder", nullptr, "", {f.empty}, false},
        {"a launcher in a later folder", nullptr, f.empty, {f.empty, f.launcher}, true},
        {"a launcher that cannot run", nullptr, f.empty, {f.plainLauncher}, false},
        {"nothing at all", nullptr, "", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionBusMayBeReachable(
                      c.address, c.runtime.empty() ? nullptr : c.runtime.c_str(), c.launchers),
                  c.reachable)
            << c.what;
}

TEST(SessionBus, LauncherFoldersFollowTheSearchPath)
{
    const std::vector<std::string> fixed = {"/usr/bin", "/usr/local/bin"};
    auto with = [&fixed](std::vector<std::string> path) {
        std::vector<std::string> all = fixed;
        all.insert(all.end(), path.begin(), path.end());
        return all;
    };
    EXPECT_EQ(BusLauncherFolders("/a:/b/c"), with({"/a", "/b/c"}));
    // An empty entry is the current folder, as in any search path.
    EXPECT_EQ(BusLauncherFolders("/a::/b:"), with({"/a", ".", "/b", "."}));
    EXPECT_EQ(BusLauncherFolders(""), with({"."}));
    // Without a search path, the system's default one.
    EXPECT_EQ(BusLauncherFolders(nullptr), with({"/bin", "/usr/bin"}));
}

TEST(SessionBus, AnUnreachableBusIsSettledAndTheEnvironmentKept)
{
    const Folders f;
    const testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", f.empty);
    const testsupport::ScopedEnv path("PATH", f.empty);
    if (SessionBusMayBeReachable(nullptr, f.empty.c_str(), BusLauncherFolders(f.empty.c_str())))
        GTEST_SKIP() << "this machine has a bus launcher in a fixed folder";
    testsupport::EnsureQApplication();
    SkipUnreachableSessionBus();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    EXPECT_FALSE(bus.isConnected());
    // Settled by the address that fails at once, not by a launcher run and failing.
    EXPECT_EQ(bus.lastError().name().toStdString(), "org.freedesktop.DBus.Error.BadAddress")
        << bus.lastError().message().toStdString();
}
