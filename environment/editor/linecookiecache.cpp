// The view's cookie cache.
#include "linecookiecache.h"

#include "textbuffer.h"

#include <algorithm>

uint32_t CLineCookieCache::LineCookie(int line, int lineCount, const ParseFunction& parse)
{
    if (!m_created || static_cast<int>(m_cookies.size()) != lineCount) {
        if (!m_created)
            m_cookies.assign(static_cast<size_t>(std::max(lineCount, 0)), kUnknown);
        else
            m_cookies.resize(static_cast<size_t>(std::max(lineCount, 0)), kUnknown);
        m_created = true;
    }
    if (line < 0)
        return 0;
    if (line >= static_cast<int>(m_cookies.size()))
        return 0;
    if (m_cookies[static_cast<size_t>(line)] != kUnknown)
        return m_cookies[static_cast<size_t>(line)];

    int first = line;
    while (first > 0 && m_cookies[static_cast<size_t>(first - 1)] == kUnknown)
        --first;
    uint32_t cookie = first > 0 ? m_cookies[static_cast<size_t>(first - 1)] : 0;
    for (int i = first; i <= line; ++i) {
        cookie = parse(cookie, i);
        m_cookies[static_cast<size_t>(i)] = cookie;
    }
    return cookie;
}

void CLineCookieCache::Store(int line, uint32_t cookie)
{
    if (line >= 0 && line < static_cast<int>(m_cookies.size()))
        m_cookies[static_cast<size_t>(line)] = cookie;
}

void CLineCookieCache::OnBufferUpdate(unsigned hint, int line, int lineCount)
{
    if (hint & UPD_RESET) {
        Reset();
        return;
    }
    if (!m_created)
        return;
    if (line < 0)
        line = 0;
    if (!(hint & UPD_ONE_LINE) && lineCount != static_cast<int>(m_cookies.size()))
        m_cookies.resize(static_cast<size_t>(std::max(lineCount, 0)), kUnknown);
    if (line < static_cast<int>(m_cookies.size()))
        std::fill(m_cookies.begin() + line, m_cookies.end(), kUnknown);
}

void CLineCookieCache::Reset()
{
    m_cookies.clear();
    m_cookies.shrink_to_fit();
    m_created = false;
}

uint32_t CLineCookieCache::Peek(int line) const
{
    if (line < 0 || line >= static_cast<int>(m_cookies.size()))
        return kUnknown;
    return m_cookies[static_cast<size_t>(line)];
}
