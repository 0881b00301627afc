// The view's cookie cache.
#include "linecookiecache.h"

#include "textbuffer.h"

#include <algorithm>
#include <cstdlib>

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
    return true;
}

uint32_t CLineCookieCache::LineCookie(int line, int lineCount, const ParseFunction& parse)
{
    if ((m_cookies == nullptr || lineCount != m_size) && !Resize(lineCount))
        return 0;
    if (line < 0 || line >= m_size)
        return 0;
    if (line < m_known)
        return m_cookies[line];
    uint32_t cookie = m_known > 0 ? m_cookies[m_known - 1] : 0;
    for (int i = m_known; i <= line; ++i) {
        cookie = parse(cookie, i);
        m_cookies[i] = cookie;
    }
    m_known = line + 1;
    return cookie;
}

void CLineCookieCache::Store(int line, uint32_t cookie)
{
    if (line < 0 || line >= m_size || line > m_known)
        return;
    m_cookies[line] = cookie;
    if (line == m_known)
        ++m_known;
}

void CLineCookieCache::OnBufferUpdate(unsigned hint, int line, int lineCount)
{
    if (hint & UPD_RESET) {
        Reset();
        return;
    }
    if (m_cookies == nullptr)
        return;
    if (line < 0)
        line = 0;
    if (!(hint & UPD_ONE_LINE) && lineCount != m_size)
        Resize(lineCount);
    m_known = std::min(m_known, line);
}

void CLineCookieCache::Reset()
{
    std::free(m_cookies);
    m_cookies = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_known = 0;
}

uint32_t CLineCookieCache::Peek(int line) const
{
    if (line < 0 || line >= m_known)
        return kUnknown;
    return m_cookies[line];
}
