// Tests of the application image: real ColdFire executables, ELF faults, header text, flash map.
#include "appimage.h"

#include "appimagecompare.h"
#include "coldfireapp.h"
#include "elffixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

namespace
{

// Checks how executables become application image records, using three kinds of input: programs
// built by the cross tools, synthetic ELF files with chosen faults, and records filled in by hand.
// The tests on real programs compare the loaded bytes with objcopy's flat binary and the section
// fields with the size tool, so the expected values come from outside the loader. Compressed
// images are unpacked with LZO before they are compared, and a stream that fails to unpack yields
// an empty vector. The remaining tests pin the header text, the accepted ranges, the flash sector
// map and the limits of compression.
std::vector<uint8_t> Decompress(const CAppImage& image, size_t expected)
{
    // The 64 spare bytes let a stream that unpacks to slightly more than expected succeed with its
    // real length, so the comparison in the caller shows the difference.
    std::vector<uint8_t> out(expected + 64);
    lzo_uint length = out.size();
    int rc =
        lzo1x_decompress_safe(image.m_image.get(), image.m_imageSize, out.data(), &length, nullptr);
    if (rc != LZO_E_OK)
        return {};
    out.resize(length);
    return out;
}

// Computes the checksum with zlib as a second opinion on the loader's own. The start value 1 is
// the one Adler-32 defines, so no bytes at all give 1.
uint32_t ZlibAdler(const uint8_t* bytes, size_t size)
{
    return static_cast<uint32_t>(adler32(1, bytes, static_cast<uInt>(size)));
}

// Section sizes and addresses as the cross tools' size program reports them.
std::map<std::string, std::pair<uint32_t, uint32_t>> SectionsBySizeTool(const std::string& elf)
{
    std::map<std::string, std::pair<uint32_t, uint32_t>> sections;
    std::string command = "m68k-linux-gnu-size -A -d '" + elf + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty map makes the caller's check for the three sections fail.
    if (pipe == nullptr)
        return sections;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[128];
        unsigned long size = 0;
        unsigned long addr = 0;
        // Only section rows have a name followed by two numbers. The column titles and the total
        // line convert fewer than three items and are dropped.
        if (std::sscanf(line, "%127s %lu %lu", name, &size, &addr) == 3)
            sections[name] = {static_cast<uint32_t>(size), static_cast<uint32_t>(addr)};
    }
    pclose(pipe);
    return sections;
}

// Gives each test its own temporary folder for the files the cross tools write, and removes it
// with its contents afterwards.
class ColdFireAppTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running. The folder name is still empty at this
        // point, so TearDown has nothing to remove.
        if (!HaveColdFireTools())
            GTEST_SKIP() << "the m68k cross tools (gcc-m68k-linux-gnu) are not installed";
        m_folder = MakeTestFolder("appimage");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    std::string m_folder;
};

