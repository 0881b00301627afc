// Every user option of osw in one record, loaded from and saved to the current user's registry
// hive below the application key.
#pragma once

#include "logfont.h"

#include <cstddef>
#include <cstdint>
#include <string>

class RegHiveTree;

using COLORREF = uint32_t; // 0x00BBGGRR

// The automatic colour of an editor colour slot.
inline constexpr COLORREF CLR_AUTOMATIC = 0xFFFFFFFFu;
inline constexpr int EDITOR_COLOR_COUNT = 14;

// The key of osw below the current user's hive: the maker's key, then the application's.
inline constexpr const char* OSW_APPLICATION_KEY =
    "Software\\Pellwick\\Ostrakine Development Environment";

class COptions
{
  public:
    COptions();

    // save false: loads every option, a missing value giving its default. save true: writes
    // every option but "SkinDirectory" and "SkinURL". Registry errors are not reported.
    void LoadSaveOptions(bool save);

    // One integer (a DWORD value) of the section below the application key.
    void ProfileInt(const char* section, const char* name, int& field, bool save, int def);
    // One string value of the section below the application key.
    void ProfileString(const char* section, const char* name, std::string& field, bool save,
                       const std::string& def);
    // size bytes as a binary value of the section below the application key; on load a value
    // that cannot be read or is not exactly size bytes gives the default bytes.
    void ProfileBinary(const char* section, const char* name, void* buffer, bool save, size_t size,
                       const void* def);

    int m_OpenDocWndMaximized = 0;
    std::string m_ProjectDir;
    int m_WndMenuMaxEntries = 0;
    int m_ShowSplash = 0;
    int m_StartUp = 0;
    int m_FilePos = 0;
    std::string m_TimeStamp;
    int m_SaveBeforeCompilation = 0;
    int m_SaveAutomatic = 0;
    int m_SaveInterval = 0;
    int m_LoadLastProject = 0;
    std::string m_LastProject;
    LOGFONTA m_EditorFont{};
    COLORREF m_EditorColor[EDITOR_COLOR_COUNT]{};
    int m_EditorTabWidth = 0;
    int m_ViewWhitespaces = 0;
    LOGFONTA m_NavigatorFont{};
    LOGFONTA m_OutputFont{};
    std::string m_FileTypes;
    int m_FindWholeWords = 0;
    int m_CaseSensitive = 0;
    int m_FindRegularExpression = 0;
    int m_IncludeSubFolders = 0;
    int m_OutputBuffer = 0;
    std::string m_SkinDirectory;
    std::string m_SkinURL;

  private:
    // While LoadSaveOptions runs: the hive being read or changed, so that one load reads one
    // snapshot and one save writes once.
    RegHiveTree* m_tree = nullptr;
};

// The options of osw.
extern COptions theOptions;

// The default of "SkinURL": no download address is set.
inline constexpr const char* DEFAULT_SKIN_URL = "";
