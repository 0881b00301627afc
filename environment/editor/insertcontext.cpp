// Position adjustment after an insertion.
#include "insertcontext.h"

void InsertContext::AdjustPosition(TextPos& pos) const
{
    if (pos.y < m_start.y)
        return;
    if (pos.y > m_start.y) {
        pos.y += m_end.y - m_start.y;
        return;
    }
    // On the insertion line only what stood right of the insertion point moves.
    if (pos.x > m_start.x) {
        pos.x = m_end.x + (pos.x - m_start.x);
        pos.y = m_end.y;
    }
}
