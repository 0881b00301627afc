// The find-in-files engine.
#include "filegrep.h"
#include "filegrephandler.h"
#include "nativefs.h"
#include "regexcomments.h"
#include "regexliteral.h"
#include "wildcard.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

bool IsWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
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

// The number of line feeds in the range, eight bytes at a time: the line numbers of a search
// count every line passed over, and a byte loop would cost more than finding the hits.
int CountLineFeeds(const char* begin, const char* end)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    size_t count = 0;
    const char* p = begin;
    for (; end - p >= 8; p += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        const uint64_t x = word ^ (kOnes * '\n'); // a zero byte for each line feed
        // The high bit of each byte that is zero, exactly (no carry crosses a byte).
        const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        // One in the low bit of each such byte, summed into the top byte.
        count += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);
    }
    for (; p < end; ++p)
        count += *p == '\n';
    return static_cast<int>(count);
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

// The path with every link resolved; empty when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Whether the real path lies in /proc, /sys or /dev.
bool IsSystemTree(const std::string& real)
{
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const size_t n = std::strlen(root);
        if (real.compare(0, n, root) == 0 && (real.size() == n || real[n] == '/'))
            return true;
    }
    return false;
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
        expression = WithoutStallingComments(text);
    } else {
        // Every byte as a hexadecimal escape, so that each matches itself.
        for (const char c : text) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            expression += escape;
        }
    }
    const std::string bare = expression;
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

    // The automaton search takes the expressions it reads exactly as the library does in the C
    // locale; the library stays the judge of the rest.
    m_useFast = false;
    if (!m_literalOnly && m_regex.getloc().name() == "C") {
        if (m_regularExpression && !m_wholeWord) {
            m_useFast = m_fast.Compile(text, !m_matchCase);
            // The automaton folds case as it scans, faster than a folded copy of every piece
            // for the byte search; a literal in case stays the quicker filter.
            if (m_useFast && m_foldLiteral)
                m_literal.clear();
        } else if (!m_regularExpression && m_wholeWord && !text.empty() && !lineEnds &&
                   IsWordByte(text.front()) && IsWordByte(text.back())) {
            // Between word bytes a start or end of word is a word bound.
            m_useFast = m_fast.Compile("\\b(?:" + bare + ")\\b", !m_matchCase);
        }
    }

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
    std::string real = RealPath(folder.empty() ? "." : folder);
    m_insideSystemTree = IsSystemTree(real);
    if (!patterns.empty())
        CollectFolder(patterns, folder, real, found, visited);
    for (const std::string& path : files)
        found.push_back(path);
    files.RemoveAll();
    for (std::string& path : found)
        files.Add(path);
    // One sort of all paths: inserting each one sorted costs quadratic time on large trees.
    files.Sort(true, false);
}

void CFileGrep::CollectFolder(const std::vector<std::string>& patterns, const std::string& folder,
                              const std::string& real, std::vector<std::string>& files,
                              std::set<std::pair<unsigned long, unsigned long>>& visited)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        // A folder that is there but cannot be listed is reported as a file that cannot be
        // read is; one that is not there finds nothing.
        if (errno != ENOENT && errno != ENOTDIR)
            m_handler->OnFileUnreadable(this, folder);
        return;
    }
    // A folder reached again through a symbolic link is not searched again: a link loop would
    // list every file once per round, or never end.
    struct stat self = {};
    if (::fstat(::dirfd(dir), &self) != 0 || !visited
                                                  .emplace(static_cast<unsigned long>(self.st_dev),
                                                           static_cast<unsigned long>(self.st_ino))
                                                  .second) {
        ::closedir(dir);
        return;
    }
    // Each subfolder with its real path.
    std::vector<std::pair<std::string, std::string>> subfolders;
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
        const bool link = type == DT_LNK || type == DT_UNKNOWN;
        if (link) {
            struct stat st = {};
            if (::fstatat(::dirfd(dir), name, &st, 0) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        // Only regular files: a pipe or a device would block the search or never end.
        if (type == DT_REG && matches) {
            files.push_back(JoinName(folder, name));
        } else if (type == DT_DIR && m_subfolders) {
            std::string path = JoinName(folder, name);
            std::string realPath = link ? RealPath(path) : JoinName(real, name);
            // The system's own trees (processes, devices, the kernel's objects) are never
            // entered from outside them: a link there leads out of the chosen folder into
            // endless or unreadable entries.
            if (!m_insideSystemTree && (realPath.empty() || IsSystemTree(realPath)))
                continue;
            subfolders.emplace_back(std::move(path), std::move(realPath));
        }
    }
    ::closedir(dir);
    for (const auto& [subfolder, realPath] : subfolders)
        CollectFolder(patterns, subfolder, realPath, files, visited);
}

