// The options record of osw.
#include "options.h"

#include "nativefs.h"
#include "pathhelpers.h"
#include "pathlimit.h"
#include "registrystore.h"

#include <cstring>

// Ties each option field to a registry section, a value name and a default in one list of calls,
// which LoadSaveOptions runs in either direction. The Profile methods pass through ReadValue and
// WriteValue, which work on the tree in m_tree while it is set and on the registry directly
// otherwise. LoadSaveOptions sets m_tree for the length of its run, so two runs on one record must
// not overlap. A fresh record holds zeros, not the defaults listed here, so load before the first
// save or those zeros are stored.
COptions theOptions;

namespace
{

std::string SectionKey(const char* section)
{
    return std::string(OSW_APPLICATION_KEY) + "\\" + section;
}

const RegValue* FindValue(const RegHiveTree& tree, const char* section, const char* name)
{
    const RegKeyNode* key = tree.Root().FindKey(SectionKey(section));
    return key ? key->FindValue(name) : nullptr;
}

std::optional<RegValue> ReadValue(const RegHiveTree* tree, const char* section, const char* name)
{
    // With a tree set, a value missing from it counts as missing; the registry is not asked as
    // well. The value is copied out, so the result does not depend on the tree.
    if (tree) {
        const RegValue* value = FindValue(*tree, section, name);
        return value ? std::optional<RegValue>(*value) : std::nullopt;
    }
    return registry::GetValue(RegHive::CurrentUser, SectionKey(section), name);
}

void WriteValue(RegHiveTree* tree, const char* section, const char* name, RegValue value)
{
    if (tree) {
        tree->Root().CreateKey(SectionKey(section)).SetValue(name, std::move(value));
        return;
    }
    registry::SetValue(RegHive::CurrentUser, SectionKey(section), name, value);
}

} // namespace

COptions::COptions() = default;

void COptions::ProfileInt(const char* section, const char* name, int& field, bool save, int def)
{
    if (save) {
        // Negative numbers survive the unsigned DWORD: -1 is stored as 0xFFFFFFFF and the cast on
        // load turns it back into -1.
        WriteValue(m_tree, section, name, RegValue::Dword(static_cast<uint32_t>(field)));
        return;
    }
    const auto value = ReadValue(m_tree, section, name);
    const auto dword = value ? value->AsDword() : std::nullopt;
    field = dword ? static_cast<int>(*dword) : def;
}

void COptions::ProfileString(const char* section, const char* name, std::string& field, bool save,
                             const std::string& def)
{
    if (save) {
        WriteValue(m_tree, section, name, RegValue::String(field));
        return;
    }
    const auto value = ReadValue(m_tree, section, name);
    const auto text = value ? value->AsString() : std::nullopt;
    field = text ? *text : def;
}

// Both buffer and def must hold at least size bytes, since either may be copied whole.
void COptions::ProfileBinary(const char* section, const char* name, void* buffer, bool save,
                             size_t size, const void* def)
{
    if (save) {
        WriteValue(m_tree, section, name, RegValue::Binary(buffer, size));
        return;
    }
    const auto value = ReadValue(m_tree, section, name);
    // Only a value of exactly the field's size is taken: a longer one would not fit, and a
    // shorter one would leave part of the description undefined.
    if (value && value->data.size() == size)
        std::memcpy(buffer, value->data.data(), size);
    else
        std::memcpy(buffer, def, size);
}

