// Tests of the DSP header forms: word texts, whole headers byte for byte, the boot form's rules.
#include "dspheaderwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cldfixtures.h"
#include "converterprocess.h"
#include "headerfile.h"

namespace
{

using testsupport::CldBuilder;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;

TEST(DspHeaderWriter, SwapWord)
{
    // Swapping reverses all four bytes, so applying it twice gives the word back.
    EXPECT_EQ(SwapWord(0x12345678), 0x78563412u);
    EXPECT_EQ(SwapWord(0x000002C8), 0xC8020000u);
}

TEST(DspHeaderWriter, FormatDspWord)
{
    const CDspHeaderWriter chars(DspWordMode::Chars), longs(DspWordMode::Longs);
    const uint32_t none = CDspHeaderWriter::NoAddress;
    const struct {
        // Held by reference, so both writers must be declared before the table and outlive it.
        const CDspHeaderWriter& writer;
        uint32_t word, address;
        const char* text;
    } cases[] = {
        {chars, 0x123456, none, "0x12, 0x34, 0x56,"},
        {chars, 0xFFA1B2C3, 0x100, "0xA1, 0xB2, 0xC3,"}, // bits 31 to 24 dropped
        {chars, 0, none, "0x00, 0x00, 0x00,"},
        {longs, 0x100, none, "0x000100,"},
        {longs, 0x123456, 0x100, "0x123456, \t/* 0x000100 */"},
        {longs, 0xFF000002, 0x1000000, "0xFF000002, \t/* 0x1000000 */"},
        {longs, 7, 0xFFFFFF, "0x000007,"}, // 0xFFFFFF is no address
        {longs, 7, 0xFFFFFE, "0x000007, \t/* 0xFFFFFE */"},
    };
    // The chars form drops the address as well as the top byte. The long form pads to six digits
    // but cuts nothing off, so 0xFF000002 keeps all eight.
    for (const auto& c : cases)
        EXPECT_EQ(c.writer.FormatDspWord(c.word, c.address), c.text);
}

// Writes a form into memory as it would go on disk.
std::string Convert(const std::string& bytes, DspWordMode mode, CldForm form,
                    const std::string& headerPath, const std::string& variable,
                    std::string* messages = nullptr)
{
    CCldFile cld;
    // A fatal assertion is not possible in a function that returns a value, so a failed load is
    // recorded and the conversion goes on. The reader points into bytes, which the caller keeps
    // alive for the whole call.
    EXPECT_EQ(cld.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), form),
              CldStatus::Ok);
    // Stands in for the error stream, so that a test can compare the messages of the writer. It
    // must stay open until they have been read back.
    std::FILE* err = std::tmpfile();
    CDspHeaderWriter writer(mode, err);
    std::string text;
    CHeaderFile file;
    // Set before anything is written, so that the output lands in text and not in a file on disk.
    file.CaptureTo(&text);
    bool written = true;
    if (form == CldForm::Normal)
        writer.WriteDspForm(cld, file, headerPath, variable);
    else
        written = writer.WriteBootForm(cld, file, headerPath, variable);
    // Closing comes before text is used, because output may still be waiting in the buffer of the
    // file object.
    EXPECT_TRUE(file.Close());
    if (messages) {
        // Goes back to the start, and is also what C requires between writing to a stream and
        // reading from it.
        std::rewind(err);
        char buf[4096];
        size_t n = std::fread(buf, 1, sizeof buf, err);
        messages->assign(buf, n);
    }
    std::fclose(err);
    // No header can equal this marker, so an unexpected refusal fails every comparison. Anything
    // captured before the refusal is thrown away.
    return written ? text : "<refused>";
}