void CFileGrep::SearchFile(const std::string& path)
{
    // Only regular files: the entry may have been replaced by a pipe since the folder was listed.
    const int fd = nativefs::OpenRegularFile(path);
    if (fd < 0) {
        m_handler->OnFileUnreadable(this, path);
        return;
    }
    // The file is read in pieces; the buffer holds one piece and the unfinished line before it,
    // so it never grows past kReadPiece + kMaxMatchedLine bytes, however large the file.
    m_buffer.resize(kReadPiece + kMaxMatchedLine);
    size_t used = 0;
    bool skipping = false; // in the rest of a line cut at kMaxMatchedLine
    bool readable = true;
    m_lineNumber = 1;
    for (;;) {
        if (m_stop.load(std::memory_order_relaxed))
            break;
        const ssize_t got = ::read(fd, m_buffer.data() + used, kReadPiece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readable = false;
            break;
        }
        char* const data = m_buffer.data();
        if (skipping) {
            const void* lf = std::memchr(data, '\n', static_cast<size_t>(got));
            if (lf == nullptr) {
                if (got == 0)
                    break;
                continue;
            }
            skipping = false;
            const size_t rest = static_cast<size_t>(got) -
                                static_cast<size_t>(static_cast<const char*>(lf) + 1 - data);
            std::memmove(data, static_cast<const char*>(lf) + 1, rest);
            used = rest;
            if (used == 0)
                continue;
        } else {
            used += static_cast<size_t>(got);
        }
        if (got == 0) {
            // The last line needs no line end.
            if (used > 0 && !SearchBytes(path, data, data + used))
                readable = false;
            break;
        }
        // Whole lines are searched now; the unfinished one waits for the next piece.
        const void* lastLf = ::memrchr(data, '\n', used);
        if (lastLf == nullptr) {
            if (used < kMaxMatchedLine)
                continue;
            // A line longer than the cap is matched on its first kMaxMatchedLine bytes; the
            // rest of it is passed over.
            if (!SearchBytes(path, data, data + kMaxMatchedLine)) {
                readable = false;
                break;
            }
            const void* lf = std::memchr(data + kMaxMatchedLine, '\n', used - kMaxMatchedLine);
            skipping = lf == nullptr;
            const size_t kept =
                skipping ? 0 : static_cast<size_t>(data + used - static_cast<const char*>(lf) - 1);
            std::memmove(data, data + used - kept, kept);
            used = kept;
            continue;
        }
        const size_t whole = static_cast<size_t>(static_cast<const char*>(lastLf) + 1 - data);
        if (!SearchBytes(path, data, data + whole)) {
            readable = false;
            break;
        }
        std::memmove(data, data + whole, used - whole);
        used -= whole;
    }
    ::close(fd);
    // The expression library gives up on some lines (its complexity and stack limits); the
    // file is then reported like an unreadable one and the search goes on.
    if (!readable)
        m_handler->OnFileUnreadable(this, path);
}

void CFileGrep::ReportHit(const std::string& path, int lineNumber, const char* begin,
                          const char* end)
{
    ++m_hitCount;
    m_handler->OnHit(this, path, lineNumber, std::string(begin, end));
}

// The lines are those of the line reader: a line ends at LF, a CR right before the LF belongs
// to the line end, and the last line needs no line end (a CR there stays in the line). The range
// holds whole lines; the last one may lack its line end. m_lineNumber is that of its first line
// and, afterwards, of the line after it.
bool CFileGrep::SearchBytes(const std::string& path, const char* data, const char* end)
{
    const size_t size = static_cast<size_t>(end - data);
    const char* scan = data;
    if (!m_literal.empty() && m_foldLiteral) {
        m_folded.resize(size);
        for (size_t i = 0; i < size; ++i)
            m_folded[i] = FoldAscii(data[i]);
        scan = m_folded.data();
    }
    const char* const scanEnd = scan + size;

    int lineNumber = m_lineNumber;
    const char* lineStart = data;
    try {
        while (lineStart < end) {
            if (m_stop.load(std::memory_order_relaxed))
                break;
            const char* matchEnd = nullptr;
            if (!m_literal.empty()) {
                // Jump to the next line that holds the literal, counting the lines passed.
                const char* at = scan + (lineStart - data);
                const void* found = ::memmem(at, static_cast<size_t>(scanEnd - at),
                                             m_literal.data(), m_literal.size());
                const char* hit =
                    found == nullptr ? end : data + (static_cast<const char*>(found) - scan);
                lineNumber += CountLineFeeds(lineStart, hit);
                if (found == nullptr) {
                    // A last line without its line end counts as well.
                    if (end[-1] != '\n')
                        ++lineNumber;
                    break;
                }
                const void* lastLf =
                    ::memrchr(lineStart, '\n', static_cast<size_t>(hit - lineStart));
                if (lastLf != nullptr)
                    lineStart = static_cast<const char*>(lastLf) + 1;
            } else if (m_useFast) {
                // Jump to the next line where the automaton finds a match.
                const char* candidate = m_fast.NextCandidate(data, lineStart, end, matchEnd);
                lineNumber += CountLineFeeds(lineStart, candidate);
                if (candidate == end) {
                    if (end[-1] != '\n')
                        ++lineNumber;
                    break;
                }
                lineStart = candidate;
            }
            const char* lf = static_cast<const char*>(
                std::memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
            const char* next = lf != nullptr ? lf + 1 : end;
            const char* lineEnd = lf != nullptr ? lf : end;
            if (lf != nullptr && lineEnd > lineStart && lineEnd[-1] == '\r')
                --lineEnd;
            bool hit = m_literalOnly;
            if (!hit && m_useFast) {
                const int fast = matchEnd != nullptr && m_fast.Confirmed(lineEnd, matchEnd)
                                     ? 1
                                     : m_fast.MatchLine(lineStart, lineEnd);
                hit = fast > 0 || (fast < 0 && boost::regex_search(lineStart, lineEnd, m_match,
                                                                   m_regex, boost::match_any));
            } else if (!hit) {
                hit = boost::regex_search(lineStart, lineEnd, m_match, m_regex, boost::match_any);
            }
            if (hit)
                ReportHit(path, lineNumber, lineStart, lineEnd);
            ++lineNumber;
            lineStart = next;
        }
    } catch (const std::exception&) {
        m_lineNumber = lineNumber;
        return false;
    }
    m_lineNumber = lineNumber;
    return true;
}
