// Where a parser puts the colour blocks of one line: the view's block array and its count.
#pragma once

#include "textblock.h"

class TextBlockSink {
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
    void AddBlock(int pos, int colorIndex);

    int GetCount() const { return m_count; }

private:
    TextBlock* m_blocks;
    int& m_count;
    int m_capacity;
};
