// The block sink of the parsers.
#include "textblocksink.h"

#include <cstring>

void TextBlockSink::Insert(int pos, int colorIndex)
{
    // Parsers add their blocks nearly in order, so the search starts from the end.
    int index = m_count;
    while (index > 0 && m_blocks[index - 1].pos >= pos)
        --index;
    if (index < m_count && m_blocks[index].pos == pos) {
        m_blocks[index].colorIndex = colorIndex;
        return;
    }
    // A run that goes on in the colour of the block before it needs no block of its own: the
    // colours stay the same, and the view draws fewer, longer runs.
    if (index == m_count && index > 0 && m_blocks[index - 1].colorIndex == colorIndex)
        return;
    if (m_count >= m_capacity)
        return;
    if (index < m_count)
        std::memmove(m_blocks + index + 1, m_blocks + index,
                     static_cast<size_t>(m_count - index) * sizeof(TextBlock));
    m_blocks[index] = TextBlock{pos, colorIndex};
    ++m_count;
}