namespace
{

// A stored face name is outside input: it always ends within its field.
void TerminateFaceName(LOGFONTA& font)
{
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

} // namespace

void COptions::LoadSaveOptions(bool save)
{
    // One list serves both directions, so a section, name or default cannot differ between load
    // and save, and a new option needs a single call here.
    const auto handleAll = [this, save] {
        ProfileString("Settings\\Options", "ProjectDir", m_ProjectDir, save, "");
        ProfileInt("Settings\\Options", "SaveBeforeCompilation", m_SaveBeforeCompilation, save, 1);
        ProfileInt("Settings\\Options", "WndMenuMaxEntries", m_WndMenuMaxEntries, save, 4);
        ProfileInt("Settings\\Options", "ShowSplash", m_ShowSplash, save, 1);
        ProfileInt("Settings\\Options", "SaveAutomatic", m_SaveAutomatic, save, 1);
        ProfileInt("Settings\\Options", "SaveInterval", m_SaveInterval, save, 5);
        ProfileInt("Settings\\Options", "OpenDocWndMaximized", m_OpenDocWndMaximized, save, 0);
        ProfileInt("Tip", "StartUp", m_StartUp, save, 1);
        ProfileInt("Tip", "FilePos", m_FilePos, save, 0);
        ProfileString("Tip", "TimeStamp", m_TimeStamp, save, "");
        ProfileInt("Session", "LoadLastProject", m_LoadLastProject, save, 1);
        ProfileString("Session", "LastProject", m_LastProject, save, "");
        // A value longer than any path names no project.
        if (!save && !IsPossiblePathLength(m_LastProject))
            m_LastProject.clear();

        // At 96 pixels per inch these heights are -13 for 10 point and -10 for 8 point (96 * 80 /
        // 720, rounded down).
        const LOGFONTA courier = MakePointFont(100, "Courier");
        const LOGFONTA sansSerif = MakePointFont(80, "MS Sans Serif");
        ProfileBinary("Settings\\Editor", "EditorFont", &m_EditorFont, save, sizeof(LOGFONTA),
                      &courier);
        ProfileBinary("Settings", "OutputFont", &m_OutputFont, save, sizeof(LOGFONTA), &courier);
        ProfileBinary("Settings", "NavigatorFont", &m_NavigatorFont, save, sizeof(LOGFONTA),
                      &sansSerif);
        // Any 60 stored bytes pass the size test in ProfileBinary, so a loaded name may lack its
        // final null. This must run before the names are used as C strings.
        if (!save) {
            TerminateFaceName(m_EditorFont);
            TerminateFaceName(m_OutputFont);
            TerminateFaceName(m_NavigatorFont);
        }

        ProfileInt("Settings\\Editor", "EditorTabWidth", m_EditorTabWidth, save, 8);
        for (int i = 0; i < EDITOR_COLOR_COUNT; ++i) {
            const std::string name = "EditorColor" + std::to_string(i);
            // ProfileInt needs an int to refer to, while the slot is unsigned. The default -1
            // becomes 0xFFFFFFFF on the way back, which is CLR_AUTOMATIC; on a save the slot gets
            // its own value again.
            int colour = static_cast<int>(m_EditorColor[i]);
            ProfileInt("Settings\\Editor", name.c_str(), colour, save, -1);
            m_EditorColor[i] = static_cast<COLORREF>(colour);
        }
        ProfileInt("Settings\\Editor", "ViewWhitespaces", m_ViewWhitespaces, save, 0);

        ProfileString("Settings\\FindInFiles", "FileTypes", m_FileTypes, save, "");
        ProfileInt("Settings\\FindInFiles", "FindWholeWords", m_FindWholeWords, save, 0);
        ProfileInt("Settings\\FindInFiles", "CaseSensitive", m_CaseSensitive, save, 0);
        ProfileInt("Settings\\FindInFiles", "FindRegularExpression", m_FindRegularExpression, save,
                   0);
        ProfileInt("Settings\\FindInFiles", "IncludeSubFolders", m_IncludeSubFolders, save, 1);
        ProfileInt("Settings\\FindInFiles", "OutputBuffer", m_OutputBuffer, save, 0);

        // The skin settings are only ever read: a change in the registry takes effect at the
        // next start.
        if (!save) {
            // For a program at /opt/osw/osw this gives /opt/osw/Skins.
            const std::string skins =
                JoinPath(GetPathDirectory(nativefs::GetExecutablePath()), "Skins");
            ProfileString("Settings", "SkinDirectory", m_SkinDirectory, false, skins);
            ProfileString("Settings", "SkinURL", m_SkinURL, false, DEFAULT_SKIN_URL);
        }
    };

    if (save) {
        registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
            // The tree belongs to the update, so the pointer is set only inside this callback and
            // cleared before it returns; left set, it would send later Profile calls to a tree
            // that may be gone.
            m_tree = &tree;
            handleAll();
            m_tree = nullptr;
            return true;
        });
        return;
    }
    std::optional<RegHiveTree> snapshot = registry::Load(RegHive::CurrentUser);
    // An unreadable hive gives every default.
    RegHiveTree empty;
    // An empty tree rather than a null pointer: null would make ReadValue go to the registry again
    // for each option. Both trees are locals, hence the reset after the run.
    m_tree = snapshot ? &*snapshot : &empty;
    handleAll();
    m_tree = nullptr;
}
