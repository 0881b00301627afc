// The find-in-files engine.
#include "filegrep.h"
#include "filegrephandler.h"
#include "regexliteral.h"
#include "wildcard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool IsSeparator(char c)
{
    return c == ';' || c == ',' || c == ' ' || c == '\t';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasHighBytes(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// A name is joined to its folder as it stands: on Linux "\" is an ordinary character of a name.
std::string JoinName(const std::string& folder, const char* name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

} // namespace

CFileGrep::~CFileGrep()
{
    RequestStop();
    Wait();
}

void CFileGrep::Wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int CFileGrep::Start(CFileGrepHandler* handler, const std::string& text,
                     const std::string& fileTypes, const std::string& directory, unsigned flags)
{
    bool expected = false;
    if (handler == nullptr || !m_busy.compare_exchange_strong(expected, true))
        return 0;
    // The previous search has released the engine; its thread may still be on its way out.
    Wait();
    m_stop.store(false);

    m_handler = handler;
    m_fileTypes = fileTypes;
    m_directory = directory;
    m_wholeWord = (flags & kWholeWord) != 0;
    m_matchCase = (flags & kMatchCase) != 0;
    m_regularExpression = (flags & kRegularExpression) != 0;
    m_subfolders = (flags & kSubfolders) != 0;
    m_hitCount = 0;

    std::string expression;
    if (m_regularExpression) {
        expression = text;
    } else {
        // Every byte as a hexadecimal escape, so that each matches itself.
        for (const char c : text) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            expression += escape;
        }
    }
    // The group keeps an alternation inside the word bounds.
    if (m_wholeWord)
        expression = "\\<(?:" + expression + ")\\>";
    try {
        boost::regex::flag_type syntax = boost::regex::normal;
        if (!m_matchCase)
            syntax |= boost::regex::icase;
        m_regex.assign(expression, syntax);
    } catch (const std::exception&) {
        m_busy.store(false);
        return 0;
    }

    // A literal text is found with a plain byte search; the expression only checks word bounds.
    // Case folding of bytes above 0x7F depends on the locale, so such a text goes to the
    // expression whole when case does not count.
    m_literal.clear();
    m_literalOnly = false;
    m_foldLiteral = !m_matchCase;
    // A line end in the text never matches inside a line: the expression decides that too.
    const bool lineEnds = text.find_first_of("\r\n") != std::string::npos;
    if (!m_regularExpression && !text.empty() && !lineEnds &&
        (m_matchCase || !HasHighBytes(text))) {
        m_literal = text;
        m_literalOnly = !m_wholeWord;
    } else if (m_regularExpression) {
        // An expression is run only on the lines that hold the plain text every match holds:
        // most lines of a tree lack it, and a byte search passes them far faster.
        m_literal = RequiredRegexLiteral(text);
        if (!m_matchCase && HasHighBytes(m_literal))
            m_literal.clear();
    }
    if (m_foldLiteral)
        for (char& c : m_literal)
            c = FoldAscii(c);

    if ((flags & kThread) == 0)
        return Run();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::exception&) {
        m_busy.store(false);
        return 0;
    }
    return 1;
}

int CFileGrep::Run()
{
    std::vector<std::string> patterns;
    SplitFileTypes(m_fileTypes, patterns);
    CSortArray<std::string> files;
    CollectFiles(patterns, m_directory, files);
    for (const std::string& path : files) {
        if (m_stop.load(std::memory_order_relaxed))
            break;
        SearchFile(path);
    }
    m_handler->OnFinished(this, m_hitCount);
    m_busy.store(false);
    return 1;
}

void CFileGrep::SplitFileTypes(const std::string& text, std::vector<std::string>& patterns)
{
    patterns.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsSeparator(text[i]))
            ++i;
        const size_t start = i;
        while (i < n && !IsSeparator(text[i]))
            ++i;
        if (i - start >= 2)
            patterns.push_back(text.substr(start, i - start));
    }
}

