// Finding and reading version blocks. Every read is checked against the block or the file, so a
// damaged or hostile file can only fail to give a value.
#include "versioninfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Locates an ELF section that holds a version block, loads its bytes and looks up values in the
// block's tree of nodes. GetFileVersionInfoSize and GetFileVersionInfo both go through
// ReadVersionBlock, which lets FindElfSection search the open file through a pread callback.
// VerQueryValue then descends through the loaded bytes with ReadNode, one path name per level, and
// returns a pointer into the caller's block, which therefore has to outlive the value. VersionText
// turns such a value into UTF-8. The language functions stand apart: they map locale names to the
// identifiers by which a translation can be chosen.
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24 as
// a plain int would reach the sign bit. Reading byte by byte also needs no alignment of p.
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Read64(const uint8_t* p)
{
    return Read32(p) | (static_cast<uint64_t>(Read32(p + 4)) << 32);
}

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8. The result can lie past a node's end, so
// callers clamp it or compare it with the end.
size_t Align4(size_t offset)
{
    return (offset + 3) & ~static_cast<size_t>(3);
}

// One node of a version block: a length, a value length, a type, a key, a value and children.
struct Node {
    // All offsets count from the start of the block, not of the node. After a successful ReadNode,
    // start < value <= value + valueSize <= children <= end holds, and the readers of a node rely
    // on it.
    size_t start = 0;
    size_t end = 0; // start + its length, within the parent
    bool text = false;
    std::u16string key;
    size_t value = 0;
    size_t valueSize = 0;
    size_t children = 0;
};

// Parses the node at offset at; limit is the end of its parent, or of the block for the root. On
// false the node may be partly filled and must not be used.
bool ReadNode(const uint8_t* block, size_t limit, size_t at, Node& node)
{
    // The first test keeps the subtraction from wrapping. Six bytes are the three 16-bit header
    // fields.
    if (at > limit || limit - at < 6)
        return false;
    const size_t length = Read16(block + at);
    // The length includes the header. Accepting 0 would also leave the sibling loop in
    // VerQueryValue at the same offset forever.
    if (length < 6 || length > limit - at)
        return false;
    node.start = at;
    node.end = at + length;
    const size_t valueLength = Read16(block + at + 2);
    node.text = Read16(block + at + 4) == 1;
    node.key.clear();
    size_t p = at + 6;
    for (;;) {
        // This cannot wrap: p starts at most at the end and moves by 2 only when 2 bytes are left.
        if (node.end - p < 2)
            return false; // no terminator inside the node
        const char16_t c = Read16(block + p);
        p += 2;
        if (c == 0)
            break;
        node.key += c;
    }
    // Padding after the key may be absent in a node without value or children. With a 13-character
    // key at offset 0 the node can end at 34, while alignment gives 36.
    p = std::min(Align4(p), node.end);
    // A text value counts characters, a binary one bytes; writers that count bytes for text are
    // cut at the node's end.
    const size_t wanted = node.text ? valueLength * 2 : valueLength;
    node.value = p;
    node.valueSize = std::min(wanted, node.end - p);
    // For a root with the key "VS_VERSION_INFO" the key ends at 6 + 30 + 2 = 38, the value starts
    // at 40, and with 52 bytes of value the children start at 92.
    node.children = std::min(Align4(p + node.valueSize), node.end);
    return true;
}