// Compares byte for byte, line ends included, and on a difference reports only the line concerned.
// It returns void because ASSERT_TRUE needs that.
void ExpectSameAsFile(const std::string& got, const std::string& expectedName)
{
    const std::string path = std::string(OSTRAKINE_TEST_DATA) + "/expected/" + expectedName;
    auto expected = ReadWholeFile(path);
    ASSERT_TRUE(expected.has_value()) << path;
    if (got != *expected) {
        // Show the first line that differs.
        size_t at = 0;
        // Stops at the first differing byte, or at the end of the shorter text when one is the
        // beginning of the other.
        while (at < got.size() && at < expected->size() && got[at] == (*expected)[at])
            ++at;
        // Searching from the byte before the difference means that a difference in a line end
        // shows the line it closes. With a difference at 10 and the last newline at 6, the line
        // starts at 7. All bytes before the difference are equal, so this start serves for both
        // texts.
        size_t lineStart = got.rfind('\n', at == 0 ? 0 : at - 1);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        ADD_FAILURE() << expectedName << " differs at byte " << at << ", line:\n"
                      << got.substr(lineStart, 100) << "\nexpected:\n"
                      << expected->substr(lineStart, 100);
    }
}

// Runs the same programs through both word modes. The boot word 0xFF000002 becomes 0x00, 0x00,
// 0x02 in boot.h but stays whole in boot_long.h. In the mixed program the L section of five words
// gives two X and two Y words, and its unpaired fifth word is dropped.
TEST(DspHeaderWriter, WholeHeaders)
{
    const struct {
        std::string bytes;
        DspWordMode mode;
        CldForm form;
        // Printed as given in the title and also turned into the include guard: letters become
        // capitals and other characters underscores. So ..\inc\boot-code.h gives
        // _____INC_BOOT_CODE_H__, where the first two underscores and the last two are added.
        const char* headerPath;
        const char* expected;
    } cases[] = {
        {testsupport::MixedProgram().Build(), DspWordMode::Chars, CldForm::Normal, "dsp_code.h",
         "mixed.h"},
        {testsupport::MixedProgram().Build(), DspWordMode::Longs, CldForm::Normal, "dsp_code.h",
         "mixed_long.h"},
        {testsupport::BootProgram().Build(), DspWordMode::Chars, CldForm::Boot,
         "..\\inc\\boot-code.h", "boot.h"},
        {testsupport::BootProgram().Build(), DspWordMode::Longs, CldForm::Boot,
         "..\\inc\\boot-code.h", "boot_long.h"},
        {testsupport::EmptyProgram().Build(), DspWordMode::Chars, CldForm::Normal, "empty.h",
         "empty.h"},
        {testsupport::EmptyProgram().Build(), DspWordMode::Longs, CldForm::Boot, "empty.h",
         "empty_boot_long.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ExpectSameAsFile(Convert(c.bytes, c.mode, c.form, c.headerPath, "dspCode"), c.expected);
    }
}

// The lines of one memory block as printf writes them, from the formats of the header.
std::string ReferenceBlock(bool longMode, char letter, uint32_t type, uint32_t address,
                           const std::vector<uint32_t>& words)
{
    // Repeats the word formats independently of the writer. The address is shown only in long
    // mode, only for data words and not when it equals 0xFFFFFF, so the three record lines pass
    // false.
    auto wordText = [&](uint32_t word, bool withAddress, uint32_t at) {
        char text[64];
        if (!longMode)
            std::snprintf(text, sizeof text, "0x%02X, 0x%02X, 0x%02X,", (word >> 16) & 0xFF,
                          (word >> 8) & 0xFF, word & 0xFF);
        else if (withAddress && at != 0xFFFFFF)
            std::snprintf(text, sizeof text, "0x%06X, \t/* 0x%06X */", word, at);
        else
            std::snprintf(text, sizeof text, "0x%06X,", word);
        return std::string(text);
    };
    char line[128];
    std::string out;
    // The type is a full word in long mode but a single byte in chars mode, where spaces pad it so
    // that the comments line up.
    if (longMode)
        std::snprintf(line, sizeof line, "\t%s\t/* TYPE = %c Memory */\r\n",
                      wordText(type, false, 0).c_str(), letter);
    else
        std::snprintf(line, sizeof line, "\t0x%02X,           \t/* TYPE = %c Memory */\r\n", type,
                      letter);
    out += line;
    std::snprintf(line, sizeof line, "\t%s\t/* ADDR = 0x%06X */\r\n",
                  wordText(address, false, 0).c_str(), address);
    out += line;
    // Counts the words of this one block after expansion, so for L memory it is the number of
    // pairs, not the stored size.
    const uint32_t size = static_cast<uint32_t>(words.size());
    std::snprintf(line, sizeof line, "\t%s\t/* SIZE = 0x%06X */\r\n",
                  wordText(size, false, 0).c_str(), size);
    out += line;
    for (uint32_t i = 0; i < size; ++i) {
        out += '\t';
        out += wordText(words[i], true, address + i);
        out += "\r\n";
    }
    return out;
}

TEST(DspHeaderWriter, LargeSectionsMatchPrintf)
{
    // Blocks far larger than the output buffer, written through the file; the P block's
    // addresses run through 0xFFFFFF, which prints no address.
    std::vector<uint32_t> p(70000), l(2 * 40001 + 1);
    // The multiplier spreads the values over all 32 bits, so many words have a nonzero top byte:
    // chars mode must drop it and long mode must print eight digits.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint32_t>(i * 2654435761u);
    // A different formula from the one for the P block, so words that end up in the wrong block do
    // not match.
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = static_cast<uint32_t>(i * 40503u + 7);
    CldBuilder b;
    // Word 4095 lies at 0xFFFFFF and prints no address; word 4096 lies at 0x1000000 and prints
    // seven digits.
    b.Section({.address = 0xFFF000, .memoryCode = 0, .words = p});
    // Code 8 is L memory. The 80003 words make 40001 pairs and one word left over.
    b.Section({.address = 0x20, .memoryCode = 8, .words = l});
    // Code 18 is X memory. One stored word has to grow into 50000 lines.
    b.Section({.address = 0x30,
               .memoryCode = 18,
               .words = {0x5A5A5A},
               .blockLength = 50000,
               .flags = 0x400});
    const std::string bytes = b.Build();
    std::vector<uint32_t> x, y;
    // In each pair the first word belongs to Y and the second to X. The condition needs a whole
    // pair, so the odd last word goes to neither.
    for (size_t i = 0; i + 1 < l.size(); i += 2) {
        y.push_back(l[i]);
        x.push_back(l[i + 1]);
    }
    for (bool longMode : {false, true}) {
        SCOPED_TRACE(longMode ? "long" : "chars");
        TempFolder dir;
        const std::string header = dir.File("big.h");
        CDspHeaderWriter writer(longMode ? DspWordMode::Longs : DspWordMode::Chars);
        ASSERT_TRUE(writer.WriteDspHeader(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), header, "big"));
        const auto text = ReadWholeFile(header);
        ASSERT_TRUE(text.has_value());
        // X comes before Y for L memory, the reverse of their order within a pair, so the writer
        // has to go over the section twice or hold one half back.
        const std::string expected =
            "{\r\n" + ReferenceBlock(longMode, 'P', 0, 0xFFF000, p) +
            ReferenceBlock(longMode, 'X', 1, 0x20, x) + ReferenceBlock(longMode, 'Y', 2, 0x20, y) +
            ReferenceBlock(longMode, 'X', 1, 0x30, std::vector<uint32_t>(50000, 0x5A5A5A));
        // Adding 7 skips the declaration's end and lands on the opening brace. If the text is not
        // found, npos + 7 wraps round to 6, which the check on the next line catches.
        const size_t at = text->find("[] = \r\n{\r\n") + 7;
        ASSERT_GT(at, 7u);
        // Cut to the expected length, so the End record and whatever follows it are left out of
        // this comparison.
        const std::string got = text->substr(at, expected.size());
        if (got != expected) {
            size_t d = 0;
            // Bounding by got is enough, since got is never longer than expected.
            while (d < got.size() && got[d] == expected[d])
                ++d;
            // Shows up to 60 characters before the difference, enough to recognise the line in
            // blocks of many thousands.
            const size_t from = d < 60 ? 0 : d - 60;
            ADD_FAILURE() << "differs at " << d << ":\n"
                          << got.substr(from, 120) << "\nexpected:\n"
                          << expected.substr(from, 120);
        }
        // Only the long form declares a size constant, and it counts array elements, record words
        // included: 70003 + 80008 + 50003 + 3 is 200017, or 0x30D51.
        if (longMode) {
            // 3 + 70000, 3 + 40001 twice, 3 + 50000, and 3 for the End record.
            EXPECT_NE(text->find("const unsigned long bigSize = 0x00030D51;"), std::string::npos);
        }
    }
}

