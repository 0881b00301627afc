// Version blocks: the one the build embeds in the program file, the choice of string table by
// the user's language, and blocks and files that are damaged.
#include "versionblock.h"
#include "versionblockwriter.h"
#include "versionresource.h"

#include "testsupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Checks the version reader against the running program's own file and against blocks built in
// memory, which are then damaged, cut short or given other translation lists. The built blocks
// hold one table saying "deutsch" and one saying "english", so the product version read back tells
// which table was chosen. The remaining tests cover files that yield no block and the language
// taken from the locale. SelfPath supplies the program file: readlink adds no terminator, so the
// length it returns makes the string, and a failure gives an empty one.
std::string SelfPath()
{
    char buffer[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Code page 1200 is 0x04B0, the upper half of a translation entry, and the language is the lower
// half. The table for 0x0409 is therefore the one that entry 0x04B00409 names.
CVersionStringTable Table(uint16_t language, const std::string& version)
{
    CVersionStringTable table;
    table.language = language;
    table.codePage = 1200;
    table.strings = {{"CompanyName", "Pellwick"}, {"ProductVersion", version}};
    return table;
}

// The translation list is separate from the tables, so a test can reorder it, leave it empty or
// name a table that the block does not hold.
std::vector<uint8_t> TwoLanguageBlock(std::vector<uint32_t> translations = {0x04B00407, 0x04B00409})
{
    const VS_FIXEDFILEINFO fixed = MakeFixedFileInfo(2, 3, 4, 5);
    return BuildVersionBlock(&fixed, {Table(0x0407, "deutsch"), Table(0x0409, "english")},
                             translations);
}

} // namespace

TEST(VersionResource, ReadsTheBlockTheBuildEmbedsInTheProgramFile)
{
    // The program file carries the block in its version section, as the build made it.
    std::vector<uint8_t> fromFile;
    ASSERT_TRUE(GetFileVersionInfo(SelfPath(), fromFile));
    // The section may be longer than the embedded array, so only the array's length is compared.
    ASSERT_GE(fromFile.size(), OSW_VERSION_BLOCK_SIZE);
    EXPECT_EQ(std::memcmp(fromFile.data(), OSW_VERSION_BLOCK, OSW_VERSION_BLOCK_SIZE), 0);
    EXPECT_EQ(GetFileVersionInfoSize(SelfPath()), fromFile.size());

    CVersionResource version;
    ASSERT_TRUE(version.LoadFromModule(nullptr));
    EXPECT_EQ(version.GetProductVersion(), OSTRAKINE_VERSION);
    EXPECT_EQ(version.GetFileVersionString(), OSTRAKINE_VERSION);
    EXPECT_EQ(version.GetCompanyName(), "Pellwick");
    EXPECT_EQ(version.GetProductName(), "Ostrakine Development Environment");
    EXPECT_EQ(version.GetFixedInfo().dwSignature, VS_FFI_SIGNATURE);
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(OSTRAKINE_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ(version.GetProductVersion(3), major);
    EXPECT_EQ(version.GetProductVersion(2), minor);
    EXPECT_EQ(version.GetProductVersion(1), patch);
    EXPECT_EQ(version.GetFileVersion(3), major);
    // The four parts have the indexes 0 to 3; an index beyond them gives 0.
    EXPECT_EQ(version.GetFileVersion(4), 0);
    EXPECT_TRUE(version.GetComments().empty());

    // An address inside the program names the same file.
    CVersionResource byAddress;
    ASSERT_TRUE(byAddress.LoadFromModule(reinterpret_cast<const void*>(&SelfPath)));
    EXPECT_EQ(byAddress.GetProductVersion(), OSTRAKINE_VERSION);
}

TEST(VersionResource, ChoosesTheStringTableByTheUsersLanguage)
{
    const struct {
        std::vector<uint32_t> translations;
        uint16_t user;
        const char* expected;
    } cases[] = {
        {{0x04B00407, 0x04B00409}, 0x0409, "english"}, // the exact language
        {{0x04B00407, 0x04B00409}, 0x0C07, "deutsch"}, // the same primary language
        {{0x04B00407, 0x04B00409}, 0x040C, "english"}, // French: the fallback to English
        {{0x04B00409, 0x04B00407}, 0x0419, "english"}, // Russian: English, wherever it is
        {{0x04B00407, 0x04B00807}, 0x0409, "deutsch"}, // nothing fits: the first entry
        {{0x04B00407, 0x04B00409}, 0x0007, "deutsch"}, // the low 8 bits decide
        {{}, 0x0409, ""},                              // no list: every string stays empty
        {{0x04B0040C}, 0x040C, ""},                    // the list names a missing table
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> block = TwoLanguageBlock(c.translations);
        CVersionResource version;
        // Loading succeeds in every row, even without a usable string table; only the strings are
        // then empty.
        EXPECT_TRUE(version.LoadFromBlock(block.data(), block.size(), c.user));
        EXPECT_EQ(version.GetProductVersion(), c.expected) << std::hex << c.user;
        // Parts count from the low end: of 2, 3, 4, 5, index 3 is the 2 and index 0 the 5. They
        // come from the fixed part, so the chosen language does not matter.
        EXPECT_EQ(version.GetFileVersion(3), 2);
        EXPECT_EQ(version.GetFileVersion(0), 5);
    }
    // Neutral comes before English.
    EXPECT_EQ(CVersionResource::ChooseTranslation({0x04B00409, 0x04B00000, 0x04B00100}, 0x040C),
              1u);
    // 0x0100 has a sublanguage but primary language 0, so it still counts as neutral and wins over
    // the English entry before it.
    EXPECT_EQ(CVersionResource::ChooseTranslation({0x04B00409, 0x04B00100}, 0x040C), 1u);
    // The fallback accepts any English: 0x0809 shares the primary language 0x09 with 0x0409 and is
    // taken ahead of the first entry.
    EXPECT_EQ(CVersionResource::ChooseTranslation({0x04B00407, 0x04B00809}, 0x040C), 1u);
}

TEST(VersionResource, DamagedBlocksGiveNoValueAndNeverReadOutside)
{
    const std::vector<uint8_t> good = TwoLanguageBlock();
    // Every prefix: the parser sees the block's lengths reach past the end and refuses them.
    for (size_t size = 0; size < good.size(); ++size) {
        // A copy of exactly this size, so that a read past the cut leaves the allocation instead
        // of quietly finding the rest of the good block.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        CVersionResource version;
        version.LoadFromBlock(cut.data(), cut.size(), 0x0409);
        // A cut may lose the value, but half a word or the text of the other table would be wrong.
        EXPECT_TRUE(version.GetProductVersion().empty() || version.GetProductVersion() == "english")
            << size;
    }
    // The first child (the string tables) follows the root's header, key and fixed part.
    constexpr size_t CHILD = 6 + 32 + 2 + 52;
    // The fixed part and the strings are judged apart. A fixed part of 51 bytes instead of 52 is
    // dropped while the strings are still found; a bad first child loses the strings but keeps the
    // fixed part.
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
        bool keepsFixed;
        const char* product;
    };
    const Damage damages[] = {
        {"root longer than the block",
         [](auto& b) {
             b[0] = 0xFF;
             b[1] = 0xFF;
         },
         false, ""},
        {"root shorter than its header",
         [](auto& b) {
             // The header alone takes 6 bytes, three 16-bit numbers, so a length of 4 cannot be
             // true.
             b[0] = 4;
             b[1] = 0;
         },
         false, ""},
        {"another root key", [](auto& b) { b[6] = 'X'; }, false, ""},
        {"fixed part of 51 bytes", [](auto& b) { b[2] = 51; }, false, "english"},
        {"child of length 0",
         [](auto& b) {
             // CHILD is 92: 6 bytes of header, 32 for the key VS_VERSION_INFO and its terminator
             // in UTF-16, 2 of padding up to a multiple of four, and 52 of fixed part. A child of
             // length 0 would never move a walk over the children forward, so it has to end it.
             b[CHILD] = 0;
             b[CHILD + 1] = 0;
         },
         true, ""},
        {"child of length 6, no key end",
         [](auto& b) {
             b[CHILD] = 6;
             b[CHILD + 1] = 0;
         },
         true, ""},
        {"child longer than its parent",
         [](auto& b) {
             // Lengths are stored low byte first: this one is 0xFFF0, or 65520, far past the end
             // of the root.
             b[CHILD] = 0xF0;
             b[CHILD + 1] = 0xFF;
         },
         true, ""},
        {"keys without terminator",
         [](auto& b) {
             // A UTF-16 terminator is two zero bytes; with every zero replaced, a search for the
             // end of a key can stop only at a node's limit.
             for (size_t i = CHILD + 6; i < b.size(); ++i)
                 if (b[i] == 0)
                     b[i] = 'A';
         },
         true, ""},
    };
    for (const Damage& damage : damages) {
        std::vector<uint8_t> block = good;
        damage.apply(block);
        CVersionResource version;
        // The return value does not report damage: true is expected even where the root is
        // unusable. The signature and the strings show what was lost.
        EXPECT_TRUE(version.LoadFromBlock(block.data(), block.size(), 0x0409)) << damage.name;
        EXPECT_EQ(version.GetFixedInfo().dwSignature == VS_FFI_SIGNATURE, damage.keepsFixed)
            << damage.name;
        EXPECT_EQ(version.GetProductVersion(), damage.product) << damage.name;
    }
    // A string value whose length counts bytes instead of characters is cut at its node's end.
    std::vector<uint8_t> block = BuildVersionBlock(nullptr, {Table(0x0409, "x")}, {0x04B00409});
    const std::u16string key = u"ProductVersion";
    const auto* keyBytes = reinterpret_cast<const uint8_t*>(key.data());
    // The block holds its keys as UTF-16, so the search compares raw bytes, two for each
    // character.
    const auto at = std::search(block.begin(), block.end(), keyBytes, keyBytes + 2 * key.size());
    ASSERT_NE(at, block.end());
    // The key follows the 6-byte header, so the node starts 6 bytes before it; the value length,
    // counted in characters, is at offset 2.
    const size_t node = static_cast<size_t>(at - block.begin()) - 6;
    ASSERT_EQ(block[node + 2], 2); // "x" and its terminator
    // Four is the size of "x" and its terminator in bytes. Taken as characters it would cover 8
    // bytes, twice what the value has.
    block[node + 2] = 4;
    CVersionResource version;
    EXPECT_TRUE(version.LoadFromBlock(block.data(), block.size(), 0x0409));
    EXPECT_EQ(version.GetProductVersion(), "x");
    EXPECT_EQ(version.GetFixedInfo().dwSignature, 0u);
    EXPECT_FALSE(version.LoadFromBlock(nullptr, 0, 0x0409));
}

TEST(VersionResource, FilesWithoutABlockGiveFalse)
{
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::vector<uint8_t> self;
    {
        std::ifstream in(SelfPath(), std::ios::binary);
        self.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(self.size(), 4096u);
    // The first 4096 bytes still begin like a program file, so a look at the opening bytes alone
    // does not turn this one away.
    const std::string cut = folder.File("cut");
    ASSERT_TRUE(testsupport::WriteWholeFile(cut, std::string(self.begin(), self.begin() + 4096)));
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("text"), "not a program\n"));
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.File("empty"), ""));
    // The folder itself is listed because Linux lets a directory be opened for reading, while
    // reading its contents as a file fails.
    const std::string paths[] = {
        folder.File("missing"),
        folder.File("text"),
        folder.File("empty"),
        folder.Path(),
        cut,
        // A program of the kit that carries no block.
        std::string(OSTRAKINE_BIN_DIR) + "/mkversionblock",
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(GetFileVersionInfoSize(path), 0u) << path;
        CVersionResource version;
        EXPECT_FALSE(version.LoadFromFile(path)) << path;
        EXPECT_TRUE(version.GetProductVersion().empty());
    }
}

TEST(VersionResource, UserLanguageFromTheLocale)
{
    // The territory picks the sublanguage, and the encoding and modifier are ignored:
    // "de_AT.UTF-8@euro" gives 0x0C07. Names without a language, and unknown ones, give 0x0409.
    const struct {
        const char* locale;
        uint16_t id;
    } cases[] = {
        {"C", 0x0409},           {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},       {"", 0x0409},
        {"en_US.UTF-8", 0x0409}, {"en_GB.UTF-8", 0x0809},
        {"de_DE.UTF-8", 0x0407}, {"de_AT.UTF-8@euro", 0x0C07},
        {"de", 0x0407},          {"fr_FR", 0x040C},
        {"fr_CA.UTF-8", 0x0C0C}, {"xx_YY", 0x0409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangIdFromLocale(c.locale), c.id) << c.locale;
    // LC_ALL would override the other two and has to be absent. LC_MESSAGES then goes before LANG,
    // giving 0x0C07 and not the French 0x040C.
    testsupport::ScopedEnv all("LC_ALL", std::nullopt);
    testsupport::ScopedEnv messages("LC_MESSAGES", "de_AT.UTF-8");
    testsupport::ScopedEnv lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0C07);
}