void CFileGrep::CollectFiles(const std::vector<std::string>& patterns, const std::string& folder,
                             CSortArray<std::string>& files)
{
    std::vector<std::string> found;
    std::set<std::pair<unsigned long, unsigned long>> visited;
    if (!patterns.empty())
        CollectFolder(patterns, folder, found, visited);
    for (const std::string& path : files)
        found.push_back(path);
    files.RemoveAll();
    for (std::string& path : found)
        files.Add(path);
    // One sort of all paths: inserting each one sorted costs quadratic time on large trees.
    files.Sort(true, false);
}

void CFileGrep::CollectFolder(const std::vector<std::string>& patterns, const std::string& folder,
                              std::vector<std::string>& files,
                              std::set<std::pair<unsigned long, unsigned long>>& visited)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    // A folder reached again through a symbolic link is not searched again: a link loop would
    // list every file once per round, or never end.
    struct stat self {
    };
    if (::fstat(::dirfd(dir), &self) != 0 || !visited
                                                  .emplace(static_cast<unsigned long>(self.st_dev),
                                                           static_cast<unsigned long>(self.st_ino))
                                                  .second) {
        ::closedir(dir);
        return;
    }
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        if (m_stop.load(std::memory_order_relaxed))
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool matches = false;
        for (const std::string& pattern : patterns)
            if (MatchWildcard(pattern.c_str(), name)) {
                matches = true;
                break;
            }
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st {
            };
            if (::fstatat(::dirfd(dir), name, &st, 0) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        // Only regular files: a pipe or a device would block the search or never end.
        if (type == DT_REG && matches)
            files.push_back(JoinName(folder, name));
        else if (type == DT_DIR && m_subfolders)
            subfolders.push_back(JoinName(folder, name));
    }
    ::closedir(dir);
    for (const std::string& subfolder : subfolders)
        CollectFolder(patterns, subfolder, files, visited);
}

bool CFileGrep::ReadWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {
    };
    // The entry may have been replaced by a pipe since the folder was listed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

void CFileGrep::SearchFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        m_handler->OnFileUnreadable(this, path);
        return;
    }
    // The expression library gives up on some lines (its complexity and stack limits); the
    // file is then reported like an unreadable one and the search goes on.
    if (!SearchBytes(path, bytes))
        m_handler->OnFileUnreadable(this, path);
}

void CFileGrep::ReportHit(const std::string& path, int lineNumber, const char* begin,
                          const char* end)
{
    ++m_hitCount;
    m_handler->OnHit(this, path, lineNumber, std::string(begin, end));
}

// The lines are those of the line reader: a line ends at LF, a CR right before the LF belongs
// to the line end, and the last line needs no line end (a CR there stays in the line).
bool CFileGrep::SearchBytes(const std::string& path, const std::string& bytes)
{
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* scan = data;
    if (!m_literal.empty() && m_foldLiteral) {
        m_folded.resize(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            m_folded[i] = FoldAscii(bytes[i]);
        scan = m_folded.data();
    }
    const char* const scanEnd = scan + bytes.size();

    int lineNumber = 1;
    const char* lineStart = data;
    try {
        while (lineStart < end) {
            if (m_stop.load(std::memory_order_relaxed))
                return true;
            if (!m_literal.empty()) {
                // Jump to the next line that holds the literal, counting the lines passed.
                const char* at = scan + (lineStart - data);
                const void* found = ::memmem(at, static_cast<size_t>(scanEnd - at),
                                             m_literal.data(), m_literal.size());
                if (found == nullptr)
                    return true;
                const char* hit = data + (static_cast<const char*>(found) - scan);
                for (const char* p = lineStart;;) {
                    const void* lf = std::memchr(p, '\n', static_cast<size_t>(hit - p));
                    if (lf == nullptr)
                        break;
                    ++lineNumber;
                    p = static_cast<const char*>(lf) + 1;
                    lineStart = p;
                }
            }
            const char* lf = static_cast<const char*>(
                std::memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
            const char* next = lf != nullptr ? lf + 1 : end;
            const char* lineEnd = lf != nullptr ? lf : end;
            if (lf != nullptr && lineEnd > lineStart && lineEnd[-1] == '\r')
                --lineEnd;
            if (m_literalOnly ||
                boost::regex_search(lineStart, lineEnd, m_match, m_regex, boost::match_any))
                ReportHit(path, lineNumber, lineStart, lineEnd);
            ++lineNumber;
            lineStart = next;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
