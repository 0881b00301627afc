// The text buffer: loading, saving, raw changes with their broadcasts, line flags and the undo
// history.
#include "textbuffer.h"

#include "deletecontext.h"
#include "insertcontext.h"
#include "nativefs.h"
#include "resstrings.h"
#include "textbufferlistener.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Out of memory in the middle of an edit cannot be undone halfway; it ends like any other
// allocation failure of the program.
void Require(bool ok)
{
    if (!ok)
        throw std::bad_alloc();
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
// Zero has no bit at all and is refused separately.
bool HasSingleBit(uint32_t flag)
{
    return flag != 0 && (flag & (flag - 1)) == 0;
}

// Reads up to size bytes, retrying short and interrupted reads; -1 on a read error.
long long ReadFull(int fd, char* data, size_t size)
{
    // A count below size can only mean the end of the file, since short reads are continued here.
    // Load relies on this to stop without a further read.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

// Collects the bytes of a file into lines: LF ends a line, every CR is dropped. A line that
// goes on past a few blocks is long: the file is looked at ahead to its line end, and the line
// gets storage of exactly its size, into which the rest of it is read. No line is ever built in
// a growing buffer and copied, so a file of one huge line needs little more than its size.
class LineAssembler
{
  public:
    LineAssembler(CLineArray& lines, int fd, long long expectedBytes)
        : m_lines(lines), m_fd(fd), m_expectedBytes(expectedBytes)
    {
    }
    // m_long is null unless a long line is still unfinished, so this frees only what a failed or
    // abandoned load leaves behind.
    ~LineAssembler() { std::free(m_long); }
    LineAssembler(const LineAssembler&) = delete;
    LineAssembler& operator=(const LineAssembler&) = delete;

    // data is the block just read; the file goes on at offset next.
    bool Feed(const char* data, size_t size, long long next)
    {
        // Between calls the unfinished line sits in m_long or in m_pending, never in both. Each LF
        // found ends that line first; later lines in the same block start afresh.
        const char* end = data + size;
        while (data < end) {
            const char* lf = static_cast<const char*>(std::memchr(data, '\n', end - data));
            if (lf == nullptr)
                return Continue(data, end, next);
            if (m_long != nullptr) {
                if (!AppendLong(data, lf) || !FinishLong())
                    return false;
            } else if (m_pending.empty()) {
                // The line lies wholly within the block, so it goes to the array straight from
                // there without passing through m_pending.
                if (!AddLine(data, lf))
                    return false;
            } else {
                // The line began in an earlier block: its last piece joins m_pending, which is
                // then added as a whole and emptied for the next line.
                if (!Assemble(data, lf) ||
                    !AddLine(m_pending.data(), m_pending.data() + m_pending.size()))
                    return false;
                m_pending.clear();
            }
            data = lf + 1;
        }
        return true;
    }

    // What follows the last LF is a line even when it is empty: "a\n" gives the lines "a" and "",
    // and an empty file gives one empty line. Save mirrors this by writing line ends only between
    // lines.
    bool Finish()
    {
        if (m_long != nullptr)
            return FinishLong();
        return AddLine(m_pending.data(), m_pending.data() + m_pending.size());
    }

  private:
    // A line longer than this (without its line end) is read into storage of its own.
    static constexpr size_t kLongLine = 64 * 1024;

    // The bytes from begin to end continue a line that the block does not end.
    bool Continue(const char* begin, const char* end, long long next)
    {
        if (m_long != nullptr)
            return AppendLong(begin, end);
        // The test counts the CRs of the new piece too, so a line may switch to its own storage
        // slightly before it holds 64 KB of kept bytes.
        if (m_pending.size() + static_cast<size_t>(end - begin) <= kLongLine)
            return Assemble(begin, end);
        // The piece reaches to the end of the block, so the line goes on exactly at next. The full
        // size is the sum of what is pending, this piece and what lies ahead, each without CRs.
        const long long ahead = CountAhead(next);
        const long long known = static_cast<long long>(m_pending.size()) + CountKept(begin, end);
        // Line lengths are ints. The sum is formed in 64 bits and checked before it is narrowed,
        // and the 16 spare bytes leave room above the text.
        if (known + ahead > static_cast<long long>(INT_MAX - 16))
            return false;
        const int capacity = CLineArray::CapacityFor(static_cast<int>(known + ahead));
        m_long = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
        if (m_long == nullptr)
            return false;
        m_longCapacity = capacity;
        m_longLength = static_cast<int>(m_pending.size());
        std::memcpy(m_long, m_pending.data(), m_pending.size());
        // Swapping with an empty string gives the storage back, which clear() need not do. The
        // pending bytes are in m_long by now, and leaving them here would put them into the next
        // line as well.
        std::string().swap(m_pending);
        return AppendLong(begin, end);
    }

    // The bytes that a line keeps: every one but CR.
    static long long CountKept(const char* begin, const char* end)
    {
        // Starts from the full size and takes one off for each CR found: "a\r\rb" has 4 bytes and
        // keeps 2.
        long long kept = end - begin;
        for (const char* p = begin;
             (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p)
            --kept;
        return kept;
    }

    // The bytes that the line keeps from the file's offset to its next LF (or its end).
    long long CountAhead(long long offset)
    {
        std::vector<char> buffer(256 * 1024);
        long long kept = 0;
        for (;;) {
            // pread takes its own offset and leaves the file position alone, so Load's sequential
            // reads go on where they were.
            const ssize_t n = ::pread(m_fd, buffer.data(), buffer.size(), offset);
            if (n < 0 && errno == EINTR)
                continue;
            // A read error ends the count just as the end of the file does. The result only sizes
            // the storage, and AppendLong enlarges it if more bytes arrive.
            if (n <= 0)
                return kept;
            const char* begin = buffer.data();
            const char* lf = static_cast<const char*>(std::memchr(begin, '\n', n));
            kept += CountKept(begin, lf != nullptr ? lf : begin + n);
            if (lf != nullptr)
                return kept;
            offset += n;
        }
    }

    bool AppendLong(const char* begin, const char* end)
    {
        const long long kept = CountKept(begin, end);
        if (m_longLength + kept >= m_longCapacity) {
            // The file grew while it was read: the line grows by half again.
            const long long wanted =
                std::max<long long>(m_longLength + kept, m_longLength + m_longLength / 2);
            if (wanted > static_cast<long long>(INT_MAX - 16))
                return false;
            const int capacity = CLineArray::CapacityFor(static_cast<int>(wanted));
            char* grown = static_cast<char*>(std::realloc(m_long, static_cast<size_t>(capacity)));
            // A failed realloc leaves the old block valid and still in m_long, so the destructor
            // frees it.
            if (grown == nullptr)
                return false;
            m_long = grown;
            m_longCapacity = capacity;
        }
        // Copies the stretches between CRs in one piece each and steps over the CRs. The space was
        // settled above by the same count, so the copies stay within the capacity.
        for (const char* p = begin; p < end;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
            const char* stop = cr != nullptr ? cr : end;
            std::memcpy(m_long + m_longLength, p, static_cast<size_t>(stop - p));
            m_longLength += static_cast<int>(stop - p);
            p = cr != nullptr ? cr + 1 : end;
        }
        return true;
    }

    bool FinishLong()
    {
        // A file that shrank while it was read leaves storage to spare: it goes back.
        const int capacity = CLineArray::CapacityFor(m_longLength);
        if (capacity != m_longCapacity) {
            char* shrunk = static_cast<char*>(std::realloc(m_long, static_cast<size_t>(capacity)));
            // If the smaller block cannot be had, the line keeps the larger one, and
            // m_longCapacity goes on telling its real size.
            if (shrunk != nullptr) {
                m_long = shrunk;
                m_longCapacity = capacity;
            }
        }
        // Only success clears m_long, because the array then owns the block. After a refusal the
        // destructor still frees it.
        if (!m_lines.AppendOwnedLine(m_long, m_longLength, m_longCapacity))
            return false;
        m_long = nullptr;
        m_longLength = 0;
        m_longCapacity = 0;
        return true;
    }

    bool Assemble(const char* begin, const char* end)
    {
        // The limit is written as a subtraction so that the sum of both sizes is never formed and
        // cannot wrap.
        if (static_cast<size_t>(end - begin) > static_cast<size_t>(INT_MAX - 16) - m_pending.size())
            return false;
        for (const char* p = begin; p < end;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
            const char* stop = cr != nullptr ? cr : end;
            m_pending.append(p, static_cast<size_t>(stop - p));
            p = cr != nullptr ? cr + 1 : end;
        }
        return true;
    }

    bool AddLine(const char* begin, const char* end)
    {
        const size_t size = static_cast<size_t>(end - begin);
        if (size > static_cast<size_t>(INT_MAX - 16))
            return false;
        // A line without a CR is added directly from the caller's bytes. Lines that came through
        // m_pending take this way too, since Assemble has dropped their CRs.
        if (std::memchr(begin, '\r', size) == nullptr)
            return m_lines.AppendPackedLine(begin, static_cast<int>(size), m_expectedBytes);
        // The scratch string is a member so that its storage is reused from line to line instead
        // of being allocated for each one with a CR.
        m_scratch.clear();
        for (const char* p = begin; p < end; ++p)
            if (*p != '\r')
                m_scratch.push_back(*p);
        return m_lines.AppendPackedLine(m_scratch.data(), static_cast<int>(m_scratch.size()),
                                        m_expectedBytes);
    }

    CLineArray& m_lines;
    int m_fd;
    long long m_expectedBytes;
    std::string m_pending;
    std::string m_scratch;
    char* m_long = nullptr; // the long line being read, owned until it joins the lines
    int m_longLength = 0;
    int m_longCapacity = 0;
};

// The first LF alone decides: "a\r\n" is DOS, "a\n\rb" is Mac and "a\nb" is Unix. A block without
// an LF, an empty one included, counts as DOS. The bounds are tested before the neighbours are
// read, as the LF may be the first or last byte.
int DetectLineEndStyle(const char* block, size_t size)
{
    const char* lf = static_cast<const char*>(std::memchr(block, '\n', size));
    if (lf == nullptr || (lf > block && lf[-1] == '\r'))
        return LineEndDos;
    if (lf + 1 < block + size && lf[1] == '\r')
        return LineEndMac;
    return LineEndUnix;
}

const char* LineEndText(int style)
{
    switch (style) {
    case LineEndUnix:
        return "\n";
    case LineEndMac:
        return "\n\r";
    default:
        return "\r\n";
    }
}

} // namespace

CTextBuffer::CTextBuffer() = default;

CTextBuffer::~CTextBuffer()
{
    // A view told may detach itself: the list is copied first.
    const std::vector<CTextBufferListener*> views = m_views;
    for (CTextBufferListener* view : views)
        view->OnBufferDestroyed(this);
    m_views.clear();
}

bool CTextBuffer::CreateEmpty(int style)
{
    if (m_lines.GetSize() > 0 || !m_undo.empty())
        Clear();
    // An initialized buffer has at least one line, so an empty text is one empty line and position
    // 0, 0 is valid for the first insertion.
    Require(m_lines.InsertLine(-1, "", 0));
    m_lineEndStyle = (style >= LineEndDos && style <= LineEndMac) ? style : LineEndDos;
    m_initialized = true;
    m_readOnly = false;
    m_modified = false;
    ResetHistory();
    // The views are told only after the lines, flags and history are all set, because they may
    // read the buffer from within the call.
    BroadcastUpdate(nullptr, nullptr, UPD_RESET, -1);
    m_lastChange = {-1, -1};
    return true;
}

// Sends no broadcast: the views hear of the change only from what the caller does next, as
// CreateEmpty does with its reset.
void CTextBuffer::Clear()
{
    m_lines.RemoveAll();
    // The positions go with the records: a history position above an empty record array would
    // let Undo and the undo text read records that are gone.
    ResetHistory();
    m_initialized = false;
    m_loading = false;
    m_lastChange = {-1, -1};
}

void CTextBuffer::ResetHistory()
{
    m_undo.clear();
    m_undoPosition = 0;
    // Both positions count applied records, so equal values mean that the text is the saved one. A
    // saved position of -1 marks a saved text that the history cannot reach any more.
    m_savedPosition = 0;
    m_groupOpen = false;
    m_nextStartsGroup = false;
    m_undoLimit = kUndoLimit;
}

bool CTextBuffer::Load(const std::string& path, int style, const LoadProgress& progress,
                       const LoadFirstScreen& firstScreen)
{
    // The file is read into new storage; the buffer changes only once the whole file is in, so a
    // reload that fails keeps the text the user had.
    struct stat st = {};
    // The type is tested before opening because merely opening a device or a pipe can have an
    // effect or wait. O_NONBLOCK below covers a pipe that takes the path's place in between.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // What was opened may not be what was looked at: check again on the open file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The mode bits are tested as well as access, since access grants the superuser writing even
    // where no write bit is set.
    const bool readOnly = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;

    bool ok = false;
    int detected = style;
    CLineArray lines;
    // An empty buffer may show the first lines of a large file while the rest is read; a
    // reload keeps the old text until the new one is all in.
    bool showFirstScreen = firstScreen && !m_initialized && m_lines.GetSize() == 0 &&
                           static_cast<long long>(st.st_size) >= kFirstScreenFileSize;
    try {
        lines.SetGrowBy(4096);
        LineAssembler assembler(lines, fd, static_cast<long long>(st.st_size));
        std::string block(kReadBlockSize, '\0');
        bool first = true;
        long long offset = 0;
        ok = true;
        for (;;) {
            const long long n = ReadFull(fd, block.data(), block.size());
            if (n < 0) {
                ok = false;
                break;
            }
            // A style outside the known range asks for detection, which looks at the first block
            // only. It also runs for an empty file, where n is 0 and the result is DOS.
            if (first && (style < LineEndDos || style > LineEndMac))
                detected = DetectLineEndStyle(block.data(), static_cast<size_t>(n));
            first = false;
            if (n == 0)
                break;
            // Advanced before Feed, which needs the offset just after the block to look ahead for
            // the end of a long line.
            offset += n;
            if (!assembler.Feed(block.data(), static_cast<size_t>(n), offset)) {
                ok = false;
                break;
            }
            // A progress callback that returns false cancels the load, which then ends like a
            // failed read: the lines gathered so far are thrown away.
            if (progress && !progress(offset, static_cast<long long>(st.st_size))) {
                ok = false;
                break;
            }
            // A short block is the last one. Leaving here also skips the first screen, which would
            // be replaced by the whole text at once.
            if (n < static_cast<long long>(block.size()))
                break;
            if (showFirstScreen &&
                (lines.GetSize() >= kFirstScreenLines || offset >= kFirstScreenBytes)) {
                // Cleared first so that the preview is shown once per load. The buffer takes its
                // copy and tells the views before the callback runs.
                showFirstScreen = false;
                ShowFirstScreen(lines, detected);
                firstScreen();
            }
        }
        // The last line has no LF to end it, so it joins the array only here, after the last block
        // has been fed.
        if (ok)
            ok = assembler.Finish();
        if (ok)
            lines.ShrinkToFit();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        // m_loading tells that a preview was put into the buffer. Without it the buffer was not
        // touched, and the old text stays with its history and flags.
        if (m_loading) {
            // The first screen goes again: the buffer is as empty as it was.
            m_loading = false;
            m_lines.RemoveAll();
            m_initialized = false;
            m_readOnly = false;
            BroadcastUpdate(nullptr, nullptr, UPD_RESET, -1);
            m_lastChange = {-1, -1};
        }
        return false;
    }

    m_loading = false;
    // The old text moves into the local array and is freed by the next call, before the views are
    // told and begin to use the new one.
    m_lines.Swap(lines);
    lines.RemoveAll();
    m_lineEndStyle = detected;
    m_initialized = true;
    // Also lifts the read-only state that the first screen put on the buffer, unless the file
    // itself cannot be written.
    m_readOnly = readOnly;
    m_modified = false;
    // The records hold positions in the old text, and applying them to the new one would change
    // the wrong places.
    ResetHistory();
    BroadcastUpdate(nullptr, nullptr, UPD_RESET, -1);
    m_lastChange = {-1, -1};
    return true;
}

void CTextBuffer::ShowFirstScreen(const CLineArray& lines, int style)
{
    // A copy of the lines read so far: the load goes on filling its own array.
    const int count = std::min(lines.GetSize(), kFirstScreenLines);
    for (int i = 0; i < count; ++i)
        Require(m_lines.InsertLine(-1, lines[i].text, lines[i].length));
    // Only finished lines are in the array. When the first blocks belong to one huge line there
    // are none yet, and the view gets an empty line to stand on.
    if (m_lines.GetSize() == 0)
        Require(m_lines.InsertLine(-1, "", 0));
    m_lineEndStyle = style >= LineEndDos && style <= LineEndMac ? style : LineEndDos;
    m_initialized = true;
    m_loading = true;
    // Nothing may change text that is not all there yet.
    m_readOnly = true;
    m_modified = false;
    ResetHistory();
    BroadcastUpdate(nullptr, nullptr, UPD_RESET, -1);
    m_lastChange = {-1, -1};
}

bool CTextBuffer::Save(const std::string& path, int style, bool clearModified,
                       const CSaveFile::Identity* expected)
{
    // A buffer without lines (never filled, or cleared) writes an empty file, as one empty line
    // does.
    CSaveFile::Options options;
    options.expected = expected;
    CSaveFile file;
    // Stays empty after a failure unless the file reports that its target changed, so a caller can
    // tell that case from the others.
    m_saveError.clear();
    if (!file.Open(path, options)) {
        if (file.TargetChanged())
            m_saveError = file.ErrorString();
        return false;
    }

    if (style < LineEndDos || style > LineEndMac)
        style = m_lineEndStyle;
    const char* lineEnd = LineEndText(style);
    const size_t lineEndSize = std::strlen(lineEnd);

    bool ok = true;
    std::string out;
    out.reserve(1 << 16);
    const int count = m_lines.GetSize();
    for (int i = 0; i < count && ok; ++i) {
        const LineInfo& line = m_lines[i];
        // Writes out what is gathered when the next line and its end would not fit in 64 KB: with
        // 65000 bytes held, a line of 600 and CR LF make 65602, above 65536.
        if (out.size() + static_cast<size_t>(line.length) + lineEndSize > (1u << 16)) {
            ok = file.Write(out.data(), out.size());
            out.clear();
            if (!ok)
                break;
        }
        // A line this long goes out directly. The test above was then true and has emptied the
        // gathered text, so the order is kept; the line end goes into the emptied string.
        if (static_cast<size_t>(line.length) >= (1u << 16)) {
            ok = file.Write(line.text, static_cast<size_t>(line.length));
        } else {
            out.append(line.text, static_cast<size_t>(line.length));
        }
        if (i + 1 < count)
            out.append(lineEnd, lineEndSize);
    }
    if (ok && !out.empty())
        ok = file.Write(out.data(), out.size());
    // Commit runs only when every write succeeded, and a save counts as done only when it succeeds
    // too.
    if (!ok || !file.Commit()) {
        if (file.TargetChanged())
            m_saveError = file.ErrorString();
        return false;
    }

    // Without clearModified the text is written but the buffer still counts as changed. With it,
    // the present history position becomes the saved one, so Undo or Redo back to it clears the
    // flag again.
    if (clearModified) {
        SetModified(false);
        m_savedPosition = m_undoPosition;
    }
    return true;
}

void CTextBuffer::SetModified(bool modified)
{
    m_modified = modified;
}

// Searches from the top and gives the first line with the flag. The result is -1 when no line has
// it, and also when flag is zero or has several bits.
int CTextBuffer::FindLineWithFlag(uint32_t flag) const
{
    if (!HasSingleBit(flag))
        return -1;
    const int count = m_lines.GetSize();
    for (int i = 0; i < count; ++i)
        if (m_lines[i].flags & flag)
            return i;
    return -1;
}

void CTextBuffer::ChangeLineFlag(int line, uint32_t flag, bool set, bool unique)
{
    if (!HasSingleBit(flag))
        return;
    // Line -1 stands for the line that has the flag now, which lets a caller clear a flag without
    // knowing where it is.
    if (line == -1) {
        line = FindLineWithFlag(flag);
        if (line == -1)
            return;
        unique = false;
    }
    assert(line >= 0 && line < m_lines.GetSize() && "line flag on a line that does not exist");
    const uint32_t old = m_lines[line].flags;
    const uint32_t now = set ? (old | flag) : (old & ~flag);
    // Nothing changes, so no view is told. This also comes before the unique step, which therefore
    // runs only when the line newly gets the flag.
    if (now == old)
        return;
    if (unique && set) {
        const int count = m_lines.GetSize();
        for (int i = 0; i < count; ++i) {
            if (i != line && (m_lines[i].flags & flag)) {
                m_lines[i].flags &= ~flag;
                BroadcastUpdate(nullptr, nullptr, UPD_FLAGS | UPD_ONE_LINE, i);
                // Stops at the first other holder, which is enough as long as the flag is set with
                // unique each time and so has at most one holder.
                break;
            }
        }
    }
    m_lines[line].flags = now;
    BroadcastUpdate(nullptr, nullptr, UPD_FLAGS | UPD_ONE_LINE, line);
}

int CTextBuffer::NextBookmark(int line) const
{
    const int count = m_lines.GetSize();
    if (count == 0)
        return -1;
    // The empty buffer must be ruled out first: clamp needs an upper bound that is not below the
    // lower one.
    line = std::clamp(line, 0, count - 1);
    const int start = (m_lines[line].flags & LF_BOOKMARK) ? line + 1 : line;
    for (int i = start; i < count; ++i)
        if (m_lines[i].flags & LF_BOOKMARK)
            return i;
    for (int i = 0; i < count; ++i)
        if (m_lines[i].flags & LF_BOOKMARK)
            return i;
    return -1;
}

int CTextBuffer::PreviousBookmark(int line) const
{
    const int count = m_lines.GetSize();
    if (count == 0)
        return -1;
    line = std::clamp(line, 0, count - 1);
    const int start = (m_lines[line].flags & LF_BOOKMARK) ? line - 1 : line;
    for (int i = start; i >= 0; --i)
        if (m_lines[i].flags & LF_BOOKMARK)
            return i;
    for (int i = count - 1; i >= 0; --i)
        if (m_lines[i].flags & LF_BOOKMARK)
            return i;
    return -1;
}

void CTextBuffer::CopyRange(int startLine, int startColumn, int endLine, int endColumn,
                            std::string& out, std::string_view lineEnd) const
{
    out.clear();
    assert(startLine >= 0 && endLine < m_lines.GetSize() && startLine <= endLine &&
           "range outside the text");
    if (startLine == endLine) {
        if (endColumn > startColumn)
            out.assign(m_lines[startLine].text + startColumn,
                       static_cast<size_t>(endColumn - startColumn));
        return;
    }
    const LineInfo& first = m_lines[startLine];
    out.append(first.text + startColumn, static_cast<size_t>(first.length - startColumn));
    for (int i = startLine + 1; i < endLine; ++i) {
        out.append(lineEnd);
        out.append(m_lines[i].text, static_cast<size_t>(m_lines[i].length));
    }
    out.append(lineEnd);
    out.append(m_lines[endLine].text, static_cast<size_t>(endColumn));
}

void CTextBuffer::AttachView(CTextBufferListener* view)
{
    // Duplicates are not looked for: a view attached twice is told twice, and DetachView takes out
    // one entry per call.
    m_views.push_back(view);
}

void CTextBuffer::DetachView(CTextBufferListener* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end())
        m_views.erase(it);
}

void CTextBuffer::BroadcastUpdate(CTextBufferListener* source, const EditContext* context,
                                  unsigned hint, int line)
{
    // A view may detach itself while it is told; the others are still told.
    const std::vector<CTextBufferListener*> views = m_views;
    // The copy gives the order, and the live list decides who is still there, so a view detached
    // by an earlier one is not called. A view attached during the round is not in the copy and is
    // not told.
    for (CTextBufferListener* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnBufferUpdate(source, context, hint, line);
}

bool CTextBuffer::IsValidRange(int startLine, int startColumn, int endLine, int endColumn) const
{
    // The line numbers are tested first because the column tests below index the lines. A column
    // equal to the length is valid: it is the position after the last byte.
    if (startLine < 0 || endLine >= m_lines.GetSize() || startLine > endLine)
        return false;
    if (startLine == endLine && startColumn > endColumn)
        return false;
    return startColumn >= 0 && endColumn >= 0 && startColumn <= m_lines[startLine].length &&
           endColumn <= m_lines[endLine].length;
}

bool CTextBuffer::RawInsert(CTextBufferListener* source, int line, int column,
                            std::string_view text, int& endLine, int& endColumn)
{
    // Changes the text and tells the views but records nothing, which is why Undo and Redo can use
    // it. A refused call leaves the text and the end position untouched.
    if (m_readOnly)
        return false;
    if (!IsValidRange(line, column, line, column))
        return false;
    // No line may outgrow an int; such a text is refused before anything changes.
    if (text.size() > static_cast<size_t>(INT_MAX - 32 - m_lines[line].length))
        return false;

    LineInfo& first = m_lines[line];
    // The rest of the line is copied before the line is cut, since the appended text overwrites
    // those bytes. Inserting "X\r\nY" at column 1 of "abc" gives "aX" and "Ybc", with the end at
    // column 1 of the second line.
    const std::string tail(first.text + column, static_cast<size_t>(first.length - column));
    first.length = column;

    int current = line;
    size_t pos = 0;
    bool firstPiece = true;
    for (;;) {
        // A CR ends a piece, and an LF right after it belongs to the same line end. An LF without
        // a CR before it does not split and stays in the line as a byte.
        const size_t cr = text.find('\r', pos);
        const size_t pieceEnd = cr == std::string_view::npos ? text.size() : cr;
        const char* piece = text.data() + pos;
        const int pieceSize = static_cast<int>(pieceEnd - pos);
        if (firstPiece) {
            Require(m_lines.AppendToLine(current, piece, pieceSize));
            firstPiece = false;
        } else {
            Require(m_lines.InsertLine(current + 1, piece, pieceSize));
            ++current;
        }
        if (cr == std::string_view::npos)
            break;
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    // Taken before the tail is put back, so it is the end of the inserted text and not of the
    // line. The undo record needs exactly this position.
    endLine = current;
    endColumn = m_lines[current].length;
    Require(m_lines.AppendToLine(current, tail.data(), static_cast<int>(tail.size())));

    const InsertContext context({column, line}, {endColumn, endLine});
    BroadcastUpdate(source, &context,
                    endLine > line ? (UPD_LINE_TEXT | UPD_LINES) : (UPD_LINE_TEXT | UPD_ONE_LINE),
                    line);
    if (!m_modified)
        SetModified(true);
    m_lastChange = {endColumn, endLine};
    return true;
}

bool CTextBuffer::RawDelete(CTextBufferListener* source, int startLine, int startColumn,
                            int endLine, int endColumn)
{
    if (m_readOnly)
        return false;
    if (!IsValidRange(startLine, startColumn, endLine, endColumn))
        return false;
    unsigned hint;
    if (startLine == endLine) {
        LineInfo& info = m_lines[startLine];
        // The two parts may overlap, which memmove allows and memcpy does not.
        std::memmove(info.text + startColumn, info.text + endColumn,
                     static_cast<size_t>(info.length - endColumn));
        info.length -= endColumn - startColumn;
        hint = UPD_LINE_TEXT | UPD_ONE_LINE;
    } else {
        const LineInfo& last = m_lines[endLine];
        const std::string rest(last.text + endColumn, static_cast<size_t>(last.length - endColumn));
        m_lines.RemoveLines(startLine + 1, endLine - startLine);
        m_lines[startLine].length = startColumn;
        Require(m_lines.AppendToLine(startLine, rest.data(), static_cast<int>(rest.size())));
        hint = UPD_LINE_TEXT | UPD_LINES;
    }

    // The end position refers to the text before the deletion and may no longer exist when the
    // views are told.
    const DeleteContext context({startColumn, startLine}, {endColumn, endLine});
    BroadcastUpdate(source, &context, hint, startLine);
    if (!m_modified)
        SetModified(true);
    m_lastChange = {startColumn, startLine};
    return true;
}

bool CTextBuffer::InsertString(CTextBufferListener* source, int line, int column,
                               std::string_view text, int& endLine, int& endColumn, int action)
{
    if (!RawInsert(source, line, column, text, endLine, endColumn))
        return false;
    // Outside a group the change forms one of its own and is undone alone. Inside one the record
    // only joins it, and whoever opened the group closes it.
    const bool ownGroup = !m_groupOpen;
    if (ownGroup)
        OpenUndoGroup(false);
    RecordUndo(true, {column, line}, {endColumn, endLine}, std::string(text), action);
    if (ownGroup)
        CloseUndoGroup(source);
    return true;
}

bool CTextBuffer::DeleteRange(CTextBufferListener* source, int startLine, int startColumn,
                              int endLine, int endColumn, int action)
{
    // Checked before CopyRange, which relies on valid columns and lines. RawDelete would refuse
    // only after the copy.
    if (m_readOnly || !IsValidRange(startLine, startColumn, endLine, endColumn))
        return false;
    std::string text;
    // The text must be taken before it is deleted. Its lines are joined with CR LF whatever the
    // buffer's style, since RawInsert splits at CR when Undo puts the text back.
    CopyRange(startLine, startColumn, endLine, endColumn, text, "\r\n");
    if (!RawDelete(source, startLine, startColumn, endLine, endColumn))
        return false;
    const bool ownGroup = !m_groupOpen;
    if (ownGroup)
        OpenUndoGroup(false);
    RecordUndo(false, {startColumn, startLine}, {endColumn, endLine}, std::move(text), action);
    if (ownGroup)
        CloseUndoGroup(source);
    return true;
}

void CTextBuffer::OpenUndoGroup(bool merge)
{
    m_groupOpen = true;
    // With merge the next record carries no start mark, so it is undone together with the group
    // before it. At position 0 there is no such group, and a new one starts.
    m_nextStartsGroup = !(merge && m_undoPosition > 0);
}

void CTextBuffer::CloseUndoGroup(CTextBufferListener* source)
{
    if (source != nullptr && m_undoPosition > 0) {
        // The group still counts as open during the call below. An edit made there starts a new
        // group by this mark but does not close it itself, so the call does not nest.
        m_nextStartsGroup = true;
        const UndoRecord& last = m_undo[static_cast<size_t>(m_undoPosition - 1)];
        const int action = last.action;
        // Copied because an edit made by the view during the call may add or drop records, and the
        // reference would then dangle.
        const std::string text = last.text;
        source->OnEditAction(action, text);
    }
    m_groupOpen = false;
}

void CTextBuffer::RecordUndo(bool insertion, TextPos start, TextPos end, std::string text,
                             int action)
{
    // A new change discards the redo tail; a saved text that lay in it can no longer be reached.
    if (m_undoPosition < static_cast<int>(m_undo.size())) {
        // With five records, position 3 and saved position 4, the saved text needs record 3, which
        // is about to go.
        if (m_savedPosition > m_undoPosition)
            m_savedPosition = -1;
        m_undo.erase(m_undo.begin() + m_undoPosition, m_undo.end());
    }

    if (static_cast<int>(m_undo.size()) >= m_undoLimit && !m_undo.empty()) {
        // Whole groups are dropped, up to the next start mark, so that Undo never finds half of a
        // finished one.
        size_t drop = 1;
        while (drop < m_undo.size() && !(m_undo[drop].flags & UNDO_GROUP_START))
            ++drop;
        if (drop == m_undo.size() && !m_nextStartsGroup) {
            // One group that is still growing fills the whole history: only its oldest record
            // goes, and what is left of the group starts there, so Undo stops at the oldest
            // record still known. A new group pushes the whole old one out.
            drop = 1;
        }
        m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<long>(drop));
        if (!m_undo.empty())
            m_undo.front().flags |= UNDO_GROUP_START;
        // The redo tail is gone already, so the position is the end of the array.
        m_undoPosition = static_cast<int>(m_undo.size());
        const int removed = static_cast<int>(drop);
        // Positions shift by the records dropped: with 2 removed, 3 becomes 1, and 2 becomes 0,
        // still reachable by undoing everything. A 1 lay among the dropped records and becomes -1,
        // and a -1 stays as it is.
        if (m_savedPosition >= removed)
            m_savedPosition -= removed;
        else
            m_savedPosition = -1;
    }

    UndoRecord record;
    record.flags = insertion ? UNDO_INSERT : 0;
    // The oldest record carries a start mark in any case, so each walk back through the history
    // ends at one.
    if (m_nextStartsGroup || m_undo.empty()) {
        record.flags |= UNDO_GROUP_START;
        m_nextStartsGroup = false;
    }
    record.start = start;
    record.end = end;
    record.action = action;
    record.text = std::move(text);
    m_undo.push_back(std::move(record));
    m_undoPosition = static_cast<int>(m_undo.size());
}

bool CTextBuffer::CanUndo() const
{
    return m_undoPosition > 0;
}

bool CTextBuffer::CanRedo() const
{
    return m_undoPosition < static_cast<int>(m_undo.size());
}

bool CTextBuffer::Undo(TextPos& cursor)
{
    // While read-only the raw changes would refuse: the history must not move either.
    if (m_readOnly || !CanUndo())
        return false;
    // Takes the records back from the newest to the start of their group. Each one's positions are
    // right only for the text as it stood just after that record was made.
    for (;;) {
        --m_undoPosition;
        const UndoRecord& record = m_undo[static_cast<size_t>(m_undoPosition)];
        if (record.flags & UNDO_INSERT) {
            RawDelete(nullptr, record.start.y, record.start.x, record.end.y, record.end.x);
            cursor = record.start;
        } else {
            int endLine = 0;
            int endColumn = 0;
            RawInsert(nullptr, record.start.y, record.start.x, record.text, endLine, endColumn);
            // The deleted text is back, and the cursor goes behind it, where the deletion once
            // ended.
            cursor = record.end;
        }
        if ((record.flags & UNDO_GROUP_START) || m_undoPosition == 0)
            break;
    }
    // The raw changes have marked the buffer as modified, so the comparison with the saved
    // position must come after them.
    UpdateModifiedFromHistory();
    return true;
}

bool CTextBuffer::Redo(TextPos& cursor)
{
    if (m_readOnly || !CanRedo())
        return false;
    const int count = static_cast<int>(m_undo.size());
    // The first record has the start mark of its own group, so it is applied before any test. The
    // loop then runs on to the next group's mark or the end.
    do {
        const UndoRecord& record = m_undo[static_cast<size_t>(m_undoPosition)];
        if (record.flags & UNDO_INSERT) {
            int endLine = 0;
            int endColumn = 0;
            RawInsert(nullptr, record.start.y, record.start.x, record.text, endLine, endColumn);
            cursor = record.end;
        } else {
            RawDelete(nullptr, record.start.y, record.start.x, record.end.y, record.end.x);
            cursor = record.start;
        }
        ++m_undoPosition;
    } while (m_undoPosition < count &&
             !(m_undo[static_cast<size_t>(m_undoPosition)].flags & UNDO_GROUP_START));
    UpdateModifiedFromHistory();
    return true;
}

void CTextBuffer::UpdateModifiedFromHistory()
{
    // Saved at position 3, one record undone gives 2 and a modified text; redone to 3 it is
    // unmodified again. A saved position of -1 equals no position, so the text then stays
    // modified.
    if (m_modified && m_undoPosition == m_savedPosition)
        SetModified(false);
    else if (!m_modified && m_undoPosition != m_savedPosition)
        SetModified(true);
}

void CTextBuffer::UndoText(std::string& out) const
{
    out.clear();
    // Walks back as Undo does and names the group by the action of its first record. With nothing
    // to undo the index is -1 and the text stays empty.
    int index = m_undoPosition - 1;
    while (index > 0 && !(m_undo[static_cast<size_t>(index)].flags & UNDO_GROUP_START))
        --index;
    if (index >= 0)
        ActionText(m_undo[static_cast<size_t>(index)].action, out);
}

void CTextBuffer::RedoText(std::string& out) const
{
    out.clear();
    // The position always lies between groups after Undo and Redo, so the record here is the first
    // of the group that Redo would apply.
    if (m_undoPosition < static_cast<int>(m_undo.size()))
        ActionText(m_undo[static_cast<size_t>(m_undoPosition)].action, out);
}

bool CTextBuffer::ActionText(int action, std::string& out) const
{
    // Indexed by the action, so the order matters and is not ascending: action 4 gives 8624 and
    // action 9 gives 8623.
    static const unsigned kActionStrings[] = {8619, 8620, 8621, 8622, 8624, 8625,
                                              8626, 8627, 8628, 8623, 8629};
    if (action < 0 || action >= static_cast<int>(std::size(kActionStrings))) {
        out.clear();
        return false;
    }
    const char* text = FindResString(kActionStrings[action]);
    // An action without a string is treated like one outside the table: the text is emptied and
    // the result is false.
    if (text == nullptr) {
        out.clear();
        return false;
    }
    out = text;
    return true;
}
