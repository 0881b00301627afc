// Tests of the options record: defaults on an empty registry, the values and types that a save
// writes, fonts as 60-byte records, and the skin settings that are never written.
#include "options.h"

#include "nativefs.h"
#include "pathhelpers.h"
#include "registrystore.h"
#include "testsupport.h"

#include <climits>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Runs COptions::LoadSaveOptions in both directions against a sandboxed registry: false loads,
// true saves. Tables pair each section and value name with a pointer to the field, so one row
// serves to set the field, to check what was stored and to check what a second object loads. The
// stored values are read through the registry functions directly, which tests the save apart from
// the load. The sandbox belongs to the fixture, so it has to outlive the checks in a test's body.
const std::string kApp = OSW_APPLICATION_KEY;

// Every number and text option once: where it is stored, its field and its default. The colours
// and the fonts have tables of their own below.
struct IntOption {
    // Key path below kApp without a leading backslash; the tests put the separator in between.
    const char* section;
    const char* name;
    // A pointer to member, so that the same row reaches the field in the saved object and in the
    // loaded one.
    int COptions::*field;
    // Expected after a load that finds no stored value.
    int def;
};
// The position of a row matters too: OwnNumber turns it into the test value, so row 0 is stored as
// 101 and row 4, SaveInterval, as 105.
const IntOption kIntOptions[] = {
    {"Settings\\Options", "SaveBeforeCompilation", &COptions::m_SaveBeforeCompilation, 1},
    {"Settings\\Options", "WndMenuMaxEntries", &COptions::m_WndMenuMaxEntries, 4},
    {"Settings\\Options", "ShowSplash", &COptions::m_ShowSplash, 1},
    {"Settings\\Options", "SaveAutomatic", &COptions::m_SaveAutomatic, 1},
    {"Settings\\Options", "SaveInterval", &COptions::m_SaveInterval, 5},
    {"Settings\\Options", "OpenDocWndMaximized", &COptions::m_OpenDocWndMaximized, 0},
    {"Tip", "StartUp", &COptions::m_StartUp, 1},
    {"Tip", "FilePos", &COptions::m_FilePos, 0},
    {"Session", "LoadLastProject", &COptions::m_LoadLastProject, 1},
    {"Settings\\Editor", "EditorTabWidth", &COptions::m_EditorTabWidth, 8},
    {"Settings\\Editor", "ViewWhitespaces", &COptions::m_ViewWhitespaces, 0},
    {"Settings\\FindInFiles", "FindWholeWords", &COptions::m_FindWholeWords, 0},
    {"Settings\\FindInFiles", "CaseSensitive", &COptions::m_CaseSensitive, 0},
    {"Settings\\FindInFiles", "FindRegularExpression", &COptions::m_FindRegularExpression, 0},
    {"Settings\\FindInFiles", "IncludeSubFolders", &COptions::m_IncludeSubFolders, 1},
    {"Settings\\FindInFiles", "OutputBuffer", &COptions::m_OutputBuffer, 0},
};

struct TextOption {
    const char* section;
    const char* name;
    std::string COptions::*field;
};
// Every text option defaults to an empty text.
const TextOption kTextOptions[] = {
    {"Settings\\Options", "ProjectDir", &COptions::m_ProjectDir},
    {"Tip", "TimeStamp", &COptions::m_TimeStamp},
    {"Session", "LastProject", &COptions::m_LastProject},
    {"Settings\\FindInFiles", "FileTypes", &COptions::m_FileTypes},
};

// The fonts, each a 60-byte binary value, with the face a test gives each one.
struct FontOption {
    const char* section;
    const char* name;
    LOGFONTA COptions::*field;
    // At most 31 characters, since lfFaceName holds 32 with its zero and the tests expect the face
    // back unshortened.
    const char* ownFace;
};
const FontOption kFontOptions[] = {
    {"Settings\\Editor", "EditorFont", &COptions::m_EditorFont, "Editor Face"},
    {"Settings", "OutputFont", &COptions::m_OutputFont, "Output Face"},
    {"Settings", "NavigatorFont", &COptions::m_NavigatorFont, "Navigator Face"},
};

