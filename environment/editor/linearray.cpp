// The line array of a text buffer. The records live in one block grown with realloc, which a large
// array moves by remapping pages rather than copying them.
#include "linearray.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

namespace
{

// Keeps the line records in a gap buffer and the line texts either in blocks of their own or
// packed together in shared ones. An insertion makes room with Reserve, brings the gap to its
// index with MoveGap and fills the first free record; a removal turns records into gap. The packed
// flag decides who releases a text: RemoveLines and RemoveAll free only unpacked ones, while
// shared blocks live until RemoveAll.
constexpr size_t kPackBlockSize = 4u << 20;
constexpr size_t kSmallestPackBlock = 4096;

} // namespace

// Makes a new block the current one. The unused rest of the previous block is given up, but the
// block stays listed because packed lines point into it. On failure the current block and its fill
// level are unchanged.
bool CLineArray::AddPackBlock(size_t size)
{
    PackBlock block{nullptr, size, false};
    if (size >= kPackBlockSize) {
        // Large blocks are mapped with their pages present: one call instead of a page fault for
        // every 4 KiB that the load fills.
        void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data != MAP_FAILED) {
            block.data = static_cast<char*>(data);
            block.mapped = true;
        }
    }
    if (block.data == nullptr)
        block.data = static_cast<char*>(std::malloc(size));
    if (block.data == nullptr)
        return false;
    m_blocks.push_back(block);
    m_blockUsed = 0;
    m_blockSize = size;
    return true;
}

CLineArray::~CLineArray()
{
    RemoveAll();
}

// With 5 records in 8 places and the gap at 2, records 2 to 4 lie at places 5 to 7; moving the gap
// to 4 shifts places 5 and 6 down to 2 and 3. Source and target can overlap, hence memmove.
void CLineArray::MoveGap(int index)
{
    const int gap = Gap();
    if (gap == 0 || index == m_gapStart) {
        m_gapStart = index;
        return;
    }
    if (index < m_gapStart) {
        std::memmove(m_lines + index + gap, m_lines + index,
                     static_cast<size_t>(m_gapStart - index) * sizeof(LineInfo));
    } else {
        std::memmove(m_lines + m_gapStart, m_lines + m_gapStart + gap,
                     static_cast<size_t>(index - m_gapStart) * sizeof(LineInfo));
    }
    m_gapStart = index;
}

bool CLineArray::Reserve(int records)
{
    if (records <= m_allocated)
        return true;
    // Computed in long long because the sum can pass INT_MAX. With the default step an array grows
    // from 0 to 4096, 8192, 12288 and then 18432 records.
    long long wanted =
        static_cast<long long>(m_allocated) + std::max<long long>(m_growBy, m_allocated / 2);
    if (wanted < records)
        wanted = records;
    if (wanted > INT_MAX)
        wanted = INT_MAX;
    if (wanted < records)
        return false;
    void* grown = std::realloc(m_lines, static_cast<size_t>(wanted) * sizeof(LineInfo));
    if (grown == nullptr)
        return false;
    // The records after the gap move to the new end: the gap grows where it is, so that the
    // insertion that needed the room moves nothing more.
    const int after = m_size - m_gapStart;
    // Must be read before m_allocated changes: it locates the records after the gap in the old
    // layout.
    const int oldGap = m_allocated - m_size;
    m_lines = static_cast<LineInfo*>(grown);
    if (after > 0)
        std::memmove(m_lines + (wanted - after), m_lines + m_gapStart + oldGap,
                     static_cast<size_t>(after) * sizeof(LineInfo));
    m_allocated = static_cast<int>(wanted);
    return true;
}

void CLineArray::ShrinkToFit()
{
    if (m_allocated == m_size || m_size == 0)
        return;
    // The cut takes the tail of the block, so the gap has to be there first.
    MoveGap(m_size);
    void* shrunk = std::realloc(m_lines, static_cast<size_t>(m_size) * sizeof(LineInfo));
    if (shrunk == nullptr)
        return; // the larger block stays in use
    m_lines = static_cast<LineInfo*>(shrunk);
    m_allocated = m_size;
}

// Stores the record only. On false the caller still owns the text, which is why InsertLine frees
// it.
bool CLineArray::Insert(int index, const LineInfo& line)
{
    if (m_size == INT_MAX || !Reserve(m_size + 1))
        return false;
    if (index < 0 || index > m_size)
        index = m_size;
    MoveGap(index);
    m_lines[m_gapStart] = line;
    ++m_gapStart;
    ++m_size;
    return true;
}

bool CLineArray::InsertLine(int index, const char* text, int count)
{
    // The margin of 16 keeps the rounding in CapacityFor within int.
    if (count < 0 || count > INT_MAX - 16)
        return false;
    const int capacity = CapacityFor(count);
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (bytes == nullptr)
        return false;
    if (count > 0)
        std::memcpy(bytes, text, static_cast<size_t>(count));
    if (!Insert(index, LineInfo{bytes, count, capacity, 0, false})) {
        std::free(bytes);
        return false;
    }
    return true;
}