// The size line must give the repeat count, not the single stored word. Addresses run on through
// the copies, so the last of the 16 words from 0x10 lies at 0x1F.
TEST(DspHeaderWriter, RepeatedSectionInLongMode)
{
    CldBuilder b;
    b.Section(
        {.address = 0x10, .memoryCode = 0, .words = {0xABCDEF}, .blockLength = 16, .flags = 0x400});
    const std::string text = Convert(b.Build(), DspWordMode::Longs, CldForm::Normal, "r.h", "rep");
    EXPECT_NE(text.find("\t0x000010,\t/* SIZE = 0x000010 */\r\n"), std::string::npos);
    size_t count = 0;
    // Matches only the part before the address digits, so every copy is counted whatever its
    // address.
    for (size_t at = text.find("0xABCDEF, \t/* 0x"); at != std::string::npos;
         at = text.find("0xABCDEF, \t/* 0x", at + 1))
        ++count;
    EXPECT_EQ(count, 16u);
    EXPECT_NE(text.find("\t0xABCDEF, \t/* 0x00001F */\r\n"), std::string::npos);
    // 3 + 16 for the block and 3 for the End record.
    EXPECT_NE(text.find("const unsigned long repSize = 0x00000016;\r\n\r\n"), std::string::npos);
}

// The boot form has one size and one address in front of all words, so the total must be known
// before the first word is written. Here the first section ends at 0x40, where the second begins,
// and the sizes add up to 0x50.
TEST(DspHeaderWriter, BootFormCountsContiguousSections)
{
    CldBuilder b;
    b.Section({.address = 0x00, .memoryCode = 0, .words = std::vector<uint32_t>(0x40, 0x111111)});
    b.Section({.address = 0x40, .memoryCode = 0, .words = std::vector<uint32_t>(0x10, 0x222222)});
    const std::string text = Convert(b.Build(), DspWordMode::Chars, CldForm::Boot, "b.h", "b");
    const std::string head = "{\r\n\t0x00, 0x00, 0x50,\t/* SIZE = 0x000050 */\r\n"
                             "\t0x00, 0x00, 0x00,\t/* ADDR = 0x000000 */\r\n";
    EXPECT_NE(text.find(head), std::string::npos);
    // Counts the lines of both sections together, to show that the words really written agree with
    // the size announced.
    size_t words = 0;
    for (const char* w : {"\t0x11, 0x11, 0x11,\r\n", "\t0x22, 0x22, 0x22,\r\n"})
        for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1))
            ++words;
    EXPECT_EQ(words, 0x50u);
}

