// The Windows-1252 table of the editor.
#include "codepage1252.h"

#include <array>

namespace cp1252
{
namespace
{

// 0x80..0x9F; the undefined 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their C1 code points.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Answers for all 256 bytes, worked out once in the constructor from the two conversions and Qt's
// character properties, so the lookups below only index an array.
struct Tables {
    std::array<unsigned char, 256> upper{};
    std::array<bool, 256> word{};
    std::array<bool, 256> blank{};
    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const QChar ch(ToUnicode(static_cast<unsigned char>(b)));
            const int up = FromUnicode(ch.toUpper().unicode());
            // A capital without a byte leaves the byte as it is: 0xB5 would become U+039C,
            // FromUnicode gives -1, and 0xB5 stays. 0xFF becomes U+0178, which is found at index
            // 31 and gives 0x9F.
            upper[b] = static_cast<unsigned char>(up >= 0 ? up : b);
            word[b] = b == '_' || ch.isLetterOrNumber();
            blank[b] = b == ' ' || b == '\t' || b == '\v' || b == '\f' || b == '\r' || b == '\n' ||
                       b == 0xA0;
        }
    }
};

const Tables& TheTables()
{
    // Built on the first call and kept until the program ends, so the pointer from UpperTable
    // stays valid.
    static const Tables tables;
    return tables;
}

} // namespace

char16_t ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte);
}

int FromUnicode(char16_t ch)
{
    // Outside 0x80..0x9F bytes and characters share their numbers. A character inside that range
    // must be searched for: U+0081 gives 0x81, but U+0080 gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch < 0x100))
        return ch;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch)
            return 0x80 + i;
    return -1;
}

QString ToQString(std::string_view bytes)
{
    // One character per byte, so an offset into the bytes is the same offset into the text.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

std::string FromQString(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text) {
        const int b = FromUnicode(ch.unicode());
        bytes.push_back(b >= 0 ? static_cast<char>(b) : '?');
    }
    return bytes;
}

unsigned char ToUpper(unsigned char byte)
{
    return TheTables().upper[byte];
}

const unsigned char* UpperTable()
{
    return TheTables().upper.data();
}

bool IsWordChar(unsigned char byte)
{
    return TheTables().word[byte];
}

bool IsBlank(unsigned char byte)
{
    return TheTables().blank[byte];
}

bool DrawsAsBox(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0xAD || byte == 0x81 || byte == 0x8D ||
           byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

} // namespace cp1252
