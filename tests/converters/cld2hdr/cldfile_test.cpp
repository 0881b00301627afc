// Tests of the CLD reader: memory codes, the validity checks, and refusal of every file that
// would be read past its end.
#include "cldfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "cldfixtures.h"

namespace
{

using testsupport::CldBuilder;

// The parsed state goes into a local reader that dies on return when out is null, so only the
// status survives. A caller that passes out must keep bytes alive for as long as it uses the
// reader, since the reader points into them.
CldStatus LoadBytes(const std::string& bytes, CldForm form, CCldFile* out = nullptr)
{
    CCldFile local;
    CCldFile& cld = out ? *out : local;
    return cld.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), form);
}

TEST(CldFile, MemoryCodeFamilies)
{
    const char* expected = "PXYLKLLLLLLPPPPPXXXXXYYYYYPP"; // codes 0 to 27
    for (uint32_t code = 0; code < 28; ++code) {
        // Indexed by the numeric value of DspMemory, so the test also fixes the enum order: P is
        // 0, X 1, Y 2, L 3 and K 4.
        const char letters[] = "PXYLK";
        DspMemory memory = MemoryOfCode(code);
        // Has to stop the test rather than just record a failure, because None is not a valid
        // index into letters.
        ASSERT_NE(memory, DspMemory::None) << code;
        EXPECT_EQ(letters[static_cast<int>(memory)], expected[code]) << "code " << code;
    }
    // 28 is the first code past the last family, and 0xFFFFFFFF shows that a large code is not
    // taken as a negative one.
    for (uint32_t code : {28u, 29u, 100u, 0xFFFFFFFFu})
        EXPECT_EQ(MemoryOfCode(code), DspMemory::None) << code;
}

TEST(CldFile, ReadsSectionsAndSymbols)
{
    const std::string bytes = testsupport::MixedProgram().Build(); // the reader keeps no copy
    CCldFile cld;
    ASSERT_EQ(LoadBytes(bytes, CldForm::Normal, &cld), CldStatus::Ok);
    EXPECT_EQ(cld.EntryAddress(), 0x40u);
    // Sections that the header form passes over, such as K memory or unknown code 28, still count
    // here: the reader lists them all in file order.
    ASSERT_EQ(cld.Sections().size(), 11u);
    const CldSectionHeader& l = cld.Sections()[6];
    EXPECT_EQ(l.address, 0x300u);
    EXPECT_EQ(l.memoryCode, 10u);
    EXPECT_EQ(l.blockLength, 3u);
    // The size counts the words stored in the file, not those produced. This L section stores one
    // pair and repeats it three times, which gives three X words and three Y words.
    EXPECT_EQ(l.size, 2u);
    EXPECT_TRUE(l.IsRepeated());
    EXPECT_TRUE(l.IsConsidered());
    // Word takes a byte offset into the file, so adding 4 reaches the second stored word, the X
    // half of the pair.
    EXPECT_EQ(cld.Word(l.dataOffset + 4), 0x0Bu);
    EXPECT_FALSE(cld.Sections()[9].IsConsidered());  // no data
    EXPECT_FALSE(cld.Sections()[10].IsConsidered()); // data offset 0

    ASSERT_EQ(cld.Symbols().size(), 12u);
    EXPECT_EQ(cld.Symbols()[0].name, "main");
    // The reader keeps a symbol whose selection is 0. Leaving it out happens later: "skipped" is
    // in this list but has no line in the expected mixed_long.h.
    EXPECT_EQ(cld.Symbols()[1].selection, 0u);
    EXPECT_EQ(cld.Symbols()[6].name, "longtable");           // from the string table
    EXPECT_EQ(cld.Symbols()[7].name, "loop");                // short, but in the string table
    EXPECT_EQ(cld.Symbols()[9].name, std::string(120, 'z')); // no length limit
    EXPECT_EQ(cld.Symbols()[11].name, "");                   // string-table offset 2 is below 4
}

