// A document template (".ost"): header check and new files made from its body.
#include "documenttemplatefile.h"

#include "nativefs.h"
#include "nocase.h"
#include "pathhelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sstream>

namespace
{

// A line ends at a line feed; one carriage return before it is not part of the line.
bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// A header line "%KEY: value" (the key in any case): the value goes into rest.
bool ReadField(const std::string& line, std::string_view key, std::string& rest)
{
    if (!StartsWithNoCase(line, key))
        return false;
    rest = line.substr(key.size());
    return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Reads at most limit bytes of a regular file (never waiting on a pipe or a device).
bool ReadRegularFile(const std::string& path, size_t limit, std::string& bytes)
{
    bytes.clear();
    const int fd = nativefs::OpenRegularFile(NativePath(path));
    if (fd < 0)
        return false;
    char buffer[65536];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

} // namespace

bool CDocumentTemplateFile::Read(const std::string& path)
{
    m_path = path;
    // Only the header is read, and no more of it than kMaxHeaderBytes: a huge file without line
    // ends is no template, and must not hold up the New dialog that lists the templates.
    std::string head;
    if (!ReadRegularFile(path, kMaxHeaderBytes + 1, head))
        return false;
    const bool cut = head.size() > kMaxHeaderBytes;
    if (cut)
        head.resize(kMaxHeaderBytes);
    std::istringstream in(head);
    std::string line;
    if (!ReadLine(in, line) || line != "%TEMPLATE: Document")
        return false;
    if (!ReadLine(in, line) || !ReadField(line, "%TITLE: ", m_title))
        return false;
    if (!ReadLine(in, line) || !ReadField(line, "%DESCRIPTION: ", m_description))
        return false;
    if (!ReadLine(in, line) || !ReadField(line, "%EXTENSION: ", m_extension))
        return false;
    // The last header line must have ended within the bound.
    return !(cut && in.eof());
}

std::string CDocumentTemplateFile::Expand(const std::string& line, const std::string& title)
{
    return ReplaceAll(ReplaceAll(line, "%title%", title), "%TITLE%", ToUpperAscii(title));
}

bool CDocumentTemplateFile::Create(const std::string& target) const
{
    std::string bytes;
    if (!ReadRegularFile(m_path, std::string::npos, bytes))
        return false;
    std::istringstream in(bytes);
    const std::string native = NativePath(target);
    const int fd =
        ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const std::string title = GetPathTitle(target);
    std::string line;
    for (int skipped = 0; skipped < 5 && ReadLine(in, line); ++skipped) {
    }
    std::string body;
    while (ReadLine(in, line))
        body += Expand(line, title) + "\n";
    bool ok = !in.bad() && nativefs::WriteFull(fd, body.data(), body.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(native.c_str());
    return ok;
}

bool CreateNewEmptyFile(const std::string& path)
{
    const int fd = ::open(NativePath(path).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}
