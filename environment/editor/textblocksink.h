// Where a parser puts the colour blocks of one line: the view's block array and its count.
#pragma once

#include "textblock.h"

#include <cstring>

class TextBlockSink
{
  public:
    // The array holds capacity blocks, of which count are in use; count is updated in place.
    TextBlockSink(TextBlock* blocks, int& count, int capacity)
        : m_blocks(blocks), m_count(count), m_capacity(capacity)
    {
    }

    // Colours from pos on with the colour index, keeping the blocks sorted by position: a block
    // already at pos takes the new colour, otherwise a new block goes in before the first one
    // that lies after pos. A block added at the end in the colour of the last block is not
    // needed and not added. A block that does not fit into a full array is dropped.
    void AddBlock(int pos, int colorIndex)
    {
        // Nearly every call goes on at the end of the line's blocks: that case stays inline.
        if (m_count > 0 && m_blocks[m_count - 1].pos < pos) {
            if (m_blocks[m_count - 1].colorIndex == colorIndex || m_count >= m_capacity)
                return;
            m_blocks[m_count++] = TextBlock{pos, colorIndex};
            return;
        }
        Insert(pos, colorIndex);
    }

    int GetCount() const { return m_count; }

  private:
    void Insert(int pos, int colorIndex);

    TextBlock* m_blocks;
    int& m_count;
    int m_capacity;
};
