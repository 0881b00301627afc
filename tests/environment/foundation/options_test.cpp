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

namespace {

const std::string kApp = OSW_APPLICATION_KEY;

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }
    testsupport::RegistrySandbox m_registry;
};

} // namespace

TEST_F(OptionsTest, EmptyRegistryGivesTheDefaults)
{
    COptions options;
    options.LoadSaveOptions(false);
    EXPECT_EQ(options.m_ProjectDir, "");
    EXPECT_EQ(options.m_SaveBeforeCompilation, 1);
    EXPECT_EQ(options.m_WndMenuMaxEntries, 4);
    EXPECT_EQ(options.m_ShowSplash, 1);
    EXPECT_EQ(options.m_SaveAutomatic, 1);
    EXPECT_EQ(options.m_SaveInterval, 5);
    EXPECT_EQ(options.m_OpenDocWndMaximized, 0);
    EXPECT_EQ(options.m_StartUp, 1);
    EXPECT_EQ(options.m_FilePos, 0);
    EXPECT_EQ(options.m_TimeStamp, "");
    EXPECT_EQ(options.m_LoadLastProject, 1);
    EXPECT_EQ(options.m_LastProject, "");
    EXPECT_EQ(options.m_EditorTabWidth, 8);
    for (COLORREF colour : options.m_EditorColor)
        EXPECT_EQ(colour, CLR_AUTOMATIC);
    EXPECT_EQ(options.m_ViewWhitespaces, 0);
    EXPECT_EQ(options.m_FileTypes, "");
    EXPECT_EQ(options.m_FindWholeWords, 0);
    EXPECT_EQ(options.m_CaseSensitive, 0);
    EXPECT_EQ(options.m_FindRegularExpression, 0);
    EXPECT_EQ(options.m_IncludeSubFolders, 1);
    EXPECT_EQ(options.m_OutputBuffer, 0);
    EXPECT_STREQ(options.m_EditorFont.lfFaceName, "Courier");
    EXPECT_EQ(options.m_EditorFont.lfHeight, -13);  // 10 points on a 96-dpi screen
    EXPECT_STREQ(options.m_OutputFont.lfFaceName, "Courier");
    EXPECT_STREQ(options.m_NavigatorFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(options.m_NavigatorFont.lfHeight, -10);
    EXPECT_EQ(options.m_SkinDirectory,
              JoinPath(GetPathDirectory(nativefs::GetExecutablePath()), "Skins"));
    EXPECT_EQ(options.m_SkinURL, DEFAULT_SKIN_URL);
    // Nothing was written by loading.
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, kApp));
}

TEST_F(OptionsTest, SaveWritesEveryOptionButTheSkinsAndLoadReadsThemBack)
{
    COptions options;
    options.LoadSaveOptions(false);
    options.m_ProjectDir = "/home/u/projects";
    options.m_SaveInterval = 12;
    options.m_LastProject = "/home/u/projects/a/a.osp";
    options.m_EditorColor[0] = 0x00FF8000;
    options.m_EditorTabWidth = 4;
    options.m_OutputBuffer = 1;
    options.m_EditorFont = MakePointFont(120, "Monospace");
    options.m_SkinDirectory = "/elsewhere";
    options.LoadSaveOptions(true);

    using registry::GetValue;
    const auto dword = [](const std::optional<RegValue>& v) {
        return v ? v->AsDword() : std::nullopt;
    };
    const auto text = [](const std::optional<RegValue>& v) {
        return v ? v->AsString() : std::nullopt;
    };
    const RegHive hkcu = RegHive::CurrentUser;
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Settings\\Options", "ProjectDir")),
              "/home/u/projects");
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Options", "SaveInterval")), 12u);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Options", "WndMenuMaxEntries")), 4u);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Tip", "FilePos")), 0u);
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Tip", "TimeStamp")), "");
    EXPECT_EQ(text(GetValue(hkcu, kApp + "\\Session", "LastProject")),
              "/home/u/projects/a/a.osp");
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorColor0")), 0x00FF8000u);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorColor13")), 0xFFFFFFFFu);
    EXPECT_EQ(dword(GetValue(hkcu, kApp + "\\Settings\\FindInFiles", "OutputBuffer")), 1u);
    const auto font = GetValue(hkcu, kApp + "\\Settings\\Editor", "EditorFont");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->type, REG_BINARY);
    ASSERT_EQ(font->data.size(), 60u);
    EXPECT_EQ(std::memcmp(font->data.data(), &options.m_EditorFont, 60), 0);
    const auto navigator = GetValue(hkcu, kApp + "\\Settings", "NavigatorFont");
    ASSERT_TRUE(navigator);
    EXPECT_EQ(navigator->data.size(), 60u);
    EXPECT_FALSE(GetValue(hkcu, kApp + "\\Settings", "SkinDirectory"));
    EXPECT_FALSE(GetValue(hkcu, kApp + "\\Settings", "SkinURL"));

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

