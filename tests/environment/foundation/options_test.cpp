// Tests of the options record: defaults on an empty registry, the values and types that a save
// writes, fonts as 60-byte records, and the skin settings that are never written.
#include "options.h"

#include "nativefs.h"
#include "pathhelpers.h"
#include "registrystore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string kApp = OSW_APPLICATION_KEY;

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/optionsXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        setenv("OSTRAKINE_HKCU", (m_dir + "/user.reg").c_str(), 1);
        setenv("OSTRAKINE_HKLM", (m_dir + "/machine.reg").c_str(), 1);
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + m_dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        unsetenv("OSTRAKINE_HKCU");
        unsetenv("OSTRAKINE_HKLM");
    }
    std::string m_dir;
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

    COptions options;
    options.LoadSaveOptions(false);
    EXPECT_STREQ(options.m_EditorFont.lfFaceName, "Courier");
    EXPECT_STREQ(options.m_OutputFont.lfFaceName, "Courier");
    EXPECT_EQ(std::strlen(options.m_NavigatorFont.lfFaceName), 31u);
    EXPECT_EQ(options.m_NavigatorFont.lfHeight, unterminated.lfHeight);
    EXPECT_EQ(options.m_SaveInterval, 5);
    EXPECT_EQ(options.m_ProjectDir, "");
    EXPECT_EQ(options.m_SkinURL, "http://skins/");
}
