// Writing version blocks: nodes of a length, a value length, a type, a UTF-16 key, a value and
// children, each on a 4-byte boundary.
#include "versionblockwriter.h"

#include <cstdio>
#include <functional>

namespace
{

// Builds a version resource as one growing byte vector, low byte first. BuildVersionBlock nests
// calls of Node, whose callbacks append the children to the same vector before the parent's length
// is filled in. Text passes through Utf16 on its way in, and MakeFixedFileInfo prepares the fixed
// part that the root node carries as its value.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Aligns by the offset in the whole vector, so the block has to start at offset 0. A size of 30
// grows to 32; 32 stays.
void Pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Decodes UTF-8, where the lead byte tells how many continuation bytes follow, each adding six
// bits.
std::u16string Utf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t extra = 0;
        if (c >= 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            extra = 1;
        }
        ++i;
        // The bound on i ends a sequence cut off by the end of the text without reading past it.
        for (size_t k = 0; k < extra && i < text.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D
        // and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// One node; value holds its bytes, valueLength the count written into the header.
void Node(std::vector<uint8_t>& out, const std::string& key, bool text,
          const std::vector<uint8_t>& value, uint16_t valueLength,
          const std::function<void()>& children = {})
{
    // Padded before start is taken, so the gap between siblings counts in the parent's length but
    // not in either sibling's.
    Pad(out);
    const size_t start = out.size();
    // Holds the place of the length, known only once the children are written.
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, text ? 1 : 0);
    for (char16_t c : Utf16(key))
        Put16(out, c);
    Put16(out, 0);
    Pad(out);
    out.insert(out.end(), value.begin(), value.end());
    if (children)
        children();
    const size_t length = out.size() - start;
    // Patched by index, since the vector may have moved its storage while growing. A "Translation"
    // node with one entry has 6 header bytes, 24 of key and terminator, 2 of padding and 4 of
    // value: 36.
    out[start] = static_cast<uint8_t>(length);
    out[start + 1] = static_cast<uint8_t>(length >> 8);
}

} // namespace

std::vector<uint8_t> BuildVersionBlock(const VS_FIXEDFILEINFO* fixed,
                                       const std::vector<CVersionStringTable>& tables,
                                       const std::vector<uint32_t>& translations)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> fixedBytes;
    // Without fixed information the root node has an empty value and a value length of 0.
    if (fixed) {
        // Walks the structure as consecutive 32-bit words from its first member, so that Put32
        // fixes the byte order whatever the machine's.
        const uint32_t* words = &fixed->dwSignature;
        for (size_t i = 0; i < sizeof(VS_FIXEDFILEINFO) / 4; ++i)
            Put32(fixedBytes, words[i]);
    }
    Node(out, "VS_VERSION_INFO", false, fixedBytes, static_cast<uint16_t>(fixedBytes.size()), [&] {
        Node(out, "StringFileInfo", true, {}, 0, [&] {
            for (const CVersionStringTable& table : tables) {
                char key[16];
                // Language 0x0409 with code page 1200 (0x04B0) gives the key "040904B0".
                std::snprintf(key, sizeof key, "%04X%04X", table.language, table.codePage);
                Node(out, key, true, {}, 0, [&] {
                    for (const auto& [name, text] : table.strings) {
                        std::vector<uint8_t> bytes;
                        const std::u16string wide = Utf16(text);
                        for (char16_t c : wide)
                            Put16(bytes, c);
                        Put16(bytes, 0);
                        // Text values count 16-bit units with the terminator, not bytes: "1.0" is
                        // written as 4 though it takes 8 bytes. The binary values count bytes.
                        Node(out, name, true, bytes, static_cast<uint16_t>(wide.size() + 1));
                    }
                });
            }
        });
        Node(out, "VarFileInfo", true, {}, 0, [&] {
            std::vector<uint8_t> list;
            for (uint32_t translation : translations)
                Put32(list, translation);
            Node(out, "Translation", false, list, static_cast<uint16_t>(list.size()));
        });
    });
    return out;
}

VS_FIXEDFILEINFO MakeFixedFileInfo(unsigned major, unsigned minor, unsigned patch, unsigned tweak)
{
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = 0x00010000;
    info.dwFileVersionMS = ((major & 0xFFFF) << 16) | (minor & 0xFFFF);
    info.dwFileVersionLS = ((patch & 0xFFFF) << 16) | (tweak & 0xFFFF);
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    info.dwFileFlagsMask = 0x3F;
    info.dwFileOS = 0;   // no operating system of the format applies
    info.dwFileType = 1; // an application
    return info;
}