// A value of its own for every option, so that one saved under another's name, or loaded into
// another's field, shows.
int OwnNumber(size_t index)
{
    // Starting at 101 keeps clear of the defaults in the table, which lie between 0 and 8. A field
    // that was never saved or loaded therefore cannot pass by chance.
    return 101 + static_cast<int>(index);
}

std::string OwnText(const TextOption& option)
{
    // The value names differ from row to row, so the texts do as well: ProjectDir gets "text of
    // ProjectDir".
    return std::string("text of ") + option.name;
}

class OptionsTest : public ::testing::Test
{
  protected:
    // A fatal failure here keeps the test body from running, so nothing is saved when the sandbox
    // has no path.
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }
    testsupport::RegistrySandbox m_registry;
};

} // namespace

TEST_F(OptionsTest, EmptyRegistryGivesTheDefaults)
{
    COptions options;
    // With false the call only reads; the last check of this test relies on that.
    options.LoadSaveOptions(false);
    for (const IntOption& o : kIntOptions)
        EXPECT_EQ(options.*o.field, o.def) << o.name;
    for (const TextOption& o : kTextOptions)
        EXPECT_EQ(options.*o.field, "") << o.name;
    for (COLORREF colour : options.m_EditorColor)
        EXPECT_EQ(colour, CLR_AUTOMATIC);
    EXPECT_STREQ(options.m_EditorFont.lfFaceName, "Courier");
    // A negative lfHeight gives the character height in pixels: 10 * 96 / 72 = 13.3, which becomes
    // -13.
    EXPECT_EQ(options.m_EditorFont.lfHeight, -13); // 10 points on a 96-dpi screen
    EXPECT_STREQ(options.m_OutputFont.lfFaceName, "Courier");
    EXPECT_STREQ(options.m_NavigatorFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(options.m_NavigatorFont.lfHeight, -10);
    // The default depends on where the test program lies, so the expected path is computed and not
    // written out.
    EXPECT_EQ(options.m_SkinDirectory,
              JoinPath(GetPathDirectory(nativefs::GetExecutablePath()), "Skins"));
    EXPECT_EQ(options.m_SkinURL, DEFAULT_SKIN_URL);
    // Nothing was written by loading.
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, kApp));
}

// Sets some fields and leaves others at their defaults. Both kinds are then looked up, because a
// save also writes options that nobody changed, such as WndMenuMaxEntries with 4.
TEST_F(OptionsTest, SaveWritesEveryOptionButTheSkinsAndLoadReadsThemBack)
{
    COptions options;
    // Gives the fields that are not set below their defaults; the checks of WndMenuMaxEntries and
    // EditorColor13 depend on it.
    options.LoadSaveOptions(false);
    options.m_ProjectDir = "/home/u/projects";
    options.m_SaveInterval = 12;
    options.m_LastProject = "/home/u/projects/a/a.osp";
    options.m_EditorColor[0] = 0x00FF8000;
    options.m_EditorTabWidth = 4;
    options.m_OutputBuffer = 1;
    options.m_EditorFont = MakePointFont(120, "Monospace");
    // Set only to show that a save passes it over: the value must be absent from the registry and
    // must not come back in the second object.
    options.m_SkinDirectory = "/elsewhere";
    options.LoadSaveOptions(true);

    using registry::GetValue;
    // A missing value becomes an empty optional, which equals no number, so the check fails with a
    // message instead of dereferencing nothing.
    const auto dword = [](const std::optional<RegValue>& v) {
        return v ? v->AsDword() : std::nullopt;
    };
    const auto text = [](const std::optional<RegValue>& v) {
        return v ? v->AsString() : std::nullopt;
    };
    const RegHive hkcu = RegHive::CurrentUser;
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Settings\\Options", "ProjectDir")), "/home/u/projects");
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Options", "SaveInterval")), 12u);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Options", "WndMenuMaxEntries")), 4u);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Tip", "FilePos")), 0u);
    // An empty text is still written. A missing value would give an empty optional, which does not
    // equal "".
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Tip", "TimeStamp")), "");
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Session", "LastProject")), "/home/u/projects/a/a.osp");
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorColor0")), 0x00FF8000u);
    // Colour 13 was not set, so it is stored as CLR_AUTOMATIC, with all 32 bits on.
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorColor13")), 0xFFFFFFFFu);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\FindInFiles", "OutputBuffer")), 1u);
    const auto font = GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorFont");
    // Has to be fatal, because the next lines dereference the optional.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->type, REG_BINARY);
    // Fatal as well: the memcmp below reads 60 bytes from the stored data.
    ASSERT_EQ(font->data.size(), 60u);
    // Compares the whole record, including the bytes behind the zero of the face name, which a
    // comparison of the fields as text would miss.
    EXPECT_EQ(std::memcmp(font->data.data(), &options.m_EditorFont, 60), 0);
    const auto navigator = GetValue(hkcu, kApp + "\\Settings", "NavigatorFont");
    ASSERT_TRUE(navigator);
    EXPECT_EQ(navigator->data.size(), 60u);
    EXPECT_FALSE(GetValue(hkcu, kApp + "\\Settings", "SkinDirectory"));
    EXPECT_FALSE(GetValue(hkcu, kApp + "\\Settings", "SkinURL"));

    // A fresh object, so the values can only come from the registry and not from the assignments
    // above.
    COptions loaded;
    loaded.LoadSaveOptions(false);
    EXPECT_EQ(loaded.m_ProjectDir, "/home/u/projects");
    EXPECT_EQ(loaded.m_SaveInterval, 12);
    EXPECT_EQ(loaded.m_EditorColor[0], 0x00FF8000u);
    EXPECT_EQ(loaded.m_EditorColor[1], CLR_AUTOMATIC);
    EXPECT_EQ(loaded.m_EditorTabWidth, 4);
    EXPECT_EQ(std::memcmp(&loaded.m_EditorFont, &options.m_EditorFont, 60), 0);
    EXPECT_NE(loaded.m_SkinDirectory, "/elsewhere");
}