// Builds each program, loads it and checks the record against the build options, the size tool and
// objcopy in turn. The padded case is there to exercise a large image, the boot case to cover the
// form that is stored without compression.
TEST_F(ColdFireAppTest, RealExecutablesBecomeImagesOfTheirLoadedBytes)
{
    struct Case {
        const char* name;
        ColdFireAppKind kind;
        uint8_t model;
        uint16_t osBuild;
        size_t pad;
        uint32_t expectedKind;
    };
    const Case cases[] = {
        {"debug", ColdFireAppKind::Debug, 0x00, 0x0123, 0, IMAGE_KIND_DEBUG},
        {"release", ColdFireAppKind::Release, 0xA0, 0x2A01, 0, IMAGE_KIND_RELEASE},
        {"large", ColdFireAppKind::Release, 0x00, 0x0007, 300000, IMAGE_KIND_RELEASE},
        {"boot", ColdFireAppKind::Boot, 0x00, 0x0000, 0, IMAGE_KIND_BOOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColdFireAppOptions options;
        options.kind = c.kind;
        options.model = c.model;
        options.osBuild = c.osBuild;
        options.padBytes = c.pad;
        ColdFireApp app;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_folder, c.name, options, app, error)) << error;

        CAppImage image;
        InitAppImage(image);
        ASSERT_TRUE(LoadAppFile(app.elfPath, image, MidiFiles::Refused));
        EXPECT_EQ(image.m_kind, c.expectedKind);
        EXPECT_EQ(image.m_formatVersion, IMAGE_FORMAT_VERSION);
        EXPECT_EQ(image.m_model, c.model);
        EXPECT_EQ(image.m_osBuild, c.osBuild);
        EXPECT_EQ(std::string(image.m_ident, IMAGE_IDENT_SIZE), std::string(IMAGE_IDENT_FILL));
        EXPECT_EQ(image.m_lowAddress, app.origin);
        // The high address is the end of the loaded bytes, one past the last. The .bss section has
        // no bytes in objcopy's binary and is covered by m_bssEnd instead.
        EXPECT_EQ(image.m_highAddress, app.origin + app.flat.size());
        EXPECT_EQ(image.m_entry, app.entry);

        auto sections = SectionsBySizeTool(app.elfPath);
        // Indexing a map inserts a zero entry for a missing name, so the three sections are
        // required before their values are read.
        ASSERT_TRUE(sections.count(".text") && sections.count(".data") && sections.count(".bss"));
        EXPECT_EQ(image.m_textSize, sections[".text"].first);
        EXPECT_EQ(image.m_textAddress, sections[".text"].second);
        EXPECT_EQ(image.m_dataSize, sections[".data"].first);
        EXPECT_EQ(image.m_bssSize, sections[".bss"].first);
        EXPECT_EQ(image.m_bssEnd, sections[".bss"].second + sections[".bss"].first);

        std::vector<uint8_t> loaded;
        if (c.kind == ColdFireAppKind::Boot) {
            // Boot code goes to the unit as it is.
            loaded.assign(image.m_image.get(), image.m_image.get() + image.m_imageSize);
        } else {
            // The code has to shrink. If it did not, the comparison after unpacking could not tell
            // compression from plain storage.
            EXPECT_LT(image.m_imageSize, app.flat.size());
            loaded = Decompress(image, app.flat.size());
        }
        EXPECT_TRUE(loaded == app.flat) << "the image differs from objcopy's binary";
        // The checksum covers the bytes as stored in the record, which for an application is the
        // compressed stream and not the flat binary.
        EXPECT_EQ(image.m_checksum, ZlibAdler(image.m_image.get(), image.m_imageSize));

        char header[IMAGE_HEADER_SIZE];
        // Building the header again from the fields must reproduce the text the loader left in the
        // record, which shows that no field changed after the text was made.
        MakeImageHeader(image, header);
        EXPECT_EQ(std::memcmp(header, image.m_header, IMAGE_HEADER_SIZE), 0);
        EXPECT_TRUE(CheckAppImage(image));
        FreeAppImage(image);
        EXPECT_EQ(image.m_image, nullptr);
    }
}

// Varies the marker and the model of otherwise ordinary programs. A marker of 0 lets
// BuildColdFireApp insert the one that belongs to the kind, so the first two cases turn on the
// model alone; 0x12345678 is linked in as it stands and belongs to no kind.
TEST_F(ColdFireAppTest, MarkerAndModelDecideWhetherAnApplicationIsAccepted)
{
    struct Case {
        const char* name;
        ColdFireAppKind kind;
        uint32_t marker;
        uint8_t model;
        bool accepted;
    };
    const Case cases[] = {
        {"imfs", ColdFireAppKind::Debug, 0, 0xA0, true},
        {"model1", ColdFireAppKind::Debug, 0, 0x01, false},
        {"nomarker", ColdFireAppKind::Release, 0x12345678, 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColdFireAppOptions options;
        options.kind = c.kind;
        options.marker = c.marker;
        options.model = c.model;
        ColdFireApp app;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_folder, c.name, options, app, error)) << error;
        CAppImage image;
        EXPECT_EQ(LoadAppFile(app.elfPath, image, MidiFiles::Allowed), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(IsImfsModel(image.m_model));
        }
    }
}

// Return value of ReadElf: whether the reader accepted the bytes, and the record as the reader
// left it.
struct ElfResult {
    bool ok;
    CAppImage image;
};

// Runs the ELF reader on bytes in memory, so that faults can be tried without writing files. The
// record is reset first, as the reader starts from a reset one here.
ElfResult ReadElf(const std::vector<uint8_t>& file)
{
    ElfResult result{false, CAppImage()};
    ResetAppImage(result.image);
    result.ok = ReadElfImage(result.image, file.data(), file.size());
    return result;
}

