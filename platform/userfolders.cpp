// The user's own folders: the home folder, and the folder that receives the build products.
#include "userfolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace userfolders
{

namespace
{

// An absolute folder from the environment; relative ones are not trusted.
const char* AbsoluteFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

std::string HomeFromPasswordDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry = {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

} // namespace

std::string HomeFolder()
{
    if (const char* home = AbsoluteFolder("HOME"))
        return home;
    return HomeFromPasswordDatabase();
}

std::string OutputFolder()
{
    if (const char* output = AbsoluteFolder("OSTRAKINE_OUTPUT"))
        return output;
    if (const char* data = AbsoluteFolder("XDG_DATA_HOME"))
        return std::string(data) + "/ostrakine";
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share/ostrakine";
}

} // namespace userfolders
