// Column arithmetic of tab stops.
#include "tabstops.h"

#include <cstring>

namespace tabstops
{

int ColumnOfOffset(const char* text, int index, int tabSize)
{
    // Most lines hold no tab before the index: their columns are their offsets.
    if (index <= 0 || std::memchr(text, '\t', static_cast<size_t>(index)) == nullptr)
        return index > 0 ? index : 0;
    int column = 0;
    for (int i = 0; i < index; ++i)
        column = Advance(column, text[i], tabSize);
    return column;
}

int OffsetOfColumn(const char* text, int length, int column, int tabSize)
{
    int start = 0;
    for (int i = 0; i < length; ++i) {
        const int next = Advance(start, text[i], tabSize);
        if (column < next)
            return i;
        start = next;
    }
    return length;
}

} // namespace tabstops