// Pins the size limit from both sides: 0x7FFF bytes are taken and 0x8000 refused. Boot code starts
// at address 0, so its size and its high address are the same number.
TEST(ElfImageTest, BootCodeStaysUncompressedBelow0x8000)
{
    ElfResult fits = ReadElf(ElfFixture::Boot(0x7FFF).Build());
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(fits.image.m_kind, IMAGE_KIND_BOOT);
    EXPECT_EQ(fits.image.m_model, MODEL_ANY);
    EXPECT_EQ(fits.image.m_imageSize, 0x7FFFu);
    EXPECT_EQ(fits.image.m_highAddress, 0x7FFFu);
    const ElfFixture boot = ElfFixture::Boot(0x7FFF);
    // The stored bytes can be compared directly because boot code is not compressed.
    EXPECT_EQ(std::memcmp(fits.image.m_image.get(), boot.m_sections[0].data.data(), 0x7EFF), 0);

    EXPECT_FALSE(ReadElf(ElfFixture::Boot(0x8000).Build()).ok);
}

TEST(ElfImageTest, OnlyProgramDataThatIsCodeOrDataIsLoaded)
{
    // The application has 0x400 bytes of text at 0x40000000, then 0x80 of data, then 0x100 of
    // .bss. The loaded range therefore ends at 0x40000480 and .bss at 0x40000580.
    ElfFixture elf = ElfFixture::Application(APP_MARKER_DEBUG, 0);
    // Writable, allocated and executable: neither copied nor counted in the range.
    ElfFixtureSection odd;
    odd.name = ".rwx";
    odd.flags = 7;
    // Both extra sections lie far above the application. Had .rwx been counted, the high address
    // would be 0x40100040 instead of 0x40000480.
    odd.addr = 0x40100000;
    odd.data.assign(64, 0xEE);
    // Allocated only: read-only data outside the copy as well.
    ElfFixtureSection rodata = odd;
    rodata.name = ".rodata";
    rodata.flags = 2;
    rodata.addr = 0x40200000;
    elf.m_sections.push_back(odd);
    elf.m_sections.push_back(rodata);

    ElfResult r = ReadElf(elf.Build());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image.m_kind, IMAGE_KIND_DEBUG);
    EXPECT_EQ(r.image.m_lowAddress, 0x40000000u);
    EXPECT_EQ(r.image.m_highAddress, 0x40000480u);
    EXPECT_EQ(r.image.m_textSize, 0x400u);
    EXPECT_EQ(r.image.m_dataSize, 0x80u);
    EXPECT_EQ(r.image.m_bssSize, 0x100u);
    EXPECT_EQ(r.image.m_bssEnd, 0x40000580u);
    std::vector<uint8_t> flat(0x480);
    lzo_uint length = flat.size();
    ASSERT_EQ(lzo1x_decompress_safe(r.image.m_image.get(), r.image.m_imageSize, flat.data(),
                                    &length, nullptr),
              LZO_E_OK);
    // The unpacked length shows that neither extra section was added to the copy: 0x400 + 0x80 =
    // 0x480.
    EXPECT_EQ(length, 0x480u);
    EXPECT_EQ(std::memcmp(flat.data(), elf.m_sections[0].data.data(), 0x400), 0);
    EXPECT_EQ(std::memcmp(flat.data() + 0x400, elf.m_sections[1].data.data(), 0x80), 0);
}

