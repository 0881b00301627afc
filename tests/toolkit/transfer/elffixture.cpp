// Makes small big-endian ELF executables byte by byte for the application image tests.
#include "elffixture.h"

namespace
{

// These two sizes set the file's layout as well as header fields: Build reserves the first and
// pads each section header to the second, and SectionHeaderAt steps by the second, so a change
// moves every later offset.
constexpr size_t kHeaderSize = 52;
constexpr size_t kSectionHeaderSize = 40;

void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The sum wraps modulo 256. i * 7 alone would repeat every 256 bytes; i >> 5 adds 8 per such
// block, so with seed 0x11 byte 0 is 0x11 and byte 256 is 0x19.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 5));
    return bytes;
}

} // namespace

// Overwrites in place and never grows the vector, so at + 4 must not exceed its size.
void PutBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<uint8_t>(value);
}

void PutBig16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}

uint32_t GetBig32(const std::vector<uint8_t>& bytes, size_t at)
{
    // The casts come before the shifts because a bare byte promotes to signed int, which a top
    // byte of 0x80 or more would overflow.
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}

std::vector<uint8_t> ElfFixture::Build() const
{
    // Fields not set below stay zero, among them the program header offset and count, so the file
    // describes its contents by section headers alone.
    std::vector<uint8_t> file(kHeaderSize, 0);
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 2, 1, 0};
    std::copy(ident, ident + 16, file.begin());
    PutBig16(file, 16, 2); // executable
    PutBig16(file, 18, 4); // 68000 family
    PutBig32(file, 20, 1); // version
    PutBig32(file, 24, m_entry);
    PutBig16(file, 40, kHeaderSize);
    PutBig16(file, 46, kSectionHeaderSize);

    std::vector<uint32_t> offsets;
    for (const auto& s : m_sections) {
        // Taken before the bytes go in. A section without data adds nothing and shares its offset
        // with whatever follows.
        offsets.push_back(static_cast<uint32_t>(file.size()));
        file.insert(file.end(), s.data.begin(), s.data.end());
    }
    // The leading zero byte is the empty name that the null section's name offset 0 refers to. For
    // Application the names then start at 1, 7 and 13, and the table's own at 18.
    std::vector<uint8_t> names(1, 0);
    std::vector<uint32_t> nameAt;
    for (const auto& s : m_sections) {
        nameAt.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), s.name.begin(), s.name.end());
        names.push_back(0);
    }
    const uint32_t ownName = static_cast<uint32_t>(names.size());
    const std::string tableName = ".shstrtab";
    names.insert(names.end(), tableName.begin(), tableName.end());
    names.push_back(0);
    const uint32_t namesAt = static_cast<uint32_t>(file.size());
    file.insert(file.end(), names.begin(), names.end());
    while (file.size() % 4 != 0)
        file.push_back(0);

    const uint32_t shoff = static_cast<uint32_t>(file.size());
    file.insert(file.end(), kSectionHeaderSize, 0); // the null section
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const auto& s = m_sections[i];
        std::vector<uint8_t> h;
        Append32(h, nameAt[i]);
        Append32(h, s.type);
        Append32(h, s.flags);
        Append32(h, s.addr);
        Append32(h, offsets[i]);
        // Any data overrides the size field, so the header always matches the bytes written.
        Append32(h, s.data.empty() ? s.size : static_cast<uint32_t>(s.data.size()));
        h.resize(kSectionHeaderSize, 0);
        file.insert(file.end(), h.begin(), h.end());
    }
    std::vector<uint8_t> h;
    Append32(h, ownName);
    Append32(h, 3); // string table
    Append32(h, 0);
    Append32(h, 0);
    Append32(h, namesAt);
    Append32(h, static_cast<uint32_t>(names.size()));
    h.resize(kSectionHeaderSize, 0);
    file.insert(file.end(), h.begin(), h.end());

    // Two more than m_sections, for the null section and the name table: Application's three give
    // 5, with the name table at index 4.
    const uint16_t count = static_cast<uint16_t>(m_sections.size() + 2);
    PutBig32(file, 32, shoff);
    PutBig16(file, 48, count);
    PutBig16(file, 50, static_cast<uint16_t>(count - 1));
    return file;
}

size_t ElfFixture::SectionHeaderAt(const std::vector<uint8_t>& file, size_t index)
{
    // Index 0 is the null section, so m_sections[i] is at index i + 1.
    return GetBig32(file, 32) + index * kSectionHeaderSize;
}

size_t ElfFixture::NameTableIndex(const std::vector<uint8_t>& file)
{
    return static_cast<size_t>((file[50] << 8) | file[51]);
}

ElfFixture ElfFixture::Application(uint32_t marker, uint32_t modelWord)
{
    ElfFixture elf;
    elf.m_entry = 0x40000010;
    ElfFixtureSection text;
    text.name = ".text";
    text.flags = 6;
    text.addr = 0x40000000;
    text.data = Pattern(0x400, 0x11);
    std::vector<uint8_t> words(16, 0);
    PutBig32(words, 4, marker);
    PutBig32(words, 8, modelWord);
    // Replaces the pattern's first 16 bytes, so .text stays 0x400 long and .data follows it
    // directly at 0x40000400.
    std::copy(words.begin(), words.end(), text.data.begin());
    ElfFixtureSection data;
    data.name = ".data";
    data.flags = 3;
    data.addr = 0x40000400;
    data.data = Pattern(0x80, 0x5A);
    ElfFixtureSection bss;
    bss.name = ".bss";
    bss.type = 8;
    bss.flags = 3;
    bss.addr = 0x40000480;
    bss.size = 0x100;
    elf.m_sections = {text, data, bss};
    return elf;
}

ElfFixture ElfFixture::Boot(uint32_t high)
{
    ElfFixture elf;
    elf.m_entry = 0x100;
    ElfFixtureSection text;
    text.name = ".text";
    text.addr = 0;
    // high must be at least 0x100, or the unsigned subtraction wraps. With 0x1000, .text covers
    // [0, 0xF00) and .data [0xF00, 0x1000); the entry lies inside .text only when high exceeds
    // 0x200.
    text.data = Pattern(high - 0x100, 0x23);
    ElfFixtureSection data;
    data.name = ".data";
    data.flags = 3;
    data.addr = high - 0x100;
    data.data = Pattern(0x100, 0x77);
    elf.m_sections = {text, data};
    return elf;
}
