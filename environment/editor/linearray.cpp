// The line array of a text buffer. The records live in one block grown with realloc, which a large
// array moves by remapping pages rather than copying them.
#include "linearray.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

CLineArray::~CLineArray()
{
    RemoveAll();
}

bool CLineArray::Reserve(int records)
{
    if (records <= m_allocated)
        return true;
    long long wanted = static_cast<long long>(m_allocated) + m_growBy;
    if (wanted < records)
        wanted = records;
    if (wanted > INT_MAX)
        wanted = INT_MAX;
    if (wanted < records)
        return false;
    void* grown = std::realloc(m_lines, static_cast<size_t>(wanted) * sizeof(LineInfo));
    if (grown == nullptr)
        return false;
    m_lines = static_cast<LineInfo*>(grown);
    m_allocated = static_cast<int>(wanted);
    return true;
}

bool CLineArray::InsertLine(int index, const char* text, int count)
{
    if (count < 0 || count > INT_MAX - 16 || m_size == INT_MAX || !Reserve(m_size + 1))
        return false;
    const int capacity = CapacityFor(count);
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (bytes == nullptr)
        return false;
    if (count > 0)
        std::memcpy(bytes, text, static_cast<size_t>(count));
    if (index < 0 || index > m_size)
        index = m_size;
    if (index < m_size)
        std::memmove(m_lines + index + 1, m_lines + index,
                     static_cast<size_t>(m_size - index) * sizeof(LineInfo));
    m_lines[index] = LineInfo{bytes, count, capacity, 0};
    ++m_size;
    return true;
}

bool CLineArray::AppendToLine(int line, const char* text, int count)
{
    if (count <= 0)
        return true;
    LineInfo& info = m_lines[line];
    if (count > INT_MAX - 16 - info.length)
        return false;
    const int length = info.length + count;
    if (info.capacity <= length) {
        const int capacity = CapacityFor(length);
        char* bytes = static_cast<char*>(std::realloc(info.text, static_cast<size_t>(capacity)));
        if (bytes == nullptr)
            return false;
        info.text = bytes;
        info.capacity = capacity;
    }
    std::memcpy(info.text + info.length, text, static_cast<size_t>(count));
    info.length = length;
    return true;
}

void CLineArray::RemoveLines(int index, int count)
{
    if (count <= 0)
        return;
    for (int i = index; i < index + count; ++i)
        std::free(m_lines[i].text);
    std::memmove(m_lines + index, m_lines + index + count,
                 static_cast<size_t>(m_size - index - count) * sizeof(LineInfo));
    m_size -= count;
}

void CLineArray::RemoveAll()
{
    for (int i = 0; i < m_size; ++i)
        std::free(m_lines[i].text);
    std::free(m_lines);
    m_lines = nullptr;
    m_size = 0;
    m_allocated = 0;
}

void CLineArray::Swap(CLineArray& other) noexcept
{
    std::swap(m_lines, other.m_lines);
    std::swap(m_size, other.m_size);
    std::swap(m_allocated, other.m_allocated);
    std::swap(m_growBy, other.m_growBy);
}
