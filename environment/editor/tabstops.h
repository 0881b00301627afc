// Column arithmetic of tab stops: a tab reaches to the next multiple of the tab size, every
// other byte takes one cell.
#pragma once

#include <cassert>

namespace tabstops
{

// The first stop after column.
constexpr int NextStop(int column, int tabSize)
{
    assert(tabSize > 0 && "tab size below 1");
    return column + tabSize - column % tabSize;
}

// The last stop before column; 0 at column 0.
constexpr int PreviousStop(int column, int tabSize)
{
    assert(tabSize > 0 && "tab size below 1");
    return column > 0 ? (column - 1) / tabSize * tabSize : 0;
}

// The column after a byte that starts at column.
constexpr int Advance(int column, char byte, int tabSize)
{
    return byte == '\t' ? NextStop(column, tabSize) : column + 1;
}

// The column at which the byte at index starts; at the line's length, the line's width.
int ColumnOfOffset(const char* text, int index, int tabSize);

// The index of the byte whose cells hold column; the line's length when column lies past its
// last byte.
int OffsetOfColumn(const char* text, int length, int column, int tabSize);

} // namespace tabstops
