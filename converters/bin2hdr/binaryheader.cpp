// Writes any file's bytes as a C/C++ header.
#include "binaryheader.h"

#include <array>
#include <cstring>

#include "headerfile.h"
#include "headerframe.h"

namespace
{

// "\t0x%02X,\t/* %3d '%c' */" and CR LF: every byte's line has the same length.
constexpr size_t ByteLineLength = 22;

// Turns a byte array into C source by copying ready-made lines instead of formatting each byte.
// The 256 possible lines are built once, on the first call of WriteBinaryForm, which then copies
// one per input byte into space reserved from the CHeaderFile, batch by batch. WriteBinaryHeader
// adds creating and closing the file, and once the file exists its result is that of Close.
struct ByteLines {
    std::array<std::array<char, ByteLineLength>, 256> line;

    ByteLines()
    {
        constexpr char hex[] = "0123456789ABCDEF";
        for (unsigned b = 0; b < 256; ++b) {
            char* p = line[b].data();
            std::memcpy(p, "\t0x00,\t/*   0 ' ' */\r\n", ByteLineLength);
            // Byte 0x41 becomes the hex digits 4 and 1, the decimal 65 with a blank for its
            // hundreds, and the character A.
            p[3] = hex[b >> 4];
            p[4] = hex[b & 15];
            p[10] = b >= 100 ? static_cast<char>('0' + b / 100) : ' ';
            p[11] = b >= 10 ? static_cast<char>('0' + b / 10 % 10) : ' ';
            p[12] = static_cast<char>('0' + b % 10);
            // Only printable characters are shown; others as a blank.
            p[15] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : ' ';
        }
    }
};

} // namespace

void WriteBinaryForm(const uint8_t* input, size_t size, CHeaderFile& file,
                     const std::string& headerPath, const std::string& variableName)
{
    static const ByteLines lines;

    WriteFrameOpening(file, BinaryHeaderTitle, headerPath);
    file.Format("const unsigned long %sSize = 0x%08X;\n\n", variableName.c_str(),
                static_cast<unsigned>(size));
    file.Format("const unsigned char %s[] = \n{\n", variableName.c_str());

    // Rounded down to whole lines, so a batch stays within MaxReserve and no line is split between
    // two reservations.
    constexpr size_t perRound = CHeaderFile::MaxReserve / ByteLineLength;
    size_t done = 0;
    while (done < size) {
        const size_t n = size - done < perRound ? size - done : perRound;
        char* p = file.Reserve(n * ByteLineLength);
        for (size_t i = 0; i < n; ++i)
            std::memcpy(p + i * ByteLineLength, lines.line[input[done + i]].data(), ByteLineLength);
        file.Commit(n * ByteLineLength);
        done += n;
    }

    file.Text("};\n\n");
    WriteFrameMiddle(file);
    WriteFrameEnd(file);
}

bool WriteBinaryHeader(const uint8_t* input, size_t size, const std::string& headerPath,
                       const std::string& variableName)
{
    CHeaderFile file;
    if (!file.Create(headerPath))
        return false;
    WriteBinaryForm(input, size, file, headerPath, variableName);
    return file.Close();
}