// Plants unsuitable values and then loads once. A wrong size or type gives the default, while a
// font of the right size with a faulty name keeps its other fields.
TEST_F(OptionsTest, StoredValuesOfTheWrongShapeGiveDefaults)
{
    const RegHive hkcu = RegHive::CurrentUser;
    // A font value of the wrong size, a string where a DWORD belongs, a DWORD where a string
    // belongs; and a face name that does not end within its field.
    const std::string tooLong(61, 'x');
    // One byte more than a font record; the 5 bytes for OutputFont test the other side of the
    // size. Planting is asserted because a value that was never stored would also give the
    // default, and the test would prove nothing.
    ASSERT_TRUE(registry::SetValue(hkcu, kApp + "\\Settings\\Editor", "EditorFont",
                                   RegValue::Binary(tooLong.data(), tooLong.size())));
    ASSERT_TRUE(
        registry::SetValue(hkcu, kApp + "\\Settings", "OutputFont", RegValue::Binary("short", 5)));
    LOGFONTA unterminated = MakePointFont(90, "");
    // Fills all 32 bytes, so no zero ends the name.
    std::memset(unterminated.lfFaceName, 'F', sizeof unterminated.lfFaceName);
    ASSERT_TRUE(registry::SetValue(hkcu, kApp + "\\Settings", "NavigatorFont",
                                   RegValue::Binary(&unterminated, sizeof unterminated)));
    // The text is not converted to a number: the load must give the default 5 and not 9.
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Settings\\Options", "SaveInterval", "9"));
    ASSERT_TRUE(registry::SetDword(hkcu, kApp + "\\Settings\\Options", "ProjectDir", 3));
    // A well-formed value among the faulty ones: the skin address is read from the registry
    // although a save does not write it.
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Settings", "SkinURL", "http://skins/"));
    // A last project longer than any path names none.
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Session", "LastProject",
                                    "/" + std::string(PATH_MAX, 'p')));

    COptions options;
    options.LoadSaveOptions(false);
    EXPECT_STREQ(options.m_EditorFont.lfFaceName, "Courier");
    EXPECT_STREQ(options.m_OutputFont.lfFaceName, "Courier");
    // The load keeps 31 of the 32 letters and ends the name with a zero, without which strlen
    // would run past the field.
    EXPECT_EQ(std::strlen(options.m_NavigatorFont.lfFaceName), 31u);
    // Shows that only the name was mended and that the record was not replaced by the default
    // font.
    EXPECT_EQ(options.m_NavigatorFont.lfHeight, unterminated.lfHeight);
    EXPECT_EQ(options.m_SaveInterval, 5);
    EXPECT_EQ(options.m_ProjectDir, "");
    EXPECT_EQ(options.m_SkinURL, "http://skins/");
    // The stored text has PATH_MAX + 1 characters, the slash and PATH_MAX letters, and is dropped
    // whole rather than cut.
    EXPECT_EQ(options.m_LastProject, "");
}

