// Makes small big-endian ELF executables byte by byte, to show the loader one fault at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ElfFixtureSection {
    std::string name;
    uint32_t type = 1;  // program data
    uint32_t flags = 6; // allocated and executable
    uint32_t addr = 0;
    std::vector<uint8_t> data; // the file bytes (none for a section without file bytes)
    uint32_t size = 0;         // used when data is empty (zeroed sections)
};

class ElfFixture
{
  public:
    uint32_t m_entry = 0;
    std::vector<ElfFixtureSection> m_sections; // section 0 (null) and the name table are added

    // The file: the 52-byte header, every section's bytes, the name table, then the section
    // headers (the null section, m_sections in order, the name table last).
    std::vector<uint8_t> Build() const;

    // Offsets in the built file, for tests that break one field.
    static size_t SectionHeaderAt(const std::vector<uint8_t>& file, size_t index);
    static size_t NameTableIndex(const std::vector<uint8_t>& file);

    // An application at 0x40000000: four header words (0, marker, model word, 0), code from the
    // entry point at 0x40000010 on, a .data section and a .bss section.
    static ElfFixture Application(uint32_t marker, uint32_t modelWord);
    // Boot code at 0 covering [0, high) with its entry at 0x100.
    static ElfFixture Boot(uint32_t high);
};

void PutBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void PutBig16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
uint32_t GetBig32(const std::vector<uint8_t>& bytes, size_t at);
