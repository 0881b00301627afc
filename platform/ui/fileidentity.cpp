// File identity: normalised absolute paths compared exactly.
#include "fileidentity.h"

#include "nativefs.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace
{
// Turns a path into one absolute spelling, so that two paths can be compared as plain strings.
// NormalizeFilePath puts the current directory, or "/" if that cannot be read, in front of a
// relative path and rebuilds the result from its parts; IsSameFile does this for both sides.
std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
} // namespace

std::string NormalizeFilePath(const std::string& path)
{
    if (path.empty())
        return {};
    // A name holding "\\" is taken as written when that names a file, else as a Windows path.
    std::string full = nativefs::NativeName(path);
    if (full.front() != '/')
        full = CurrentDirectory() + "/" + full;

    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t next = full.find('/', pos);
        if (next == std::string::npos)
            next = full.size();
        const std::string part = full.substr(pos, next - pos);
        // "/a/./b//../c" collects a and b, drops b at "..", then adds c, giving "/a/c". A ".." at
        // the root has nothing to drop and is ignored.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    // An empty path names no file, so two documents without a path do not count as the same.
    if (a.empty() || b.empty())
        return false;
    return NormalizeFilePath(a) == NormalizeFilePath(b);
}