TEST(DspHeaderWriter, BootFormRules)
{
    const char* pOnly = "ERROR: Only allowed P memory blocks converting boot files!!!\n";
    const char* contiguous =
        "ERROR: Only allowed contiguous P memory blocks converting boot files!!!\n";
    // Makes a P section of the given length; the value of its words plays no part in these rules.
    auto p = [](uint32_t address, uint32_t words) {
        return testsupport::FixtureSection{
            .address = address, .memoryCode = 0, .words = std::vector<uint32_t>(words, 1)};
    };
    const struct {
        const char* name;
        // Each section with data must begin where the last one ended. In "gap" the second ends at
        // 0x50 but the third begins at 0x100. A section without data moves nothing, and a repeated
        // one counts its full length: 8 words from 0 let the next begin at 8.
        std::vector<testsupport::FixtureSection> sections;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"gap", {p(0, 0x40), p(0x40, 0x10), p(0x100, 1)}, contiguous},
        {"backwards", {p(0x10, 1), p(0x0F, 1)}, contiguous},
        {"X with data", {p(0, 1), {.address = 1, .memoryCode = 1, .words = {5}}}, pOnly},
        {"L with data", {{.address = 0, .memoryCode = 7, .words = {5, 6}}}, pOnly},
        {"K with data", {{.address = 0, .memoryCode = 4, .words = {5}}}, pOnly},
        {"X without data",
         {p(0, 1), {.address = 9, .memoryCode = 1, .words = {}}, p(1, 1)},
         nullptr},
        {"repeated length counts",
         {{.address = 0, .memoryCode = 13, .words = {3}, .blockLength = 8, .flags = 0x400},
          p(8, 1)},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CldBuilder b;
        b.sections = c.sections;
        const std::string bytes = b.Build();

        // Through the writer that creates the file: a refusal leaves the old header alone.
        TempFolder dir;
        const std::string header = dir.File("boot.h");
        ASSERT_TRUE(testsupport::WriteWholeFile(header, "old header"));
        std::FILE* err = std::tmpfile();
        CDspHeaderWriter writer(DspWordMode::Chars, err);
        const bool written = writer.WriteBootHeader(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size(), header, "b");
        std::rewind(err);
        char buf[512];
        // The count returned by fread sets the length, since buf has no closing zero.
        const std::string messages(buf, std::fread(buf, 1, sizeof buf, err));
        std::fclose(err);
        if (c.message) {
            EXPECT_FALSE(written);
            // Compares all that was written, so a second message or a further line would fail too.
            EXPECT_EQ(messages, c.message);
            // The fallback is empty, so a header that was deleted fails as well as one that was
            // overwritten.
            EXPECT_EQ(ReadWholeFile(header).value_or(""), "old header");
        } else {
            EXPECT_TRUE(written);
            EXPECT_EQ(messages, "");
            // Here the fallback is the old text, so a missing file counts as a failure and not as
            // a changed header.
            EXPECT_NE(ReadWholeFile(header).value_or("old header"), "old header");
        }
    }
}

TEST(DspHeaderWriter, InvalidFileLeavesHeaderAlone)
{
    for (bool boot : {false, true}) {
        SCOPED_TRACE(boot ? "boot" : "normal");
        CldBuilder b = testsupport::MixedProgram();
        // Makes the load fail with BadFlags in either form, so the writer has to give up before it
        // opens the header for writing.
        b.fileFlags = 0;
        const std::string bytes = b.Build();
        TempFolder dir;
        const std::string header = dir.File("h.h");
        ASSERT_TRUE(testsupport::WriteWholeFile(header, "old header"));
        CDspHeaderWriter writer(DspWordMode::Chars);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_FALSE(boot ? writer.WriteBootHeader(data, bytes.size(), header, "v")
                          : writer.WriteDspHeader(data, bytes.size(), header, "v"));
        EXPECT_EQ(ReadWholeFile(header).value_or(""), "old header");
        // With no header there beforehand, a refusal must not leave an empty or partial file
        // behind.
        EXPECT_FALSE(writer.WriteDspHeader(data, bytes.size(), dir.File("new.h"), "v"));
        EXPECT_FALSE(testsupport::Exists(dir.File("new.h")));
    }
}

} // namespace