// A name of exactly eight characters fills the inline field, so a reader that looked for a zero
// would run on into the bytes behind it.
TEST(CldFile, InlineNamesOfEightCharacters)
{
    CldBuilder b;
    b.Symbol({.name = "abcdefgh", .value = 1});
    std::string bytes = b.Build();
    CCldFile cld;
    ASSERT_EQ(LoadBytes(bytes, CldForm::Normal, &cld), CldStatus::Ok);
    EXPECT_EQ(cld.Symbols()[0].name, "abcdefgh"); // eight characters need no zero
}

TEST(CldFile, StringTableNames)
{
    // Offsets below 4 and from the table's length on give empty names; a name without its zero
    // ends with the table.
    CldBuilder b;
    b.Symbol({.name = "first", .inStringTable = true}); // at 4
    // A bad name offset costs only the name. The file still loads and the symbol keeps its place
    // in the list.
    b.Symbol({.name = "", .tableOffset = 999});
    b.Symbol({.name = "", .tableOffset = 3});
    b.Symbol({.name = "abc", .inStringTable = true}); // at 12, its zero at 15
    b.Symbol({.name = "", .tableOffset = 15});
    // The table now covers offsets 0 to 14. "abc" at 12 to 14 ends with its last byte, and offset
    // 15 is the first one outside. The length is still within the file, so the load succeeds.
    b.stringsLength = 15;
    const std::string bytes = b.Build();
    CCldFile cld;
    ASSERT_EQ(LoadBytes(bytes, CldForm::Normal, &cld), CldStatus::Ok);
    ASSERT_EQ(cld.Symbols().size(), 5u);
    EXPECT_EQ(cld.Symbols()[0].name, "first");
    EXPECT_EQ(cld.Symbols()[1].name, "");
    EXPECT_EQ(cld.Symbols()[2].name, "");
    EXPECT_EQ(cld.Symbols()[3].name, "abc");
    EXPECT_EQ(cld.Symbols()[4].name, "");
}

