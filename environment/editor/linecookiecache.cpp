// The view's cookie cache.
#include "linecookiecache.h"

#include "editcontext.h"
#include "insertcontext.h"
#include "textbuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CLineCookieCache::~CLineCookieCache()
{
    std::free(m_cookies);
}

bool CLineCookieCache::Resize(int lineCount)
{
    lineCount = std::max(lineCount, 0);
    if (m_cookies == nullptr || lineCount > m_capacity) {
        // Grown in steps, with realloc: a large cache is remapped, not copied.
        const int capacity = m_cookies == nullptr ? std::max(lineCount, 1) : lineCount + 4096;
        void* grown = std::realloc(m_cookies, static_cast<size_t>(capacity) * sizeof(uint32_t));
        if (grown == nullptr)
            return false;
        m_cookies = static_cast<uint32_t*>(grown);
        m_capacity = capacity;
    }
    m_size = lineCount;
    m_known = std::min(m_known, m_size);
    m_keptEnd = std::min(m_keptEnd, m_size);
    return true;
}

void CLineCookieCache::Advance(int line, uint32_t cookie)
{
    if (line >= m_dirtyEnd && line < m_keptEnd && m_cookies[line] == cookie) {
        // Same state after an unchanged line: every kept cookie below it holds again.
        m_known = m_keptEnd;
        m_keptEnd = 0;
        return;
    }
    m_cookies[line] = cookie;
    m_known = line + 1;
}

uint32_t CLineCookieCache::LineCookie(int line, int lineCount, const ParseFunction& parse)
{
    if ((m_cookies == nullptr || lineCount != m_size) && !Resize(lineCount))
        return 0;
    if (line < 0 || line >= m_size)
        return 0;
    if (line < m_known)
        return m_cookies[line];
    while (m_known <= line) {
        const int i = m_known;
        Advance(i, parse(i > 0 ? m_cookies[i - 1] : 0, i));
    }
    return m_cookies[line];
}

bool CLineCookieCache::LineCookieWithin(int line, int lineCount, const ParseFunction& parse,
                                        int maxLines, uint32_t& cookie, int& parsed)
{
    parsed = 0;
    cookie = 0;
    if ((m_cookies == nullptr || lineCount != m_size) && !Resize(lineCount))
        return false;
    if (line < 0 || line >= m_size)
        return true;
    while (m_known <= line && parsed < maxLines) {
        const int i = m_known;
        Advance(i, parse(i > 0 ? m_cookies[i - 1] : 0, i));
        ++parsed;
    }
    if (line >= m_known)
        return false;
    cookie = m_cookies[line];
    return true;
}

void CLineCookieCache::Store(int line, uint32_t cookie)
{
    if (line < 0 || line >= m_size || line > m_known)
        return;
    if (line == m_known)
        Advance(line, cookie);
    else
        m_cookies[line] = cookie;
}

void CLineCookieCache::OnBufferUpdate(unsigned hint, int line, int lineCount,
                                      const EditContext* context)
{
    if (hint & UPD_RESET) {
        Reset();
        return;
    }
    if (m_cookies == nullptr)
        return;
    if (line < 0)
        line = 0;
    const int keptBefore = std::max(m_known, m_keptEnd);
    const int dirtyBefore = m_keptEnd > 0 ? m_dirtyEnd : 0;
    if (context == nullptr || line >= keptBefore) {
        // Without the context the lines below cannot be matched with their old cookies.
        if (!(hint & UPD_ONE_LINE) && lineCount != m_size)
            Resize(lineCount);
        m_known = std::min(m_known, line);
        m_keptEnd = 0;
        return;
    }
    // The lines between the change's start and end line are new (an insertion) or gone (a
    // deletion). The kept cookies move with their lines; the cookie of the line where an insertion
    // began goes to the line that now ends with that line's old end (and back for a deletion), so
    // that the first line to compare is the last line the change touched.
    const int start = context->GetStart().y;
    const int end = context->GetEnd().y;
    const bool insertion = dynamic_cast<const InsertContext*>(context) != nullptr;
    const int moved = insertion ? end - start : start - end;
    if (m_size + moved != lineCount) {
        // The counts do not add up: trust nothing below the change.
        Resize(lineCount);
        m_known = std::min(m_known, line);
        m_keptEnd = 0;
        return;
    }
    const int oldSize = m_size;
    if (moved > 0) {
        if (!Resize(lineCount)) {
            Reset();
            return;
        }
        std::memmove(m_cookies + end, m_cookies + start,
                     static_cast<size_t>(oldSize - start) * sizeof(uint32_t));
    } else if (moved < 0) {
        std::memmove(m_cookies + start, m_cookies + end,
                     static_cast<size_t>(oldSize - end) * sizeof(uint32_t));
        m_size = lineCount;
    }
    const int kept = keptBefore > start ? std::max(start, keptBefore + moved) : keptBefore;
    const int earlierDirty =
        dirtyBefore > start ? std::max(start, dirtyBefore + moved) : dirtyBefore;
    m_known = std::min(m_known, line);
    m_keptEnd = std::min(kept, m_size);
    m_dirtyEnd = std::max(insertion ? end : start, earlierDirty);
}

void CLineCookieCache::Reset()
{
    std::free(m_cookies);
    m_cookies = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_known = 0;
    m_dirtyEnd = 0;
    m_keptEnd = 0;
}

uint32_t CLineCookieCache::PeekKept(int line) const
{
    if (line < m_known || line < m_dirtyEnd || line >= m_keptEnd)
        return kUnknown;
    return m_cookies[line];
}

uint32_t CLineCookieCache::Peek(int line) const
{
    if (line < 0 || line >= m_known)
        return kUnknown;
    return m_cookies[line];
}
