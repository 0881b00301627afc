// Tests of the byte array header: the whole header for every byte value, and large inputs
// against lines formatted independently.
#include "binaryheader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "converterprocess.h"
#include "headerfile.h"

namespace
{

using testsupport::ReadWholeFile;
using testsupport::TempFolder;

// Runs the converter with its output captured in a string. The path serves only for what the
// header says about itself, so the tests can pass names in folders that don't exist.
std::string Convert(const std::string& bytes, const std::string& headerPath,
                    const std::string& variable)
{
    // Declared before the file that writes into it, so it outlives that file.
    std::string text;
    CHeaderFile file;
    file.CaptureTo(&text);
    WriteBinaryForm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file, headerPath,
                    variable);
    // Closing comes before the text is returned, so that output still held back by the file is in
    // it.
    EXPECT_TRUE(file.Close());
    return text;
}

TEST(BinaryHeader, EveryByteValue)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    // The stored header is the reference for the complete text, including the parts made from a
    // path with a folder and a hyphen in it.
    const auto expected = ReadWholeFile(std::string(OSTRAKINE_TEST_DATA) + "/expected/all_bytes.h");
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(Convert(bytes, "inc/all-bytes.h", "dspData") == *expected);
}

TEST(BinaryHeader, Lines)
{
    // Five bytes chosen for their comments: two letters, a control character, a quote that stays
    // unescaped, and 0xFF, which must read as 255 and not as a negative number.
    const std::string text = Convert("AB\n'\xFF", "x.h", "dspData");
    EXPECT_NE(text.find("const unsigned long dspDataSize = 0x00000005;\r\n\r\n"
                        "const unsigned char dspData[] = \r\n{\r\n"
                        "\t0x41,\t/*  65 'A' */\r\n"
                        "\t0x42,\t/*  66 'B' */\r\n"
                        "\t0x0A,\t/*  10 ' ' */\r\n"
                        "\t0x27,\t/*  39 ''' */\r\n"
                        "\t0xFF,\t/* 255 ' ' */\r\n"
                        "};\r\n\r\n#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n#endif\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("#endif\r\n\r\n#endif\r\n"));
}

TEST(BinaryHeader, LargeInputMatchesPrintf)
{
    // Far more than one output buffer; every line as printf writes it.
    std::mt19937 random(7);
    // The generator has a fixed seed, so every run tests the same bytes.
    std::string bytes(300000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    TempFolder dir;
    const std::string header = dir.File("big.h");
    // This goes through the function that writes to disk, unlike the tests above that use Convert.
    ASSERT_TRUE(WriteBinaryHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  header, "big"));
    const auto text = ReadWholeFile(header);
    ASSERT_TRUE(text.has_value());

    std::string body = "const unsigned long bigSize = 0x000493E0;\r\n\r\n"
                       "const unsigned char big[] = \r\n{\r\n";
    // The unsigned type matters: a signed 0xFF would reach printf as -1 and spoil both numbers.
    for (unsigned char b : bytes) {
        char line[64];
        // Bytes outside 0x20 to 0x7E are shown as a space, so 0x07 becomes 0x07 with the comment 7
        // and ' '.
        std::snprintf(line, sizeof line, "\t0x%02X,\t/* %3d '%c' */\r\n", b, b,
                      b >= 0x20 && b <= 0x7E ? b : ' ');
        body += line;
    }
    body += "};\r\n";
    const size_t at = text->find("const unsigned long");
    // Comparing from npos would throw, so the test stops here if the size line is missing.
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(text->compare(at, body.size(), body) == 0);
    // The 43 characters are the closing part after the array: an empty line (2), the #ifdef line
    // (20), the brace (3), #endif (8), an empty line (2) and the last #endif (8). The exact size
    // rules out anything extra at the end.
    EXPECT_EQ(text->size(), at + body.size() + 43);
}

} // namespace