TEST_F(OptionsTest, StoredValuesOfTheWrongShapeGiveDefaults)
{
    const RegHive hkcu = RegHive::CurrentUser;
    // A font value of the wrong size, a string where a DWORD belongs, a DWORD where a string
    // belongs; and a face name that does not end within its field.
    const std::string tooLong(61, 'x');
    ASSERT_TRUE(registry::SetValue(hkcu, kApp + "\\Settings\\Editor", "EditorFont",
                                   RegValue::Binary(tooLong.data(), tooLong.size())));
    ASSERT_TRUE(registry::SetValue(hkcu, kApp + "\\Settings", "OutputFont",
                                   RegValue::Binary("short", 5)));
    LOGFONTA unterminated = MakePointFont(90, "");
    std::memset(unterminated.lfFaceName, 'F', sizeof unterminated.lfFaceName);
    ASSERT_TRUE(registry::SetValue(hkcu, kApp + "\\Settings", "NavigatorFont",
                                   RegValue::Binary(&unterminated, sizeof unterminated)));
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Settings\\Options", "SaveInterval", "9"));
    ASSERT_TRUE(registry::SetDword(hkcu, kApp + "\\Settings\\Options", "ProjectDir", 3));
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Settings", "SkinURL", "http://skins/"));
    // A last project longer than any path names none.
    ASSERT_TRUE(registry::SetString(hkcu, kApp + "\\Session", "LastProject",
                                    "/" + std::string(PATH_MAX, 'p')));

    COptions options;
    options.LoadSaveOptions(false);
    EXPECT_STREQ(options.m_EditorFont.lfFaceName, "Courier");
    EXPECT_STREQ(options.m_OutputFont.lfFaceName, "Courier");
    EXPECT_EQ(std::strlen(options.m_NavigatorFont.lfFaceName), 31u);
    EXPECT_EQ(options.m_NavigatorFont.lfHeight, unterminated.lfHeight);
    EXPECT_EQ(options.m_SaveInterval, 5);
    EXPECT_EQ(options.m_ProjectDir, "");
    EXPECT_EQ(options.m_SkinURL, "http://skins/");
    EXPECT_EQ(options.m_LastProject, "");
}

