// Path helpers on strings; the existence tests go through the native form.
#include "pathhelpers.h"

#include "nativefs.h"

#include <algorithm>
#include <vector>

// Takes paths apart and puts them together as strings, working on a copy with backslashes only.
// Where a path comes back, TurnBackIf gives it forward slashes if the deciding input held at least
// one, so a mixed path returns with forward slashes throughout. The file system is asked only
// through PathExists and IsDirectoryPath, on which GetShortPath and MakeRelativePath rely; the
// other splitting and joining functions also work for paths that do not exist. An empty string
// means that there is no such part or no answer.
std::string ToBackslashes(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string ToForwardSlashes(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

bool HasForwardSlash(const std::string& path)
{
    return path.find('/') != std::string::npos;
}

std::string NativePath(const std::string& path)
{
    return nativefs::NativeName(path);
}

namespace
{

std::string TurnBackIf(bool forward, const std::string& result)
{
    return forward ? ToForwardSlashes(result) : result;
}

} // namespace

// Slashes at the seam are reduced to one: "C:\dir\" and "\a.txt" give "C:\dir\a.txt". The root
// works too, as "/" is stripped to nothing and the separator put back: "/" and "a" give "/a". The
// directory alone decides the kind of slash.
std::string JoinPath(const std::string& directory, const std::string& name)
{
    std::string dir = ToBackslashes(directory);
    std::string file = ToBackslashes(name);
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    file.erase(0, file.find_first_not_of('\\') == std::string::npos ? file.size()
                                                                    : file.find_first_not_of('\\'));
    std::string result = file.empty() ? dir : dir + '\\' + file;
    return TurnBackIf(HasForwardSlash(directory), result);
}

std::string GetPathDrive(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return {};
}

std::string GetPathDirectory(const std::string& path)
{
    const std::string p = ToBackslashes(path);
    const size_t last = p.rfind('\\');
    if (last == std::string::npos)
        return {};
    // A path that ends in a slash is its own directory: "/usr/lib/" comes back whole, while
    // "/usr/lib" gives "/usr".
    if (last + 1 == p.size())
        return TurnBackIf(HasForwardSlash(path), p);
    return TurnBackIf(HasForwardSlash(path), p.substr(0, last));
}

std::string GetPathFileName(const std::string& path)
{
    const std::string p = ToBackslashes(path);
    const size_t last = p.rfind('\\');
    if (last != std::string::npos)
        return p.substr(last + 1);
    // A bare drive such as "C:" holds no file name.
    if (!GetPathDrive(p).empty())
        return {};
    return p;
}

std::string GetPathExtension(const std::string& path)
{
    const std::string name = GetPathFileName(path);
    // The dot is sought in the file name only, so a dot in a folder's name does not count. The
    // last one decides: "a.tar.gz" gives "gz" here and "a.tar" as its title.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    return name.substr(dot + 1);
}

std::string GetPathTitle(const std::string& path)
{
    const std::string name = GetPathFileName(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot);
}

std::string GetPathWithoutExtension(const std::string& path)
{
    return JoinPath(GetPathDirectory(path), GetPathTitle(path));
}

std::string GetShortPath(const std::string& path)
{
    // No shorter name is looked up: a path that exists is its own short form, and one that does
    // not gives an empty string.
    if (!PathExists(path))
        return {};
    return TurnBackIf(HasForwardSlash(path), ToBackslashes(path));
}

bool PathExists(const std::string& path)
{
    return nativefs::GetPathKind(NativePath(path)) != nativefs::PathKind::None;
}

bool IsDirectoryPath(const std::string& path)
{
    return nativefs::GetPathKind(NativePath(path)) == nativefs::PathKind::Directory;
}

namespace
{

// The components of a backslash path; an absolute path begins with an empty component (its root).
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (!part.empty() || parts.empty())
            parts.push_back(std::move(part));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The relative path from the folder from to the path to, or nothing when they share no root.
// Components are compared exactly: names that differ in case are different files here.
bool RelativePathTo(const std::string& from, bool fromIsDirectory, const std::string& to,
                    std::string& result)
{
    std::vector<std::string> base = SplitComponents(from);
    // The path is relative to a folder, so a file's own name does not count as a level.
    if (!fromIsDirectory && !base.empty())
        base.pop_back();
    const std::vector<std::string> target = SplitComponents(to);
    size_t common = 0;
    while (common < base.size() && common < target.size() && base[common] == target[common])
        ++common;
    if (common == 0)
        return false;
    std::string relative;
    // Each folder left in base is one step up: from "\a\b" to "\a\c\d" two components match, one
    // remains, and the result is "..\c\d".
    const size_t ups = base.size() - common;
    if (ups == 0) {
        relative = ".";
    } else {
        for (size_t i = 0; i < ups; ++i)
            relative += i == 0 ? ".." : "\\..";
    }
    for (size_t i = common; i < target.size(); ++i)
        relative += '\\' + target[i];
    result = relative;
    return true;
}

} // namespace

std::string MakeRelativePath(const std::string& from, const std::string& to)
{
    if (!PathExists(from) || !PathExists(to))
        return {};
    const bool fromIsDirectory = IsDirectoryPath(from);
    const bool forward = HasForwardSlash(from) && HasForwardSlash(to);
    std::string f = ToBackslashes(from);
    std::string t = ToBackslashes(to);
    // A trailing slash is dropped, but the length test keeps a lone "\", the root.
    if (f.size() >= 2 && f.back() == '\\')
        f.pop_back();
    if (t.size() >= 2 && t.back() == '\\')
        t.pop_back();
    std::string result;
    // Without a common first component, as with "C:" and "D:", the target itself is the answer.
    if (!RelativePathTo(f, fromIsDirectory, t, result))
        result = t;
    // A target below the folder arrives as ".\x" and leaves as "x"; identical folders keep the
    // plain ".".
    while (result.compare(0, 2, ".\\") == 0)
        result.erase(0, 2);
    return TurnBackIf(forward, result);
}