// Damages a good file in one way per case and expects the reader to refuse each result. The cases
// cover the ELF header, the section table and its names, the section ranges, and finally the rules
// for applications.
TEST(ElfImageTest, RefusesEveryFaultyFile)
{
    const ElfFixture app = ElfFixture::Application(APP_MARKER_RELEASE, 0x00001200);
    const std::vector<uint8_t> good = app.Build();
    // The untouched file must be accepted first; otherwise the refusals below would prove nothing
    // about the faults.
    ASSERT_TRUE(ReadElf(good).ok);
    // Header positions are taken from the good file and captured by value in the cases. The marker
    // and the model word are the text section's bytes 4 to 7 and 8 to 11.
    const size_t textHeader = ElfFixture::SectionHeaderAt(good, 1);
    const size_t dataHeader = ElfFixture::SectionHeaderAt(good, 2);
    const size_t namesHeader = ElfFixture::SectionHeaderAt(good, ElfFixture::NameTableIndex(good));

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> mutate;
    };
    // The wrapping cases pick values whose 32-bit sum looks harmless: a data address of 0xFFFFFFC0
    // plus 0x80 bytes ends at 0x40. The limit case moves the data to 0x406FFF60, so that its end
    // is exactly 0x406FFFE0, the first end address that is refused.
    const Case cases[] = {
        {"shorter than the ELF header", [](auto& f) { f.resize(51); }},
        {"no ELF magic", [](auto& f) { f[1] = 'e'; }},
        {"not an executable", [](auto& f) { PutBig16(f, 16, 1); }},
        {"another machine", [](auto& f) { PutBig16(f, 18, 3); }},
        {"another version", [](auto& f) { PutBig32(f, 20, 2); }},
        {"section headers past the end", [](auto& f) { PutBig32(f, 32, f.size() - 20); }},
        {"section header offset wraps", [](auto& f) { PutBig32(f, 32, 0xFFFFFFF0); }},
        {"more sections than the file holds", [](auto& f) { PutBig16(f, 48, 200); }},
        {"name table index out of range", [](auto& f) { PutBig16(f, 50, 5); }},
        {"name table outside the file",
         [=](auto& f) { PutBig32(f, namesHeader + 16, f.size() - 4); }},
        {"name table size wraps", [=](auto& f) { PutBig32(f, namesHeader + 20, 0xFFFFFFF0); }},
        {"name offset past the end", [=](auto& f) { PutBig32(f, dataHeader, 0x7FFFFFFF); }},
        {"name not terminated in the file",
         [=](auto& f) {
             // The last byte of the file becomes a letter and the section's name is made to start
             // there, so no terminating zero follows within the file.
             f.back() = 'x';
             PutBig32(f, dataHeader, f.size() - 1 - GetBig32(f, namesHeader + 16));
         }},
        {"section data past the end", [=](auto& f) { PutBig32(f, dataHeader + 16, f.size() - 8); }},
        {"section data offset wraps", [=](auto& f) { PutBig32(f, dataHeader + 16, 0xFFFFFFC0); }},
        {"section address wraps", [=](auto& f) { PutBig32(f, dataHeader + 12, 0xFFFFFFC0); }},
        {"application below 0x40000000",
         [=](auto& f) { PutBig32(f, dataHeader + 12, 0x3FFFFF80); }},
        {"application reaching 0x406FFFE0",
         [=](auto& f) { PutBig32(f, dataHeader + 12, 0x406FFFE0 - 0x80); }},
        {"no loadable section",
         [=](auto& f) {
             // Flag value 2 means allocated only, which counts as neither code nor data, so
             // nothing remains to be loaded.
             PutBig32(f, textHeader + 8, 2);
             PutBig32(f, dataHeader + 8, 2);
         }},
        {"entry at the high address", [](auto& f) { PutBig32(f, 24, 0x40000480); }},
        {"entry below the low address", [](auto& f) { PutBig32(f, 24, 0x3FFFFFF0); }},
        {"entry 12 bytes above the low address", [](auto& f) { PutBig32(f, 24, 0x4000000C); }},
        {"unknown build marker",
         [=](auto& f) { PutBig32(f, GetBig32(f, textHeader + 16) + 4, 1); }},
        {"unknown model",
         [=](auto& f) { PutBig32(f, GetBig32(f, textHeader + 16) + 8, 0x00001201); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so the faults do not add up.
        std::vector<uint8_t> file = good;
        c.mutate(file);
        EXPECT_FALSE(ReadElf(file).ok);
    }
}

TEST(ElfImageTest, EntryMustLieMoreThan12BytesAboveTheLowAddress)
{
    // The marker and the model/build word sit 12 and 8 bytes before the entry wherever it is; an
    // entry 12 bytes above the low address would find them at the very start of the image and is
    // still refused, one byte further up it is taken.
    struct Case {
        uint32_t entryOffset;
        bool accepted;
    };
    for (const Case c : {Case{12, false}, Case{13, true}}) {
        SCOPED_TRACE("entry at low address + " + std::to_string(c.entryOffset));
        ElfFixture elf = ElfFixture::Application(0, 0);
        // With offset 13 the marker occupies text bytes 1 to 4 and the model word bytes 5 to 8.
        // Both then lie at odd addresses, which the reader has to cope with.
        elf.m_entry = 0x40000000 + c.entryOffset;
        std::vector<uint8_t>& text = elf.m_sections[0].data;
        // Clears the words the fixture placed for its usual entry, so that only the two written
        // below can be found.
        std::fill(text.begin(), text.begin() + 16, 0);
        PutBig32(text, c.entryOffset - 12, APP_MARKER_RELEASE);
        // Bits 24 to 31 of the word are neither model nor build.
        PutBig32(text, c.entryOffset - 8, 0xFF5432A0);
        // The accepted case splits 0xFF5432A0 into model 0xA0 and build 0x5432.
        ElfResult r = ReadElf(elf.Build());
        EXPECT_EQ(r.ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(r.image.m_kind, IMAGE_KIND_RELEASE);
            EXPECT_EQ(r.image.m_model, MODEL_IMFS);
            EXPECT_EQ(r.image.m_osBuild, 0x5432);
            EXPECT_EQ(r.image.m_entry, 0x4000000Du);
        }
    }
}

// Separates two kinds of failure. A file that yields no bytes must leave the earlier image
// untouched, while a file that is read and then refused resets the record.
TEST(AppImageTest, UnreadableOrEmptyFileLeavesTheRecordAsItWas)
{
    std::string folder = MakeTestFolder("appimage");
    ASSERT_FALSE(folder.empty());
    const std::vector<uint8_t> good = ElfFixture::Application(APP_MARKER_DEBUG, 0xA0).Build();
    const std::string elfPath = folder + "/app.elf";
    const std::string emptyPath = folder + "/empty.elf";
    std::ofstream(elfPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()),
               static_cast<std::streamsize>(good.size()));
    std::ofstream(emptyPath, std::ios::binary).close();

    CAppImage image;
    ASSERT_TRUE(LoadAppFile(elfPath, image, MidiFiles::Refused));
    const std::string header = image.HeaderText();
    // Kept as a raw pointer: finding the same address afterwards shows that the buffer was neither
    // replaced nor released.
    const uint8_t* bytes = image.m_image.get();
    const uint32_t size = image.m_imageSize;
    // An empty file, a missing file and a folder in place of a file.
    for (const std::string& path : {emptyPath, folder + "/missing.elf", folder}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LoadAppFile(path, image, MidiFiles::Allowed));
        EXPECT_EQ(image.HeaderText(), header);
        EXPECT_EQ(image.m_image.get(), bytes);
        EXPECT_EQ(image.m_imageSize, size);
        EXPECT_EQ(image.m_kind, IMAGE_KIND_DEBUG);
    }

    // A later failure resets the record: it no longer describes the previous image.
    std::vector<uint8_t> bad = good;
    // Byte 18 is the upper half of the big-endian machine number, which turns 0x0004 into 0x7F04.
    // The file still has its full length, so it gets past reading and fails in the ELF check.
    bad[18] = 0x7F;
    std::ofstream(elfPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    EXPECT_FALSE(LoadAppFile(elfPath, image, MidiFiles::Refused));
    EXPECT_EQ(image.m_image, nullptr);
    EXPECT_EQ(image.m_kind, 0u);
    EXPECT_EQ(image.m_lowAddress, 0xFFFFFFFFu);
    // 1 is the Adler-32 value of no bytes.
    EXPECT_EQ(image.m_checksum, 1u);
    EXPECT_EQ(std::string(image.m_ident, IMAGE_IDENT_SIZE), std::string(IMAGE_IDENT_FILL));
    // The header text is the one record field a reset leaves alone.
    EXPECT_EQ(image.HeaderText(), header);
    std::filesystem::remove_all(folder);
}