TEST_F(OptionsTest, EveryOptionHasItsSectionNameAndTypeAndTravelsInItsOwnField)
{
    // Every field gets a value of its own, so that a field saved under another field's name, or
    // loaded into another field, shows.
    COptions options;
    options.LoadSaveOptions(false);
    options.m_ProjectDir = "project dir";
    options.m_SaveBeforeCompilation = 101;
    options.m_WndMenuMaxEntries = 102;
    options.m_ShowSplash = 103;
    options.m_SaveAutomatic = 104;
    options.m_SaveInterval = 105;
    options.m_OpenDocWndMaximized = 106;
    options.m_StartUp = 107;
    options.m_FilePos = 108;
    options.m_TimeStamp = "Thu Dec 17 05:20:48 2026";
    options.m_LoadLastProject = 109;
    options.m_LastProject = "last project";
    options.m_EditorFont = MakePointFont(110, "Editor Face");
    options.m_OutputFont = MakePointFont(120, "Output Face");
    options.m_NavigatorFont = MakePointFont(130, "Navigator Face");
    options.m_EditorTabWidth = 111;
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        options.m_EditorColor[i] = static_cast<COLORREF>(0x010000 * (i + 1));
    options.m_ViewWhitespaces = 112;
    options.m_FileTypes = "file types";
    options.m_FindWholeWords = 113;
    options.m_CaseSensitive = 114;
    options.m_FindRegularExpression = 115;
    options.m_IncludeSubFolders = 116;
    options.m_OutputBuffer = 117;
    options.LoadSaveOptions(true);

    struct Entry {
        const char* section;
        const char* name;
        uint32_t type;
        std::string text;  // strings
        uint32_t number;   // DWORDs
    };
    const Entry entries[] = {
        {"Settings\\Options", "ProjectDir", REG_SZ, "project dir", 0},
        {"Settings\\Options", "SaveBeforeCompilation", REG_DWORD, "", 101},
        {"Settings\\Options", "WndMenuMaxEntries", REG_DWORD, "", 102},
        {"Settings\\Options", "ShowSplash", REG_DWORD, "", 103},
        {"Settings\\Options", "SaveAutomatic", REG_DWORD, "", 104},
        {"Settings\\Options", "SaveInterval", REG_DWORD, "", 105},
        {"Settings\\Options", "OpenDocWndMaximized", REG_DWORD, "", 106},
        {"Tip", "StartUp", REG_DWORD, "", 107},
        {"Tip", "FilePos", REG_DWORD, "", 108},
        {"Tip", "TimeStamp", REG_SZ, "Thu Dec 17 05:20:48 2026", 0},
        {"Session", "LoadLastProject", REG_DWORD, "", 109},
        {"Session", "LastProject", REG_SZ, "last project", 0},
        {"Settings\\Editor", "EditorTabWidth", REG_DWORD, "", 111},
        {"Settings\\Editor", "ViewWhitespaces", REG_DWORD, "", 112},
        {"Settings\\FindInFiles", "FileTypes", REG_SZ, "file types", 0},
        {"Settings\\FindInFiles", "FindWholeWords", REG_DWORD, "", 113},
        {"Settings\\FindInFiles", "CaseSensitive", REG_DWORD, "", 114},
        {"Settings\\FindInFiles", "FindRegularExpression", REG_DWORD, "", 115},
        {"Settings\\FindInFiles", "IncludeSubFolders", REG_DWORD, "", 116},
        {"Settings\\FindInFiles", "OutputBuffer", REG_DWORD, "", 117},
    };
    const RegHive hkcu = RegHive::CurrentUser;
    for (const Entry& e : entries) {
        const auto value = registry::GetValue(hkcu, kApp + "\\" + e.section, e.name);
        ASSERT_TRUE(value) << e.section << " " << e.name;
        EXPECT_EQ(value->type, e.type) << e.name;
        if (e.type == REG_SZ)
            EXPECT_EQ(value->AsString(), e.text) << e.name;
        else
            EXPECT_EQ(value->AsDword(), e.number) << e.name;
    }
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i) {
        const std::string name = "EditorColor" + std::to_string(i);
        EXPECT_EQ(registry::GetDword(hkcu, kApp + "\\Settings\\Editor", name),
                  static_cast<uint32_t>(0x010000 * (i + 1)))
            << name;
    }
    const struct {
        const char* section;
        const char* name;
        const char* face;
    } fonts[] = {
        {"Settings\\Editor", "EditorFont", "Editor Face"},
        {"Settings", "OutputFont", "Output Face"},
        {"Settings", "NavigatorFont", "Navigator Face"},
    };
    for (const auto& f : fonts) {
        const auto value = registry::GetValue(hkcu, kApp + "\\" + f.section, f.name);
        ASSERT_TRUE(value) << f.name;
        EXPECT_EQ(value->type, REG_BINARY) << f.name;
        ASSERT_EQ(value->data.size(), sizeof(LOGFONTA)) << f.name;
        LOGFONTA stored;
        std::memcpy(&stored, value->data.data(), sizeof stored);
        EXPECT_STREQ(stored.lfFaceName, f.face) << f.name;
    }

    // Loading brings every value back into its own field.
    COptions loaded;
    loaded.LoadSaveOptions(false);
    EXPECT_EQ(loaded.m_ProjectDir, "project dir");
    EXPECT_EQ(loaded.m_SaveBeforeCompilation, 101);
    EXPECT_EQ(loaded.m_WndMenuMaxEntries, 102);
    EXPECT_EQ(loaded.m_ShowSplash, 103);
    EXPECT_EQ(loaded.m_SaveAutomatic, 104);
    EXPECT_EQ(loaded.m_SaveInterval, 105);
    EXPECT_EQ(loaded.m_OpenDocWndMaximized, 106);
    EXPECT_EQ(loaded.m_StartUp, 107);
    EXPECT_EQ(loaded.m_FilePos, 108);
    EXPECT_EQ(loaded.m_TimeStamp, "Thu Dec 17 05:20:48 2026");
    EXPECT_EQ(loaded.m_LoadLastProject, 109);
    EXPECT_EQ(loaded.m_LastProject, "last project");
    EXPECT_STREQ(loaded.m_EditorFont.lfFaceName, "Editor Face");
    EXPECT_STREQ(loaded.m_OutputFont.lfFaceName, "Output Face");
    EXPECT_STREQ(loaded.m_NavigatorFont.lfFaceName, "Navigator Face");
    EXPECT_EQ(loaded.m_EditorTabWidth, 111);
    for (int i = 0; i < EDITOR_COLOR_COUNT; ++i)
        EXPECT_EQ(loaded.m_EditorColor[i], static_cast<COLORREF>(0x010000 * (i + 1))) << i;
    EXPECT_EQ(loaded.m_ViewWhitespaces, 112);
    EXPECT_EQ(loaded.m_FileTypes, "file types");
    EXPECT_EQ(loaded.m_FindWholeWords, 113);
    EXPECT_EQ(loaded.m_CaseSensitive, 114);
    EXPECT_EQ(loaded.m_FindRegularExpression, 115);
    EXPECT_EQ(loaded.m_IncludeSubFolders, 116);
    EXPECT_EQ(loaded.m_OutputBuffer, 117);
}
