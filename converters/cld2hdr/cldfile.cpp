// A DSP56300 absolute object file (CLD) held in memory, checked against its size.
#include "cldfile.h"

#include <cassert>

DspMemory MemoryOfCode(uint32_t code)
{
    if (code == 0 || (code >= 11 && code <= 15) || code == 26 || code == 27)
        return DspMemory::P;
    if (code == 1 || (code >= 16 && code <= 20))
        return DspMemory::X;
    if (code == 2 || (code >= 21 && code <= 25))
        return DspMemory::Y;
    if (code == 3 || (code >= 5 && code <= 10))
        return DspMemory::L;
    if (code == 4)
        return DspMemory::K;
    return DspMemory::None;
}

uint32_t CCldFile::Word(uint64_t offset) const
{
    assert(Fits(offset, 4) && "CCldFile::Word outside the checked file");
    const uint8_t* p = m_data + offset;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

const uint8_t* CCldFile::Bytes(uint64_t offset, uint64_t length) const
{
    assert(Fits(offset, length) && "CCldFile::Bytes outside the checked file");
    (void)length;
    return m_data + offset;
}

CldStatus CCldFile::Load(const uint8_t* data, size_t size, CldForm form)
{
    m_data = data;
    m_size = data ? size : 0;
    m_entry = 0;
    m_sections.clear();
    m_symbols.clear();

    if (!Fits(0, FileHeaderSize))
        return CldStatus::Truncated;
    if (Word(0) != Magic)
        return CldStatus::BadMagic;
    if ((Word(24) & 3) == 0)
        return CldStatus::BadFlags;
    const uint32_t optionalSize = Word(20);
    if (optionalSize == 0)
        return CldStatus::NoOptionalHeader;
    const uint32_t sectionCount = Word(4);
    const uint32_t symbolOffset = Word(12);
    const uint32_t symbolCount = Word(16);

    // The entry address: the word at +20 of the optional header.
    if (form == CldForm::Normal) {
        if (!Fits(FileHeaderSize + 20, 4))
            return CldStatus::Truncated;
        m_entry = Word(FileHeaderSize + 20);
    }

    const uint64_t tableOffset = FileHeaderSize + uint64_t{optionalSize};
    if (sectionCount != 0 && !Fits(tableOffset, uint64_t{sectionCount} * SectionHeaderSize))
        return CldStatus::Truncated;
    m_sections.reserve(sectionCount);
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = tableOffset + uint64_t{i} * SectionHeaderSize;
        CldSectionHeader s;
        s.address = Word(at + 8);
        s.memoryCode = Word(at + 12);
        s.blockLength = Word(at + 16);
        s.size = Word(at + 24);
        s.dataOffset = Word(at + 28);
        s.flags = Word(at + 48);
        m_sections.push_back(s);

        // The data of every section that the form writes must lie in the file: all the words
        // it claims to store, and at least the one (two for L) that a repeated section repeats.
        if (!s.IsConsidered())
            continue;
        const DspMemory memory = MemoryOfCode(s.memoryCode);
        const bool written = form == CldForm::Boot
                                 ? memory == DspMemory::P
                                 : memory != DspMemory::K && memory != DspMemory::None;
        if (!written)
            continue;
        uint64_t needed = uint64_t{s.size} * 4;
        if (s.IsRepeated()) {
            const uint64_t repeated = memory == DspMemory::L ? 8 : 4;
            if (needed < repeated)
                needed = repeated;
        }
        if (!Fits(s.dataOffset, needed))
            return CldStatus::Truncated;
    }

    if (form == CldForm::Normal && symbolOffset != 0 && symbolCount != 0)
        return LoadSymbols(symbolOffset, symbolCount);
    return CldStatus::Ok;
}

CldStatus CCldFile::LoadSymbols(uint32_t tableOffset, uint32_t count)
{
    const uint64_t tableSize = uint64_t{count} * SymbolSize;
    if (!Fits(tableOffset, tableSize))
        return CldStatus::Truncated;

    // The string table follows the last symbol; its first word is its length in bytes. It is
    // read only when a symbol keeps its name there, and then must lie in the file whole.
    const uint64_t stringsOffset = tableOffset + tableSize;
    uint64_t stringsLength = 0;
    bool stringsChecked = false;

    m_symbols.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = tableOffset + uint64_t{i} * SymbolSize;
        CldSymbol symbol;
        if (m_data[at] != 0) {
            size_t length = 0;
            while (length < 8 && m_data[at + length] != 0)
                ++length;
            symbol.name = std::string_view(reinterpret_cast<const char*>(m_data + at), length);
        } else {
            if (!stringsChecked) {
                if (!Fits(stringsOffset, 4))
                    return CldStatus::Truncated;
                stringsLength = Word(stringsOffset);
                if (!Fits(stringsOffset, stringsLength))
                    return CldStatus::Truncated;
                stringsChecked = true;
            }
            // An offset below 4 or beyond the table gives an empty name; a name that runs to
            // the table's end without its zero ends there.
            const uint32_t nameOffset = Word(at + 4);
            if (nameOffset >= 4 && nameOffset < stringsLength) {
                const uint8_t* begin = m_data + stringsOffset + nameOffset;
                const uint8_t* end = m_data + stringsOffset + stringsLength;
                const uint8_t* p = begin;
                while (p < end && *p != 0)
                    ++p;
                symbol.name = std::string_view(reinterpret_cast<const char*>(begin),
                                               static_cast<size_t>(p - begin));
            }
        }
        symbol.value = Word(at + 8);
        symbol.memoryCode = Word(at + 12);
        symbol.selection = Word(at + 20);
        m_symbols.push_back(std::move(symbol));
    }
    return CldStatus::Ok;
}