// Gives the fields distinct values, so that a swapped or shortened field shows in the text, then
// parses the text back.
TEST(AppImageTest, HeaderTextCarriesEveryField)
{
    CAppImage image;
    image.m_kind = IMAGE_KIND_RELEASE;
    image.m_formatVersion = 2;
    image.m_model = 0x00A0;
    // The ten bytes include 0x01 and 0xFF: the identification is written as two hexadecimal digits
    // per byte, whatever the byte is.
    std::memcpy(image.m_ident, "ab\x01\xFFZ-09?!", IMAGE_IDENT_SIZE);
    image.m_osBuild = 0xBEEF;
    image.m_imageSize = 0x000F1234;
    image.m_lowAddress = 0x40000000;
    image.m_highAddress = 0x406FFFDF;
    image.m_entry = 0x40000010;
    image.m_textSize = 0x11223344;
    image.m_dataSize = 0x55667788;
    image.m_bssSize = 0x99AABBCC;
    image.m_textAddress = 0xDDEEFF00;
    image.m_bssEnd = 0x0BADF00D;
    image.m_checksum = 0xFEDCBA98;
    MakeImageHeader(image, image.m_header);
    const std::string text = image.HeaderText();
    // Kind, format, model, ten identification bytes and build take 8 + 4 + 4 + 20 + 4 = 40 digits.
    EXPECT_EQ(text.substr(0, 40), "41707052000200A06162"
                                  "01FF5A2D30393F21BEEF");
    EXPECT_EQ(text.substr(40, 24), "000F12344000000040"
                                   "6FFFDF");
    // The six fields at digits 64 to 111 are not spelled out here; the parse below covers them.
    // The checksum is followed by eight fixed digits that belong to no field set above.
    EXPECT_EQ(text.substr(112), "FEDCBA9846464646");

    CAppImage back;
    ParseImageHeader(back, image.m_header);
    ExpectSameHeaderFields(back, image);

    // Lower-case digits are no digits of the header: they read as 0.
    std::string lower = text;
    // The last of the eight kind digits becomes a lower-case f and reads as 0, while the digits
    // before it keep their values.
    lower.replace(0, 8, "4170705f");
    ParseImageHeader(back, lower.data());
    EXPECT_EQ(back.m_kind, 0x41707050u);
}

