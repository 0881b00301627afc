// Writes the C/C++ header of a DSP program from its CLD file.
#include "dspheaderwriter.h"

#include <cstring>

#include "headerfile.h"
#include "headerframe.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// "0x" and two capital hexadecimal digits.
inline char* PutHex2(char* p, uint32_t byte)
{
    p[0] = '0';
    p[1] = 'x';
    p[2] = HexDigits[(byte >> 4) & 15];
    p[3] = HexDigits[byte & 15];
    return p + 4;
}

// "0x" and at least six capital hexadecimal digits, as "0x%06X" gives them.
inline char* PutHex6(char* p, uint32_t value)
{
    int digits = 6;
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    *p++ = '0';
    *p++ = 'x';
    for (int i = digits - 1; i >= 0; --i)
        *p++ = HexDigits[(value >> (4 * i)) & 15];
    return p;
}

inline char* PutText(char* p, const char* text, size_t length)
{
    std::memcpy(p, text, length);
    return p + length;
}

template <size_t N> inline char* PutText(char* p, const char (&text)[N])
{
    return PutText(p, text, N - 1);
}

} // namespace

uint32_t SwapWord(uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

CDspHeaderWriter::CDspHeaderWriter(DspWordMode mode, std::FILE* err) : m_mode(mode), m_err(err)
{
}

char* CDspHeaderWriter::PutDspWord(char* p, uint32_t word, uint32_t address) const
{
    if (m_mode == DspWordMode::Chars) {
        // Bits 31 to 24 are no part of a DSP word.
        p = PutHex2(p, (word >> 16) & 0xFF);
        p = PutText(p, ", ");
        p = PutHex2(p, (word >> 8) & 0xFF);
        p = PutText(p, ", ");
        p = PutHex2(p, word & 0xFF);
        *p++ = ',';
        return p;
    }
    p = PutHex6(p, word);
    *p++ = ',';
    if (address != NoAddress) {
        p = PutText(p, " \t/* ");
        p = PutHex6(p, address);
        p = PutText(p, " */");
    }
    return p;
}

std::string CDspHeaderWriter::FormatDspWord(uint32_t word, uint32_t address) const
{
    char text[64];
    char* end = PutDspWord(text, word, address);
    return std::string(text, static_cast<size_t>(end - text));
}

// "\t%s\n" with the word's text: one data line.
void CDspHeaderWriter::WriteWordLine(CHeaderFile& file, uint32_t word, uint32_t address) const
{
    char* start = file.Reserve(64);
    char* p = start;
    *p++ = '\t';
    p = PutDspWord(p, word, address);
    *p++ = '\r';
    *p++ = '\n';
    file.Commit(static_cast<size_t>(p - start));
}

// "\t%s\t/* ADDR = 0x%06X */\n" and its kind, with the value's word text.
void CDspHeaderWriter::WriteValueLine(CHeaderFile& file, uint32_t value, const char* label) const
{
    file.Format("\t%s\t/* %s = 0x%06X */\n", FormatDspWord(value).c_str(), label, value);
}

void CDspHeaderWriter::WriteArrayOpening(CHeaderFile& file, const std::string& variableName) const
{
    file.Format(m_mode == DspWordMode::Longs ? "const unsigned long %s[] = \n{\n"
                                             : "const unsigned char %s[] = \n{\n",
                variableName.c_str());
}

// One MemoryBlock: TYPE, ADDR, SIZE and the words. Gives the number of array elements written
// in long mode (three and one per word).
uint32_t CDspHeaderWriter::WriteMemoryBlock(CHeaderFile& file, const CCldFile& cld, char letter,
                                            uint64_t firstWord, uint32_t step, uint32_t address,
                                            uint32_t size, uint32_t blockLength,
                                            bool repeated) const
{
    const uint32_t type = letter == 'P' ? 0 : letter == 'X' ? 1 : 2;
    if (m_mode == DspWordMode::Longs)
        file.Format("\t%s\t/* TYPE = %c Memory */\n", FormatDspWord(type).c_str(), letter);
    else
        file.Format("\t0x%02X,           \t/* TYPE = %c Memory */\n", type, letter);
    WriteValueLine(file, address, "ADDR");
    const uint32_t count = repeated ? blockLength : size;
    WriteValueLine(file, count, "SIZE");

    if (repeated) {
        const uint32_t word = cld.Word(firstWord);
        for (uint32_t i = 0; i < count; ++i)
            WriteWordLine(file, word, address + i);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            WriteWordLine(file, cld.Word(firstWord + uint64_t{i} * step * 4), address + i);
    }
    return 3 + count;
}

bool CDspHeaderWriter::WriteDspHeader(const uint8_t* input, size_t size,
                                      const std::string& headerPath,
                                      const std::string& variableName)
{
    CCldFile cld;
    if (cld.Load(input, size, CldForm::Normal) != CldStatus::Ok)
        return false;
    CHeaderFile file;
    if (!file.Create(headerPath))
        return false;
    WriteDspForm(cld, file, headerPath, variableName);
    return file.Close();
}

void CDspHeaderWriter::WriteDspForm(const CCldFile& cld, CHeaderFile& file,
                                    const std::string& headerPath,
                                    const std::string& variableName)
{
    WriteFrameOpening(file, DspHeaderTitle, headerPath);
    WriteArrayOpening(file, variableName);

    uint32_t elements = 0;
    for (const CldSectionHeader& s : cld.Sections()) {
        if (!s.IsConsidered())
            continue;
        const bool repeated = s.IsRepeated();
        switch (MemoryOfCode(s.memoryCode)) {
        case DspMemory::P:
            elements += WriteMemoryBlock(file, cld, 'P', s.dataOffset, 1, s.address, s.size,
                                         s.blockLength, repeated);
            break;
        case DspMemory::X:
            elements += WriteMemoryBlock(file, cld, 'X', s.dataOffset, 1, s.address, s.size,
                                         s.blockLength, repeated);
            break;
        case DspMemory::Y:
            elements += WriteMemoryBlock(file, cld, 'Y', s.dataOffset, 1, s.address, s.size,
                                         s.blockLength, repeated);
            break;
        case DspMemory::L:
            // L memory stores X and Y words in turn, Y first: X takes the odd positions.
            elements += WriteMemoryBlock(file, cld, 'X', uint64_t{s.dataOffset} + 4, 2,
                                         s.address, s.size / 2, s.blockLength, repeated);
            elements += WriteMemoryBlock(file, cld, 'Y', s.dataOffset, 2, s.address, s.size / 2,
                                         s.blockLength, repeated);
            break;
        case DspMemory::K:
        case DspMemory::None:
            break;
        }
    }

    // The End record carries the entry address.
    if (m_mode == DspWordMode::Longs)
        file.Format("\t%s\t/* TYPE = End Memory */\n", FormatDspWord(3).c_str());
    else
        file.Text("\t0x03,            \t/* TYPE = End      */\n");
    WriteValueLine(file, cld.EntryAddress(), "ADDR");
    file.Format("\t%s\t/* SIZE = 0x000001 */\n", FormatDspWord(1).c_str());
    elements += 3;
    file.Text("};\n\n");
    if (m_mode == DspWordMode::Longs)
        file.Format("const unsigned long %sSize = 0x%08X;\n\n", variableName.c_str(), elements);

    WriteFrameMiddle(file);
    file.Text("/* DSP Symbol Constants */\n\n");
    WriteSymbols(file, cld);
    file.Text("\n");
    WriteFrameEnd(file);
}

void CDspHeaderWriter::WriteSymbols(CHeaderFile& file, const CCldFile& cld) const
{
    for (const CldSymbol& symbol : cld.Symbols()) {
        char letter = 0;
        switch (MemoryOfCode(symbol.memoryCode)) {
        case DspMemory::P:
            letter = 'P';
            break;
        case DspMemory::X:
            letter = 'X';
            break;
        case DspMemory::Y:
            letter = 'Y';
            break;
        case DspMemory::L:
            letter = 'L';
            break;
        case DspMemory::K:
            // Section and file names of the assembler carry a "."; they are no constants.
            if (symbol.name.find('.') != std::string::npos)
                continue;
            letter = 'K';
            break;
        case DspMemory::None:
            continue;
        }
        if (symbol.selection == 0)
            continue;
        // The value begins in column 60.
        std::string line = "#define DSP";
        line += letter;
        line += '_';
        line += symbol.name;
        line += ' ';
        if (symbol.name.size() < 45)
            line.append(45 - symbol.name.size(), ' ');
        char value[16];
        std::snprintf(value, sizeof value, "0x%06X\n", symbol.value);
        line += value;
        file.Text(line);
    }
}

bool CDspHeaderWriter::CheckBootSections(const CCldFile& cld, uint32_t& start,
                                         uint32_t& count) const
{
    start = NoAddress;
    count = 0;
    bool first = true;
    for (const CldSectionHeader& s : cld.Sections()) {
        if (!s.IsConsidered())
            continue;
        if (MemoryOfCode(s.memoryCode) != DspMemory::P) {
            std::fputs("ERROR: Only allowed P memory blocks converting boot files!!!\n", m_err);
            return false;
        }
        if (first) {
            start = s.address;
            first = false;
        } else if (s.address != start + count) {
            std::fputs(
                "ERROR: Only allowed contiguous P memory blocks converting boot files!!!\n",
                m_err);
            return false;
        }
        count += s.IsRepeated() ? s.blockLength : s.size;
    }
    return true;
}

bool CDspHeaderWriter::WriteBootHeader(const uint8_t* input, size_t size,
                                       const std::string& headerPath,
                                       const std::string& variableName)
{
    CCldFile cld;
    if (cld.Load(input, size, CldForm::Boot) != CldStatus::Ok)
        return false;
    uint32_t start = 0, count = 0;
    if (!CheckBootSections(cld, start, count))
        return false;
    CHeaderFile file;
    if (!file.Create(headerPath))
        return false;
    WriteBootForm(cld, file, headerPath, variableName);
    return file.Close();
}

bool CDspHeaderWriter::WriteBootForm(const CCldFile& cld, CHeaderFile& file,
                                     const std::string& headerPath,
                                     const std::string& variableName)
{
    uint32_t start = 0, count = 0;
    if (!CheckBootSections(cld, start, count))
        return false;
    WriteFrameOpening(file, BootHeaderTitle, headerPath);
    WriteArrayOpening(file, variableName);
    WriteValueLine(file, count, "SIZE");
    WriteValueLine(file, start, "ADDR");
    for (const CldSectionHeader& s : cld.Sections()) {
        if (!s.IsConsidered())
            continue;
        if (s.IsRepeated()) {
            const uint32_t word = cld.Word(s.dataOffset);
            for (uint32_t i = 0; i < s.blockLength; ++i)
                WriteWordLine(file, word, NoAddress);
        } else {
            for (uint32_t i = 0; i < s.size; ++i)
                WriteWordLine(file, cld.Word(s.dataOffset + uint64_t{i} * 4), NoAddress);
        }
    }
    file.Text("};\n\n");
    WriteFrameMiddle(file);
    WriteFrameEnd(file);
    return true;
}
