// A DSP56300 absolute object file (CLD, Motorola COFF) held in memory, with every structure that
// a header form reads checked against the file's size before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The memory space that a section or symbol belongs to, from its memory code.
enum class DspMemory { P, X, Y, L, K, None };
DspMemory MemoryOfCode(uint32_t code);

// What the two header forms read of the file: the normal form reads the entry address, the
// sections and the symbols; the boot form only the sections, and only P data.
enum class CldForm { Normal, Boot };

struct CldSectionHeader {
    uint32_t address = 0;
    uint32_t memoryCode = 0;
    uint32_t blockLength = 0; // the words that a repeated-word section stands for
    uint32_t size = 0;        // the data words stored in the file
    uint32_t dataOffset = 0;
    uint32_t flags = 0;

    static constexpr uint32_t RepeatedFlag = 0x400;
    // Sections without data are passed over.
    bool IsConsidered() const { return size != 0 && dataOffset != 0; }
    bool IsRepeated() const { return (flags & RepeatedFlag) != 0; }
};

struct CldSymbol {
    std::string_view name; // in the file's bytes: many symbols may share one long name
    uint32_t value = 0;
    uint32_t memoryCode = 0;
    uint32_t selection = 0; // the symbol is written only when this is not 0
};

// How a CLD file was refused.
enum class CldStatus {
    Ok,
    BadMagic,
    BadFlags,
    NoOptionalHeader,
    Truncated, // a count or offset points past the end of the file
};

class CCldFile
{
  public:
    static constexpr uint32_t Magic = 0x2C8;
    static constexpr size_t FileHeaderSize = 28;
    static constexpr size_t SectionHeaderSize = 52;
    static constexpr size_t SymbolSize = 32;

    // Takes the file's bytes (kept by the caller) and checks what the form reads.
    CldStatus Load(const uint8_t* data, size_t size, CldForm form);

    uint32_t EntryAddress() const { return m_entry; }
    const std::vector<CldSectionHeader>& Sections() const { return m_sections; }
    const std::vector<CldSymbol>& Symbols() const { return m_symbols; }

    // The 32-bit big-endian word at a byte offset that Load has checked.
    uint32_t Word(uint64_t offset) const;
    // The bytes at an offset that Load has checked, for reading many words in a row.
    const uint8_t* Bytes(uint64_t offset, uint64_t length) const;

  private:
    bool Fits(uint64_t offset, uint64_t length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }
    CldStatus LoadSymbols(uint32_t tableOffset, uint32_t count);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    uint32_t m_entry = 0;
    std::vector<CldSectionHeader> m_sections;
    std::vector<CldSymbol> m_symbols;
};