// Checks the limits on records filled by hand. The valid rows sit on the edges, with 0x7FFF for
// boot code, 0x406FFFDF for an application's end and 0xFFFFF for the image size, and other rows go
// one step beyond them.
TEST(AppImageTest, CheckAcceptsOnlyTheRangesOfEachKind)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint16_t format;
        uint16_t model;
        uint32_t low, high, entry, size;
        bool valid;
    };
    const Case cases[] = {
        {"boot", IMAGE_KIND_BOOT, 2, 0, 0, 0x7FFF, 0x100, 0x7FFF, true},
        {"boot to 0x8000", IMAGE_KIND_BOOT, 2, 0, 0, 0x8000, 0x100, 0x8000, false},
        {"boot not at 0", IMAGE_KIND_BOOT, 2, 0, 0x10, 0x7000, 0x100, 0x6FF0, false},
        {"application", IMAGE_KIND_DEBUG, 2, 0xA0, 0x40000000, 0x406FFFDF, 0x40000010, 0xFFFFF,
         true},
        {"application to the limit", IMAGE_KIND_RELEASE, 2, 0, 0x40000000, 0x406FFFE0, 0x40000010,
         100, false},
        {"application below", IMAGE_KIND_RELEASE, 2, 0, 0x3FFFFFFF, 0x40001000, 0x40000010, 100,
         false},
        {"image of 1 MB", IMAGE_KIND_DEBUG, 2, 0, 0x40000000, 0x40200000, 0x40000010, 0x100000,
         false},
        {"format 3", IMAGE_KIND_DEBUG, 3, 0, 0x40000000, 0x40001000, 0x40000010, 100, false},
        {"model 0x01", IMAGE_KIND_DEBUG, 2, 1, 0x40000000, 0x40001000, 0x40000010, 100, false},
        {"model 0x01A0", IMAGE_KIND_DEBUG, 2, 0x1A0, 0x40000000, 0x40001000, 0x40000010, 100,
         false},
        {"unknown kind", 0x41707058, 2, 0, 0x40000000, 0x40001000, 0x40000010, 100, false},
        {"entry at high", IMAGE_KIND_DEBUG, 2, 0, 0x40000000, 0x40001000, 0x40001000, 100, false},
        {"low equals high", IMAGE_KIND_DEBUG, 2, 0, 0x40001000, 0x40001000, 0x40001000, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No image bytes are attached, so the verdict has to come from the fields alone.
        CAppImage image;
        image.m_kind = c.kind;
        image.m_formatVersion = c.format;
        image.m_model = c.model;
        image.m_lowAddress = c.low;
        image.m_highAddress = c.high;
        image.m_entry = c.entry;
        image.m_imageSize = c.size;
        EXPECT_EQ(CheckAppImage(image), c.valid);
    }
    // This test looks at the low byte only: 0x12A0 passes although its upper byte is set.
    // CheckAppImage is stricter and refuses model 0x01A0 above.
    EXPECT_TRUE(IsImfsModel(0x12A0));
    EXPECT_FALSE(IsImfsModel(0x00A1));
}