// Each case changes a small valid file and names the status expected for one form. The Ok cases
// matter as much as the refusals: they fix which structures a form does not read and so must not
// check.
TEST(CldFile, Refusals)
{
    const struct {
        const char* name;
        std::function<void(CldBuilder&)> change;
        CldForm form;
        CldStatus status;
    } cases[] = {
        {"magic", [](CldBuilder& b) { b.magic = 0x2C9; }, CldForm::Normal, CldStatus::BadMagic},
        {"magic boot", [](CldBuilder& b) { b.magic = 0xC8020000; }, CldForm::Boot,
         CldStatus::BadMagic},
        {"flags 0", [](CldBuilder& b) { b.fileFlags = 0; }, CldForm::Normal, CldStatus::BadFlags},
        {"flags 4", [](CldBuilder& b) { b.fileFlags = 4; }, CldForm::Boot, CldStatus::BadFlags},
        {"flags 2", [](CldBuilder& b) { b.fileFlags = 2; }, CldForm::Normal, CldStatus::Ok},
        {"no optional header", [](CldBuilder& b) { b.optionalSize = 0; }, CldForm::Normal,
         CldStatus::NoOptionalHeader},
        {"entry beyond the file",
         [](CldBuilder& b) {
             // Starts again from an empty builder, because the section and symbol of the common
             // file would leave bytes behind the short optional header, and the entry has to lie
             // past the end.
             b = CldBuilder();
             b.optionalSize = 4;
         },
         CldForm::Normal, CldStatus::Truncated},
        {"entry not read by the boot form",
         [](CldBuilder& b) {
             // The same file as in the case before. The boot header takes its address from the
             // sections, so a missing entry does not matter to it.
             b = CldBuilder();
             b.optionalSize = 4;
         },
         CldForm::Boot, CldStatus::Ok},
        {"section count", [](CldBuilder& b) { b.sectionCount = 2; }, CldForm::Normal,
         CldStatus::Truncated},
        {"section count huge", [](CldBuilder& b) { b.sectionCount = 0xFFFFFFFF; }, CldForm::Boot,
         CldStatus::Truncated},
        {"data offset", [](CldBuilder& b) { b.sections[0].dataOffset = 0xFFFFFFFC; },
         CldForm::Normal, CldStatus::Truncated},
        {"data size", [](CldBuilder& b) { b.sections[0].size = 0x40000000; }, CldForm::Boot,
         CldStatus::Truncated},
        {"K data is not read",
         [](CldBuilder& b) {
             b.sections[0].memoryCode = 4;
             // 0x40000000 words of 4 bytes make 0x100000000 bytes, which is 0 in 32 bits. The case
             // "data size" needs that product refused; here K data is not written, so its size is
             // not checked at all.
             b.sections[0].size = 0x40000000;
         },
         CldForm::Normal, CldStatus::Ok},
        {"X data is not read by the boot form",
         [](CldBuilder& b) {
             // The boot form turns down X sections with data by their memory, before any word is
             // needed, so the load may accept the bad size.
             b.sections[0].memoryCode = 1;
             b.sections[0].size = 0x40000000;
         },
         CldForm::Boot, CldStatus::Ok},
        {"repeated L needs two words",
         [](CldBuilder& b) {
             // Without symbols the single data word is the last thing in the file, so a second
             // word would have to come from past the end.
             b.symbols.clear();
             b.sections[0].memoryCode = 3;
             b.sections[0].flags = 0x400;
             b.sections[0].blockLength = 5;
         },
         CldForm::Normal, CldStatus::Truncated},
        {"symbol count", [](CldBuilder& b) { b.symbolCount = 3; }, CldForm::Normal,
         CldStatus::Truncated},
        {"symbols not read by the boot form", [](CldBuilder& b) { b.symbolCount = 3; },
         CldForm::Boot, CldStatus::Ok},
        {"symbol offset", [](CldBuilder& b) { b.symbolOffset = 0xFFFFFFF0; }, CldForm::Normal,
         CldStatus::Truncated},
        {"string table length", [](CldBuilder& b) { b.stringsLength = 100; }, CldForm::Normal,
         CldStatus::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One P word at the end of the file, one symbol named in the string table.
        CldBuilder b;
        b.Section({.address = 0, .memoryCode = 0, .words = {0x123456}});
        b.Symbol({.name = "inthetable", .value = 1});
        // Must come before Build, which turns the changed fields into bytes.
        c.change(b);
        EXPECT_EQ(LoadBytes(b.Build(), c.form), c.status);
    }
}

TEST(CldFile, HugeOptionalHeader)
{
    // The section headers would begin far beyond the file; without sections nothing is read.
    CldBuilder b;
    b.Section({.address = 0, .memoryCode = 0, .words = {1}});
    std::string bytes = b.Build();
    // Offset 20 holds the size of the optional header. Patching the finished bytes leaves
    // everything else where it was. Adding 16 or more to 0xFFFFFFF0 wraps in 32 bits, so a wrapped
    // sum could seem to lie inside the file.
    CldBuilder::Put(bytes, 20, 0xFFFFFFF0);
    EXPECT_EQ(LoadBytes(bytes, CldForm::Boot), CldStatus::Truncated);
    // Offset 4 holds the section count. With none to read, the far position of the headers is
    // never used.
    CldBuilder::Put(bytes, 4, 0);
    EXPECT_EQ(LoadBytes(bytes, CldForm::Boot), CldStatus::Ok);
}

TEST(CldFile, EveryTruncationIsRefused)
{
    // Every structure of these files is read by its form, so any shorter file lacks something.
    CldBuilder boot = testsupport::BootProgram();
    // The boot form does not read symbols, so a cut that only shortened them would still load and
    // break the rule tested here.
    boot.symbols.clear();
    const struct {
        std::string bytes;
        CldForm form;
    } files[] = {{testsupport::MixedProgram().Build(), CldForm::Normal},
                 {boot.Build(), CldForm::Boot}};
    for (const auto& f : files) {
        // The whole file must load first; otherwise the refusals below would say nothing about
        // truncation.
        ASSERT_EQ(LoadBytes(f.bytes, f.form), CldStatus::Ok);
        for (size_t size = 0; size < f.bytes.size(); ++size) {
            // A copy of exactly that size, so that the sanitizer sees any read past it.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
            std::memcpy(copy.get(), f.bytes.data(), size);
            CCldFile cld;
            // Only success is ruled out, since which status comes back depends on the structure
            // the cut falls in.
            EXPECT_NE(cld.Load(copy.get(), size, f.form), CldStatus::Ok) << "size " << size;
        }
    }
}

} // namespace
