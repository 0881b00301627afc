// The Cygwin mount table as the registry records it, and the translation of POSIX paths into
// the paths that the mounts stand for.
#pragma once

#include "bcgregistryex.h"

#include <string>
#include <vector>

// One mount: the POSIX path (the name of its registry key) and the folder it stands for (its
// value "native").
struct CMountItem {
    std::string m_posixPath;
    std::string m_nativePath;
    int m_posixLength = 0;
};

// The cygdrive prefix with a "/" appended when it was read, else empty; and its length.
extern std::string g_strCygdrivePrefix;
extern int g_nCygdrivePrefixLength;
// The mounts, longest POSIX path first; mounts of equal length in the order read.
extern std::vector<CMountItem> g_mountList;

// The key of Cygwin's mount table in either hive.
inline constexpr const char* CYGWIN_MOUNTS_KEY = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";

// Reads the prefix and the mounts once (the current user's mounts, or the local machine's when
// the user's cannot be read); every later call returns true at once. Call it on one thread
// before any translation.
bool ReadCygwinMounts();
// Reads the mounts of one hive into the list, in length order; false when the mounts key, its
// sub-keys or a mount's "native" value cannot be read (mounts already added stay).
bool ReadMountKey(CBCGRegistryEx& registry, std::vector<CMountItem>& list);
// The path that a POSIX path stands for, or an empty string.
std::string TranslateCygwinPath(const std::string& posixPath);
// Empties the mount list and lets the next ReadCygwinMounts read again.
void FreeCygwinMounts();