TEST(AppImageTest, FlashSectorMap)
{
    // A sector's size stands at its first unit and 0 at the units inside it: the sector at unit 4
    // spans units 4 to 7. After the small sectors in the first eight units come sectors of 8 units
    // each.
    const int expected[] = {2, 0, 1, 1, 4, 0, 0, 0, 8};
    for (int unit = 0; unit < 9; ++unit)
        EXPECT_EQ(GetSectorUnits(unit), expected[unit]) << "unit " << unit;
    // The last sector starts at unit 120. Unit 124 lies inside it, 128 is past the end of the map
    // and -8 before its start.
    EXPECT_EQ(GetSectorUnits(120), 8);
    EXPECT_EQ(GetSectorUnits(124), 0);
    EXPECT_EQ(GetSectorUnits(128), 0);
    EXPECT_EQ(GetSectorUnits(-8), 0);

    // An image shares the flash with 32800 other bytes and occupies whole sectors. At 32736 bytes
    // the sum is exactly 65536, which leaves 983040 free; one byte more takes another 65536-byte
    // sector and leaves 917504. For 0xFFFFFFFF the sum would wrap to 32799 in 32 bits and appear
    // to fit, so the expected 0 also guards against that.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 983040},
        {1, 983040},
        {65536 - 32800, 983040},
        {65536 - 32800 + 1, 917504},
        {40000, 917504},
        {0x100000 - 32800 - 65536, 65536},
        {0x100000 - 32800, 0},
        // Larger than the flash memory: the walk stops at the end of the sector map.
        {0x100000 - 32800 + 1, 0},
        {0xFFFFFFFF, 0},
    };
    for (const auto& [size, free] : cases) {
        CAppImage image;
        image.m_imageSize = size;
        EXPECT_EQ(GetFreeFlash(image), free) << "image of " << size << " bytes";
    }
}

TEST(AppImageTest, IncompressibleImageStillCompressesIntoTheWorstCaseBuffer)
{
    CAppImage image;
    const size_t size = 512 * 1024;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> original(size);
    for (auto& b : original)
        b = static_cast<uint8_t>(random());
    image.m_image.reset(new uint8_t[size]);
    std::memcpy(image.m_image.get(), original.data(), size);
    image.m_imageSize = size;
    ASSERT_TRUE(CompressAppImage(image));
    // Random bytes offer nothing to compress and the stream comes out no shorter than the input,
    // so a buffer of the input's size could not be relied on.
    EXPECT_GE(image.m_imageSize, size);
    EXPECT_EQ(Decompress(image, size), original);

    // The compressed stream must stay below 1015777 bytes.
    std::vector<uint8_t> big(1015777);
    for (auto& b : big)
        b = static_cast<uint8_t>(random());
    CAppImage tooBig;
    tooBig.m_image.reset(new uint8_t[big.size()]);
    std::memcpy(tooBig.m_image.get(), big.data(), big.size());
    tooBig.m_imageSize = static_cast<uint32_t>(big.size());
    EXPECT_FALSE(CompressAppImage(tooBig));
    // After the refusal the record still gives the uncompressed size.
    EXPECT_EQ(tooBig.m_imageSize, big.size());
}

// The reads start inside the array at offsets 1 and 3, and the bytes around them differ, so a
// wrong byte order or an offset that is off by one changes the result.
TEST(AppImageTest, BigEndianReaders)
{
    const uint8_t bytes[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(ReadBigEndian32(bytes + 1), 0x12345678u);
    EXPECT_EQ(ReadBigEndian16(bytes + 3), 0x5678u);
}

} // namespace
