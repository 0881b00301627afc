// The bounded string list.
#include "boundedstringlist.h"

// Keeps valid strings at the front of a slot vector, newest first, and drops the oldest before an
// insertion would pass the maximum.
CBoundedStringList::CBoundedStringList(int maximum)
    : m_slots(static_cast<size_t>(maximum > 0 ? maximum : 0)), m_maximum(maximum)
{
}

void CBoundedStringList::AddToFront(const std::string& text)
{
    while (m_count > 0 && m_count >= m_maximum)
        RemoveAt(m_count - 1);
    m_slots.insert(m_slots.begin(), text);
    ++m_count;
}

void CBoundedStringList::RemoveAt(int index)
{
    if (index < 0 || index >= GetSlotCount())
        return;
    m_slots.erase(m_slots.begin() + index);
    // Erasing a slot behind the valid entries leaves their count alone.
    if (index < m_count)
        --m_count;
}