// Folds only a to z, so the result does not depend on the process locale. Each byte of name is
// held against one UTF-16 unit, which suits ASCII names.
bool SameKey(const std::u16string& key, const std::string& name)
{
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char16_t a = key[i];
        // Without the unsigned step a negative char would be sign-extended to 0xFF80 or above.
        char16_t b = static_cast<unsigned char>(name[i]);
        if (a >= 'a' && a <= 'z')
            a = static_cast<char16_t>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char16_t>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// The upper limit on the size lets ReadVersionBlock narrow it to 32 bits and bounds the buffer it
// allocates.
std::optional<CFileRange> ReadVersionRange(int fd, uint64_t fileSize)
{
    const FileReader read = [fd](uint64_t offset, void* buffer, size_t count) {
        // off_t is signed, so a larger offset would turn negative in the cast below.
        if (offset > static_cast<uint64_t>(INT64_MAX))
            return false;
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t n =
                pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the end of the file. Treating it as failure ends the loop when the file
            // has become shorter than the size measured earlier.
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    };
    const auto range = FindElfSection(read, fileSize, VERSION_SECTION);
    if (!range || range->size == 0 || range->size > MAX_VERSION_BLOCK)
        return std::nullopt;
    return range;
}

// Either output may be null. The result must be checked before block is used, because a read that
// fails midway leaves it at full size with zeros in the unread part.
bool ReadVersionBlock(const std::string& path, std::vector<uint8_t>* block, uint32_t* size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    // After the open, failures only clear ok instead of returning, so that every path reaches the
    // close below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::optional<CFileRange> range;
    if (ok) {
        range = ReadVersionRange(fd, static_cast<uint64_t>(st.st_size));
        ok = range.has_value();
    }
    if (ok && size)
        *size = static_cast<uint32_t>(range->size);
    if (ok && block) {
        block->assign(static_cast<size_t>(range->size), 0);
        size_t done = 0;
        while (ok && done < block->size()) {
            const ssize_t n = pread(fd, block->data() + done, block->size() - done,
                                    static_cast<off_t>(range->offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}

} // namespace

// Checks the header, then the section table, then the table of section names, and only then
// compares names. Each step bounds the offsets that the next one reads.
std::optional<CFileRange> FindElfSection(const FileReader& read, uint64_t fileSize,
                                         const std::string& name)
{
    uint8_t ident[64] = {};
    // 52 bytes is the smaller, 32-bit header. The class is known only after the first 16 bytes, so
    // the full header is read in a second step.
    if (fileSize < 52 || !read(0, ident, 16))
        return std::nullopt;
    if (std::memcmp(ident,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        ident[5] != 1 /* little-endian */)
        return std::nullopt;
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1)
        return std::nullopt;
    const size_t headerSize = wide ? 64 : 52;
    if (fileSize < headerSize || !read(0, ident, headerSize))
        return std::nullopt;
    // The two classes place the same fields differently, because addresses and offsets take 8
    // bytes in one and 4 in the other.
    const uint64_t tableOffset = wide ? Read64(ident + 0x28) : Read32(ident + 0x20);
    const uint16_t entrySize = Read16(ident + (wide ? 0x3A : 0x2E));
    const uint16_t count = Read16(ident + (wide ? 0x3C : 0x30));
    const uint16_t namesIndex = Read16(ident + (wide ? 0x3E : 0x32));
    const size_t minimumEntry = wide ? 64 : 40;
    // Entries may be larger than the known layout: the table is stepped by entrySize, but only
    // minimumEntry bytes are read, which fit the 64-byte buffer in section.
    if (count == 0 || entrySize < minimumEntry || namesIndex >= count)
        return std::nullopt;
    // The product of two 16-bit numbers fits 64 bits, and comparing with what remains after
    // tableOffset avoids a sum that could wrap.
    if (tableOffset > fileSize || static_cast<uint64_t>(count) * entrySize > fileSize - tableOffset)
        return std::nullopt;

    struct Section {
        uint32_t name;
        uint32_t type;
        uint64_t offset;
        uint64_t size;
    };
    auto section = [&](uint16_t index, Section& out) {
        uint8_t entry[64];
        if (!read(tableOffset + static_cast<uint64_t>(index) * entrySize, entry, minimumEntry))
            return false;
        out.name = Read32(entry);
        out.type = Read32(entry + 4);
        out.offset = wide ? Read64(entry + 0x18) : Read32(entry + 0x10);
        out.size = wide ? Read64(entry + 0x20) : Read32(entry + 0x14);
        return true;
    };
    Section names{};
    if (!section(namesIndex, names) || names.offset > fileSize ||
        names.size > fileSize - names.offset)
        return std::nullopt;
    // One byte more than the name, so that the terminator is compared too and a longer name with
    // the same beginning does not match.
    std::vector<char> wanted(name.size() + 1);
    for (uint16_t i = 0; i < count; ++i) {
        Section s{};
        if (!section(i, s))
            return std::nullopt;
        // A name too close to the end of the table cannot be the wanted one, so the section is
        // skipped rather than the file refused.
        if (s.name >= names.size || names.size - s.name < wanted.size())
            continue;
        if (!read(names.offset + s.name, wanted.data(), wanted.size()))
            return std::nullopt;
        if (std::memcmp(wanted.data(), name.c_str(), wanted.size()) != 0)
            continue;
        // The first section with the name decides: if its range does not fit the file, the search
        // does not go on to a later one.
        if (s.type == 8 /* no bits in the file */ || s.offset > fileSize ||
            s.size > fileSize - s.offset)
            return std::nullopt;
        return CFileRange{s.offset, s.size};
    }
    return std::nullopt;
}

// 0 can stand for failure because ReadVersionRange refuses an empty section.
uint32_t GetFileVersionInfoSize(const std::string& path)
{
    uint32_t size = 0;
    return ReadVersionBlock(path, nullptr, &size) ? size : 0;
}

bool GetFileVersionInfo(const std::string& path, std::vector<uint8_t>& block)
{
    return ReadVersionBlock(path, &block, nullptr);
}

// Separators are skipped wherever they occur, so "\" or an empty path leaves node at the root and
// gives the root's value. "\VarFileInfo\Translation" descends twice.
std::optional<CVersionValue> VerQueryValue(const uint8_t* block, size_t size,
                                           const std::string& subBlock)
{
    if (!block)
        return std::nullopt;
    Node node;
    if (!ReadNode(block, std::min(size, MAX_VERSION_BLOCK), 0, node) ||
        !SameKey(node.key, "VS_VERSION_INFO"))
        return std::nullopt;
    size_t from = 0;
    while (from < subBlock.size()) {
        if (subBlock[from] == '\\') {
            ++from;
            continue;
        }
        size_t to = subBlock.find('\\', from);
        if (to == std::string::npos)
            to = subBlock.size();
        const std::string name = subBlock.substr(from, to - from);
        from = to;
        // Siblings follow one another, each on a 4-byte boundary, up to the parent's end.
        bool found = false;
        Node child;
        // A damaged sibling ahead of the wanted one ends the lookup, since its length is needed to
        // find the next. Aligning may pass node.end, which ends the loop.
        for (size_t at = node.children; at < node.end; at = Align4(child.end)) {
            if (!ReadNode(block, node.end, at, child))
                return std::nullopt;
            if (SameKey(child.key, name)) {
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
        node = child;
    }
    CVersionValue value;
    value.data = block + node.value;
    value.size = node.valueSize;
    value.text = node.text;
    return value;
}

std::string VersionText(const CVersionValue& value)
{
    std::string text;
    // An odd byte at the end is ignored.
    for (size_t i = 0; i + 2 <= value.size; i += 2) {
        uint32_t c = Read16(value.data + i);
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDBFF && i + 4 <= value.size) {
            const uint32_t low = Read16(value.data + i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step over
                // the low half adds to the loop's own.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone half of a pair
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six
            // into the next.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

uint16_t LangIdFromLocale(const std::string& locale)
{
    // "de_AT.UTF-8@euro": language, country, the rest ignored.
    const size_t cut = locale.find_first_of(".@");
    // When nothing is found, cut and bar are npos, which substr takes as "up to the end".
    const std::string name = locale.substr(0, cut);
    const size_t bar = name.find('_');
    const std::string language = name.substr(0, bar);
    const std::string country = bar == std::string::npos ? "" : name.substr(bar + 1);
    if (language.empty() || language == "C" || language == "POSIX")
        return 0x0409;
    static const struct {
        const char* language;
        uint16_t primary;
    } primaries[] = {
        {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
        {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"hu", 0x0E},
        {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14},
        {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19},
        {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"tr", 0x1F}, {"sl", 0x24},
    };
    static const struct {
        const char* name;
        uint16_t id;
    } regions[] = {
        {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
        {"en_IE", 0x1809}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
        {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"it_CH", 0x0810},
        {"es_MX", 0x080A}, {"es_ES", 0x0C0A}, {"nl_BE", 0x0813}, {"pt_PT", 0x0816},
        {"sv_FI", 0x081D}, {"zh_TW", 0x0404}, {"zh_CN", 0x0804},
    };
    // Regions come first because the second table drops the country. "de_AT" gives 0x0C07 here,
    // while "de_DE" falls through to sub-language 1 and gives (1 << 10) | 0x07 = 0x0407. The
    // comparison is case-sensitive.
    for (const auto& region : regions)
        if (name == region.name)
            return region.id;
    for (const auto& primary : primaries)
        if (language == primary.language)
            return static_cast<uint16_t>((1 << 10) | primary.primary);
    return 0x0409;
}

// The first variable that is set and not empty decides. If its language is unknown, the result is
// 0x0409 and the later variables are not tried.
uint16_t GetUserDefaultLangID()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LangIdFromLocale(value);
    }
    return LangIdFromLocale("C");
}