bool CLineArray::AppendPackedLine(const char* text, int count, long long expectedBytes)
{
    if (count < 0 || count > INT_MAX - 16)
        return false;
    const size_t capacity = static_cast<size_t>(CapacityFor(count));
    // Lines needing more than 1 MiB get their own storage, so a block is never abandoned with more
    // than that unused.
    if (capacity > kPackBlockSize / 4)
        return InsertLine(-1, text, count);
    if (m_blocks.empty() || m_blockUsed + capacity > m_blockSize) {
        // A small file gets a small block: a quarter more than its bytes covers the rounding of
        // ordinary lines.
        size_t size = kPackBlockSize;
        // Adding capacity makes sure that the line at hand fits whatever the estimate: 100000
        // expected bytes and a short line of capacity 16 give 125016. A negative estimate gets the
        // full block size.
        if (expectedBytes >= 0 && static_cast<unsigned long long>(expectedBytes) < kPackBlockSize)
            size = std::max(kSmallestPackBlock,
                            static_cast<size_t>(expectedBytes + expectedBytes / 4) + capacity);
        size = std::min(size, kPackBlockSize);
        if (!AddPackBlock(size))
            return false;
    }
    char* bytes = m_blocks.back().data + m_blockUsed;
    if (count > 0)
        std::memcpy(bytes, text, static_cast<size_t>(count));
    if (!Insert(-1, LineInfo{bytes, count, static_cast<int>(capacity), 0, true}))
        return false;
    // Advanced only after the insertion succeeded, so a failed one leaves its bytes to the next
    // line.
    m_blockUsed += capacity;
    return true;
}

// The bytes must come from malloc because AppendToLine may pass them to realloc and removal passes
// them to free.
bool CLineArray::AppendOwnedLine(char* bytes, int count, int capacity)
{
    return Insert(-1, LineInfo{bytes, count, capacity, 0, false});
}

bool CLineArray::AppendToLine(int line, const char* text, int count)
{
    if (count <= 0)
        return true;
    LineInfo& info = (*this)[line];
    if (count > INT_MAX - 16 - info.length)
        return false;
    const int length = info.length + count;
    // Equality also grows, which keeps the capacity above the length: 14 bytes in 16 can take one
    // more, but a second one moves the line to 32.
    if (info.capacity <= length) {
        const int capacity = CapacityFor(length);
        char* bytes;
        if (info.packed) {
            // A packed line leaves its shared block for storage of its own.
            bytes = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
            if (bytes != nullptr && info.length > 0)
                std::memcpy(bytes, info.text, static_cast<size_t>(info.length));
        } else {
            bytes = static_cast<char*>(std::realloc(info.text, static_cast<size_t>(capacity)));
        }
        if (bytes == nullptr)
            return false;
        info.text = bytes;
        info.capacity = capacity;
        info.packed = false;
    }
    std::memcpy(info.text + info.length, text, static_cast<size_t>(count));
    info.length = length;
    return true;
}

// The range must lie within the array; it is not checked. Removing 2 of 5 records at index 1 with
// 8 places puts the gap at 1 to 3, frees the texts at places 4 and 5, and leaves a gap of 5.
void CLineArray::RemoveLines(int index, int count)
{
    if (count <= 0)
        return;
    MoveGap(index);
    // The removed records now follow the gap and become part of it.
    const int first = index + Gap();
    for (int i = first; i < first + count; ++i)
        if (!m_lines[i].packed)
            std::free(m_lines[i].text);
    m_size -= count;
}

void CLineArray::RemoveAll()
{
    // The texts go first, since reaching them needs the records and the gap position that are
    // cleared below.
    for (int i = 0; i < m_size; ++i) {
        LineInfo& line = (*this)[i];
        if (!line.packed)
            std::free(line.text);
    }
    std::free(m_lines);
    m_lines = nullptr;
    m_size = 0;
    m_allocated = 0;
    m_gapStart = 0;
    for (const PackBlock& block : m_blocks) {
        if (block.mapped)
            ::munmap(block.data, block.size);
        else
            std::free(block.data);
    }
    m_blocks.clear();
    m_blockUsed = 0;
    m_blockSize = 0;
}

void CLineArray::Swap(CLineArray& other) noexcept
{
    std::swap(m_lines, other.m_lines);
    std::swap(m_size, other.m_size);
    std::swap(m_allocated, other.m_allocated);
    std::swap(m_gapStart, other.m_gapStart);
    std::swap(m_growBy, other.m_growBy);
    // The blocks must change sides together with the records, whose packed texts point into them.
    m_blocks.swap(other.m_blocks);
    std::swap(m_blockUsed, other.m_blockUsed);
    std::swap(m_blockSize, other.m_blockSize);
}
