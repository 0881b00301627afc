// Writes the C/C++ header of a DSP program from its CLD file.
#include "dspheaderwriter.h"

#include <cstring>

#include "headerfile.h"
#include "headerframe.h"

namespace
{

// Two capital hexadecimal digits for every byte value, and "0xAB, " padded to eight bytes so
// that one store writes it.
struct HexTables {
    char digits[256][2];
    char element[256][8];

    HexTables()
    {
        constexpr char hex[] = "0123456789ABCDEF";
        for (unsigned b = 0; b < 256; ++b) {
            digits[b][0] = hex[b >> 4];
            digits[b][1] = hex[b & 15];
            const char text[8] = {'0', 'x', hex[b >> 4], hex[b & 15], ',', ' ', ' ', ' '};
            std::memcpy(element[b], text, 8);
        }
    }
};
const HexTables g_hex;

// The longest data line with its CR LF, and a little room that the stores below may spill into.
constexpr size_t MaxWordLine = 40;

// "0x" and at least six capital hexadecimal digits, as "0x%06X" gives them.
inline char* PutHex6(char* p, uint32_t value)
{
    p[0] = '0';
    p[1] = 'x';
    p += 2;
    if (value >> 24) {
        if (value >> 28) {
            std::memcpy(p, g_hex.digits[value >> 24], 2);
            p += 2;
        } else {
            *p++ = g_hex.digits[value >> 24][1];
        }
    }
    std::memcpy(p, g_hex.digits[(value >> 16) & 0xFF], 2);
    std::memcpy(p + 2, g_hex.digits[(value >> 8) & 0xFF], 2);
    std::memcpy(p + 4, g_hex.digits[value & 0xFF], 2);
    return p + 6;
}

template <size_t N> inline char* PutText(char* p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

inline uint32_t BigEndian(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// "0x12, 0x34, 0x56," of bits 23 to 0: bits 31 to 24 are no part of a DSP word. Each store
// writes eight bytes; the blanks after the last comma are written over by what follows.
inline char* PutCharsWord(char* p, uint32_t word)
{
    std::memcpy(p, g_hex.element[(word >> 16) & 0xFF], 8);
    std::memcpy(p + 6, g_hex.element[(word >> 8) & 0xFF], 8);
    std::memcpy(p + 12, g_hex.element[word & 0xFF], 8);
    return p + 17;
}

// "0x123456," and, with an address, " \t/* 0x000100 */".
inline char* PutLongWord(char* p, uint32_t word, uint32_t address)
{
    p = PutHex6(p, word);
    *p++ = ',';
    if (address != CDspHeaderWriter::NoAddress) {
        p = PutText(p, " \t/* ");
        p = PutHex6(p, address);
        p = PutText(p, " */");
    }
    return p;
}

// The lines of addressed words in long mode, "\t0x123456, \t/* 0x000100 */" and CR LF, for
// addresses running up from first. Within 256 addresses only the last two digits of the address
// change: the text between them and the word is kept in part and copied whole. Words and
// addresses of more than six digits, and the address that means none, take the general path.
inline char* PutAddressedLongLines(char* p, const uint8_t* data, size_t stride, uint32_t n,
                                   uint32_t first)
{
    char part[16] = ", \t/* 0x"; // and four digits of the address
    uint32_t partHigh = ~0u;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t word = BigEndian(data + stride * k);
        const uint32_t address = first + k;
        if ((word >> 24) != 0 || address >= CDspHeaderWriter::NoAddress) {
            *p++ = '\t';
            p = PutLongWord(p, word, address);
            p = PutText(p, "\r\n");
            continue;
        }
        if ((address >> 8) != partHigh) {
            partHigh = address >> 8;
            std::memcpy(part + 8, g_hex.digits[partHigh >> 8], 2);
            std::memcpy(part + 10, g_hex.digits[partHigh & 0xFF], 2);
        }
        std::memcpy(p, "\t0x", 3);
        std::memcpy(p + 3, g_hex.digits[word >> 16], 2);
        std::memcpy(p + 5, g_hex.digits[(word >> 8) & 0xFF], 2);
        std::memcpy(p + 7, g_hex.digits[word & 0xFF], 2);
        std::memcpy(p + 9, part, 16);
        std::memcpy(p + 21, g_hex.digits[address & 0xFF], 2);
        std::memcpy(p + 23, " */\r\n   ", 8);
        p += 28;
    }
    return p;
}

// One "\t%s\n" line a word, for the word text that put writes.
template <typename Put>
inline char* PutWordLines(char* p, const uint8_t* data, size_t stride, uint32_t n, Put put)
{
    for (uint32_t k = 0; k < n; ++k) {
        *p++ = '\t';
        p = put(p, BigEndian(data + stride * k), k);
        p[0] = '\r';
        p[1] = '\n';
        p += 2;
    }
    return p;
}

} // namespace

uint32_t SwapWord(uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

CDspHeaderWriter::CDspHeaderWriter(DspWordMode mode, std::FILE* err) : m_mode(mode), m_err(err) {}

std::string CDspHeaderWriter::FormatDspWord(uint32_t word, uint32_t address) const
{
    char text[MaxWordLine];
    char* end =
        m_mode == DspWordMode::Chars ? PutCharsWord(text, word) : PutLongWord(text, word, address);
    return std::string(text, static_cast<size_t>(end - text));
}

// "\t%s\n" with the word's text, one line a word: count words from the bytes at data, every
// step-th word, or the first word count times when repeated. With addressed, the words carry
// their addresses from address on (in long mode).
void CDspHeaderWriter::WriteWordLines(CHeaderFile& file, const uint8_t* data, uint32_t count,
                                      uint32_t step, bool repeated, bool addressed,
                                      uint32_t address) const
{
    constexpr uint32_t batch = CHeaderFile::MaxReserve / MaxWordLine;
    const size_t stride = repeated ? 0 : size_t{step} * 4;
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = count - done < batch ? count - done : batch;
        char* start = file.Reserve(size_t{n} * MaxWordLine);
        const uint8_t* words = data + stride * done;
        const uint32_t first = address + done;
        char* p;
        if (m_mode == DspWordMode::Chars) {
            p = PutWordLines(start, words, stride, n, [](char* q, uint32_t word, uint32_t) {
                return PutCharsWord(q, word);
            });
        } else if (addressed) {
            p = PutAddressedLongLines(start, words, stride, n, first);
        } else {
            p = PutWordLines(start, words, stride, n, [](char* q, uint32_t word, uint32_t) {
                return PutLongWord(q, word, NoAddress);
            });
        }
        file.Commit(static_cast<size_t>(p - start));
        done += n;
    }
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

    if (count != 0) {
        // Load has checked every word that is read here.
        const uint64_t span = repeated ? 4 : (uint64_t{count} - 1) * step * 4 + 4;
        WriteWordLines(file, cld.Bytes(firstWord, span), count, step, repeated, true, address);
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
                                    const std::string& headerPath, const std::string& variableName)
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
            elements += WriteMemoryBlock(file, cld, 'X', uint64_t{s.dataOffset} + 4, 2, s.address,
                                         s.size / 2, s.blockLength, repeated);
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
            std::fputs("ERROR: Only allowed contiguous P memory blocks converting boot files!!!\n",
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
                                     const std::string& headerPath, const std::string& variableName)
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
        const bool repeated = s.IsRepeated();
        const uint32_t count = repeated ? s.blockLength : s.size;
        if (count != 0)
            WriteWordLines(file, cld.Bytes(s.dataOffset, repeated ? 4 : uint64_t{count} * 4), count,
                           1, repeated, false, 0);
    }
    file.Text("};\n\n");
    WriteFrameMiddle(file);
    WriteFrameEnd(file);
    return true;
}
