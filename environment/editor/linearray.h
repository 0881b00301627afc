// The lines of a text buffer: each line owns its bytes and carries a flag word.
#pragma once

#include <cstdint>

struct LineInfo {
    char* text = nullptr; // not terminated; may hold any byte, NUL included
    int length = 0;
    int capacity = 0; // a multiple of 16, always above the length
    uint32_t flags = 0;
};

class CLineArray {
public:
    CLineArray() = default;
    ~CLineArray();
    CLineArray(const CLineArray&) = delete;
    CLineArray& operator=(const CLineArray&) = delete;

    int GetSize() const { return m_size; }
    LineInfo& operator[](int index) { return m_lines[index]; }
    const LineInfo& operator[](int index) const { return m_lines[index]; }

    // Records are added in steps of this many when the array is full.
    void SetGrowBy(int records) { m_growBy = records > 0 ? records : 1; }

    // Inserts a line holding count bytes at index, or appends it when index is -1. Returns false,
    // changing nothing, when memory runs out.
    bool InsertLine(int index, const char* text, int count);
    // Appends count bytes to a line, growing its storage in steps of 16 bytes.
    bool AppendToLine(int line, const char* text, int count);
    // Frees and removes count lines from index on.
    void RemoveLines(int index, int count);
    void RemoveAll();
    void Swap(CLineArray& other) noexcept;

    // The storage a line of this many bytes gets: the next multiple of 16 above it.
    static int CapacityFor(int length) { return (length / 16 + 1) * 16; }

private:
    bool Reserve(int records);

    LineInfo* m_lines = nullptr;
    int m_size = 0;
    int m_allocated = 0;
    int m_growBy = 4096;
};