TEST_F(OptionsTest, EveryOptionHasItsSectionNameAndTypeAndTravelsInItsOwnField)
{
    // Every field gets a value of its own, so that a field saved under another field's name, or
    // loaded into another field, shows.
    COptions options;
    options.LoadSaveOptions(false);
    for (size_t i = 0; i < std::size(kIntOptions); ++i)
        options.*kIntOptions[i].field = OwnNumber(i);
    for (const TextOption& o : kTextOptions)
        options.*o.field = OwnText(o);
    for (const FontOption& f : kFontOptions)
        options.*f.field = MakePointFont(110, f.ownFace);
    // Colour i carries i + 1 in its third byte: 0x010000 for colour 0, 0x020000 for colour 1.
    // Adding 1 keeps colour 0 from being a plain zero.
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        options.m_EditorColor[i] = static_cast<COLORREF>(0x010000 * (i + 1));
    options.LoadSaveOptions(true);

    const RegHive hkcu = RegHive::CurrentUser;
    for (size_t i = 0; i < std::size(kIntOptions); ++i) {
        const IntOption& o = kIntOptions[i];
        const auto value = registry::GetValue(hkcu, kApp + "\\" + o.section, o.name);
        // Fatal, since the value is dereferenced next; the section and the name in the message
        // tell which row is missing.
        ASSERT_TRUE(value) << o.section << " " << o.name;
        EXPECT_EQ(value->type, static_cast<uint32_t>(REG_DWORD)) << o.name;
        EXPECT_EQ(value->AsDword(), static_cast<uint32_t>(OwnNumber(i))) << o.name;
    }
    for (const TextOption& o : kTextOptions) {
        const auto value = registry::GetValue(hkcu, kApp + "\\" + o.section, o.name);
        ASSERT_TRUE(value) << o.section << " " << o.name;
        EXPECT_EQ(value->type, static_cast<uint32_t>(REG_SZ)) << o.name;
        EXPECT_EQ(value->AsString(), OwnText(o)) << o.name;
    }
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i) {
        // The index is appended without padding, as in EditorColor0 and EditorColor13.
        const std::string name = "EditorColor" + std::to_string(i);
        EXPECT_EQ(registry::GetDword(hkcu, kApp + "\\Settings\\Editor", name),
                  static_cast<uint32_t>(0x010000 * (i + 1)))
            << name;
    }
    for (const FontOption& f : kFontOptions) {
        const auto value = registry::GetValue(hkcu, kApp + "\\" + f.section, f.name);
        ASSERT_TRUE(value) << f.name;
        EXPECT_EQ(value->type, REG_BINARY) << f.name;
        // The memcpy below reads a whole LOGFONTA, so the size must be settled first.
        ASSERT_EQ(value->data.size(), sizeof(LOGFONTA)) << f.name;
        LOGFONTA stored;
        // Copied into a real LOGFONTA, because the stored bytes are not an object of that type to
        // be read in place.
        std::memcpy(&stored, value->data.data(), sizeof stored);
        EXPECT_STREQ(stored.lfFaceName, f.ownFace) << f.name;
    }

    // Loading brings every value back into its own field.
    COptions loaded;
    loaded.LoadSaveOptions(false);
    for (size_t i = 0; i < std::size(kIntOptions); ++i)
        EXPECT_EQ(loaded.*kIntOptions[i].field, OwnNumber(i)) << kIntOptions[i].name;
    for (const TextOption& o : kTextOptions)
        EXPECT_EQ(loaded.*o.field, OwnText(o)) << o.name;
    // The face is enough to tell the three fonts apart; the save test above compares a loaded font
    // byte for byte.
    for (const FontOption& f : kFontOptions)
        EXPECT_STREQ((loaded.*f.field).lfFaceName, f.ownFace) << f.name;
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        EXPECT_EQ(loaded.m_EditorColor[i], static_cast<COLORREF>(0x010000 * (i + 1))) << i;
}
