// The parse cookies of a view, one per line: the parser's state at the end of that line, so
// that drawing a line parses only the lines above it whose state is not yet known.
#pragma once

#include <cstdint>
#include <functional>

class EditContext;

class CLineCookieCache
{
  public:
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    // Computes the cookie at the end of one line from the cookie before it, without colouring.
    using ParseFunction = std::function<uint32_t(uint32_t cookie, int line)>;

    CLineCookieCache() = default;
    ~CLineCookieCache();
    CLineCookieCache(const CLineCookieCache&) = delete;
    CLineCookieCache& operator=(const CLineCookieCache&) = delete;

    // The cookie at the end of the line; 0 for a negative line. Missing cookies are computed
    // forward from the last known one. The cache is created at the first request with lineCount
    // entries.
    uint32_t LineCookie(int line, int lineCount, const ParseFunction& parse);
    // As LineCookie, but parses at most maxLines lines (what it parses stays known) and says
    // whether it got to the line; parsed receives the number of lines it parsed.
    bool LineCookieWithin(int line, int lineCount, const ParseFunction& parse, int maxLines,
                          uint32_t& cookie, int& parsed);
    // Stores the cookie that drawing the line produced (the cookies of the lines above it are
    // known then).
    void Store(int line, uint32_t cookie);

    // Follows a change of the buffer (its hint and first changed line): the cookies from that
    // line on are dropped, and the cache takes the new line count. With the change's context the
    // cookies below the changed lines are kept, moved with their lines, and trusted again as soon
    // as a recomputed cookie meets the one kept for the same line: typing at the top of a long
    // file then parses only the lines whose state really changed.
    void OnBufferUpdate(unsigned hint, int line, int lineCount,
                        const EditContext* context = nullptr);
    // Forgets everything; the next request creates the cache anew.
    void Reset();

    bool IsCreated() const { return m_cookies != nullptr; }
    int GetSize() const { return m_size; }
    // The stored cookie or kUnknown, for tests.
    uint32_t Peek(int line) const;
    // The lines from 0 up to this count have known cookies.
    int GetKnownCount() const { return m_known; }
    // The cookie that an unchanged line below an edit had before the edit, while it is not yet
    // confirmed; kUnknown for any other line. A good guess of the line's state until the parse
    // gets there.
    uint32_t PeekKept(int line) const;

  private:
    bool Resize(int lineCount);
    // Records the cookie computed for line (the line before it is known) and, when it meets the
    // kept cookie of an unchanged line, trusts the kept ones again.
    void Advance(int line, uint32_t cookie);

    // The known cookies always form the run from line 0 up to m_known - 1: every computation
    // starts after the last known line, and every change forgets all lines from the changed one
    // on. Keeping that run's length instead of marking each forgotten entry makes a change cost
    // the same on every line of a long file.
    uint32_t* m_cookies = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    int m_known = 0;
    // Cookies kept from before the last changes: lines m_dirtyEnd .. m_keptEnd - 1 hold the
    // cookie their line had then; they count again once the state before them is the same.
    int m_dirtyEnd = 0;
    int m_keptEnd = 0;
};
