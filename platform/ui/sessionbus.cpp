// The desktop's message bus: an attempt that can only fail is settled without a launcher.
#include "sessionbus.h"

#include "childprocess.h"

#include <QDBusConnection>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool SessionBusMayBeReachable(const char* address, const char* runtimeFolder,
                              const std::vector<std::string>& launcherFolders)
{
    // A given address, even an empty one, is the library's to read.
    if (address != nullptr)
        return true;
    struct stat info = {};
    if (runtimeFolder != nullptr && *runtimeFolder != '\0' &&
        lstat((std::string(runtimeFolder) + "/bus").c_str(), &info) == 0)
        return true;
    for (const std::string& folder : launcherFolders)
        if (access((folder + "/dbus-launch").c_str(), X_OK) == 0)
            return true;
    return false;
}

std::vector<std::string> BusLauncherFolders(const char* path)
{
    std::vector<std::string> folders = {"/usr/bin", "/usr/local/bin"};
    for (const std::string& folder :
         childprocess::SplitSearchPath(path != nullptr ? path : "/bin:/usr/bin"))
        // An empty entry is the current folder.
        folders.push_back(folder.empty() ? "." : folder);
    return folders;
}

void SkipUnreachableSessionBus()
{
    if (SessionBusMayBeReachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                 std::getenv("XDG_RUNTIME_DIR"),
                                 BusLauncherFolders(std::getenv("PATH"))))
        return;
    // An address of a kind the library does not know fails without a try; Qt keeps the failed
    // connection as its session bus, and nothing asks again.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    QDBusConnection::sessionBus();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
