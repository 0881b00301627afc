// Position adjustment after a deletion.
#include "deletecontext.h"

#include <algorithm>

void DeleteContext::AdjustPosition(TextPos& pos) const
{
    if (pos.y < m_start.y)
        return;
    if (pos.y > m_end.y) {
        pos.y -= m_end.y - m_start.y;
        return;
    }
    if (pos.y == m_end.y && pos.x >= m_end.x) {
        pos.x = m_start.x + (pos.x - m_end.x);
        pos.y = m_start.y;
        return;
    }
    if (pos.y == m_start.y) {
        pos.x = std::min(pos.x, m_start.x);
        return;
    }
    // Inside the removed range: the characters are gone, the position closes up on the start.
    pos = m_start;
}
