// The lines of a text buffer: each line owns its bytes and carries a flag word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LineInfo {
    char* text = nullptr; // not terminated; may hold any byte, NUL included
    int length = 0;
    int capacity = 0; // a multiple of 16, always above the length
    uint32_t flags = 0;
    bool packed = false; // the bytes lie in one of the array's shared blocks, not in their own
};

// The records live in one block with a gap at the place of the last insertion or removal, so
// that typing Enter again and again in the middle of a long file moves few records. Lines read
// by a load are packed into large shared blocks; a packed line that must grow moves into storage
// of its own.
class CLineArray
{
  public:
    CLineArray() = default;
    ~CLineArray();
    CLineArray(const CLineArray&) = delete;
    CLineArray& operator=(const CLineArray&) = delete;

    int GetSize() const { return m_size; }
    LineInfo& operator[](int index) { return m_lines[Physical(index)]; }
    const LineInfo& operator[](int index) const { return m_lines[Physical(index)]; }

    // A full array grows by half its size, and by at least this many records, so that adding
    // many lines anywhere takes time in proportion to their number.
    void SetGrowBy(int records) { m_growBy = records > 0 ? records : 1; }
    // Gives the storage that no record uses back (after a load, whose growth overshoots).
    void ShrinkToFit();

    // Inserts a line holding count bytes at index, or appends it when index is -1. Returns false,
    // changing nothing, when memory runs out.
    bool InsertLine(int index, const char* text, int count);
    // Appends a line whose bytes go into the shared blocks (used while loading). The blocks are
    // sized for a text of about expectedBytes.
    bool AppendPackedLine(const char* text, int count, long long expectedBytes = 0);
    // Appends a line whose storage the array takes over: bytes from malloc, capacity bytes
    // large (CapacityFor(count)). False, leaving the storage to the caller, when memory runs out.
    bool AppendOwnedLine(char* bytes, int count, int capacity);
    // Appends count bytes to a line, growing its storage in steps of 16 bytes.
    bool AppendToLine(int line, const char* text, int count);
    // Frees and removes count lines from index on.
    void RemoveLines(int index, int count);
    void RemoveAll();
    void Swap(CLineArray& other) noexcept;

    // The storage a line of this many bytes gets: the next multiple of 16 above it.
    static int CapacityFor(int length) { return (length / 16 + 1) * 16; }

  private:
    int Physical(int index) const { return index < m_gapStart ? index : index + Gap(); }
    int Gap() const { return m_allocated - m_size; }
    void MoveGap(int index);
    bool Reserve(int records);
    bool Insert(int index, const LineInfo& line);

    LineInfo* m_lines = nullptr;
    int m_size = 0;
    int m_allocated = 0;
    int m_gapStart = 0;
    int m_growBy = 4096;
    struct PackBlock {
        char* data;
        size_t size;
        bool mapped;
    };
    bool AddPackBlock(size_t size);

    std::vector<PackBlock> m_blocks; // shared storage of packed lines
    size_t m_blockUsed = 0;
    size_t m_blockSize = 0;
};
