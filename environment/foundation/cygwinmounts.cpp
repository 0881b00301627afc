// The Cygwin mount table and POSIX path translation.
#include "cygwinmounts.h"

#include "nocase.h"
#include "pathhelpers.h"

#include <strings.h>

// Loads the mount table and the drive prefix from the registry into globals, which
// TranslateCygwinPath then uses to turn POSIX paths into native ones. ReadCygwinMounts has to run
// before any translation, as the translation itself loads nothing. FreeCygwinMounts empties the
// list and lets the next read go to the registry again.
std::string g_strCygdrivePrefix;
int g_nCygdrivePrefixLength = 0;
std::vector<CMountItem> g_mountList;

namespace
{

bool s_mountsRead = false;

} // namespace

bool ReadMountKey(CBCGRegistryEx& registry, std::vector<CMountItem>& list)
{
    std::vector<std::string> names;
    if (!registry.OpenFromRoot(CYGWIN_MOUNTS_KEY) || !registry.ReadSubKeys(names)) {
        registry.Close();
        return false;
    }
    registry.Close();
    // A mounts key without mounts has nothing to offer: the other hive's mounts are read then.
    if (names.empty())
        return false;
    for (const std::string& name : names) {
        std::string native;
        // Opens start at the hive's root, so the full path is built again for each mount.
        if (!registry.OpenFromRoot(std::string(CYGWIN_MOUNTS_KEY) + "\\" + name) ||
            !registry.Read("native", native)) {
            registry.Close();
            return false;
        }
        registry.Close();
        CMountItem item;
        item.m_posixPath = name;
        item.m_nativePath = native;
        item.m_posixLength = static_cast<int>(name.size());
        auto it = list.begin();
        // Keeps the list longest POSIX path first, equal lengths in the order read: "/",
        // "/usr/bin", "/usr/lib" end up as "/usr/bin", "/usr/lib", "/". TranslateCygwinPath takes
        // the first match, so the root mount must not come before the more specific ones.
        while (it != list.end() && it->m_posixLength >= item.m_posixLength)
            ++it;
        list.insert(it, std::move(item));
    }
    return true;
}

bool ReadCygwinMounts()
{
    if (s_mountsRead)
        return true;
    // Set before the reading, so the registry is gone through at most once until FreeCygwinMounts
    // clears the flag.
    s_mountsRead = true;
    g_strCygdrivePrefix.clear();
    g_nCygdrivePrefixLength = 0;

    CBCGRegistryEx user(false, true);
    CBCGRegistryEx machine(true, true);
    const bool userOpen = user.OpenFromRoot(CYGWIN_MOUNTS_KEY);
    const bool machineOpen = machine.OpenFromRoot(CYGWIN_MOUNTS_KEY);
    std::string prefix;
    // The current user's prefix wins; the machine's is read only when the user's is missing.
    const bool havePrefix = (userOpen && user.Read("cygdrive prefix", prefix)) ||
                            (machineOpen && machine.Read("cygdrive prefix", prefix));
    if (!havePrefix)
        return false;
    g_strCygdrivePrefix = prefix + "/";
    g_nCygdrivePrefixLength = static_cast<int>(g_strCygdrivePrefix.size());
    user.Close();
    machine.Close();

    if (ReadMountKey(user, g_mountList))
        return true;
    return ReadMountKey(machine, g_mountList);
}

std::string TranslateCygwinPath(const std::string& posixPath)
{
    if (StartsWithNoCase(posixPath, g_strCygdrivePrefix)) {
        // The drive letter follows the prefix; the rest from its "/" on becomes the path.
        const size_t drive = g_strCygdrivePrefix.size();
        // With the prefix "/cygdrive/" (10 characters), "/cygdrive/c/work" has its letter at 10
        // and "/" at 11, giving "c:" and the converted "/work". "/cygdrive/c" has only 11
        // characters and gives an empty result.
        if (posixPath.size() <= drive + 1 || posixPath[drive + 1] != '/')
            return {};
        return std::string(1, posixPath[drive]) + ":" + ToBackslashes(posixPath.substr(drive + 1));
    }
    for (const CMountItem& mount : g_mountList) {
        if (!StartsWithNoCase(posixPath, mount.m_posixPath))
            continue;
        const std::string rest = ToBackslashes(posixPath.substr(mount.m_posixPath.size()));
        std::string result = JoinPath(mount.m_nativePath, rest);
        // Joining drops the separators at the end of the folder: a mount of the root ("/"),
        // asked for the root itself, keeps it.
        if (result.empty() && !mount.m_nativePath.empty() &&
            mount.m_nativePath.find_first_not_of("/\\") == std::string::npos)
            result = mount.m_nativePath.substr(0, 1);
        // The first matching mount decides: when its path does not exist the result is empty, and
        // shorter mounts are not tried. Drive paths above are returned without this check.
        return PathExists(result) ? result : std::string();
    }
    return {};
}

void FreeCygwinMounts()
{
    g_mountList.clear();
    s_mountsRead = false;
}
