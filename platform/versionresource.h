// A reader of a program's version block: its fixed part and its twelve strings in the user's
// language (or the best translation the block has).
#pragma once

#include "versioninfo.h"

#include <ctime>
#include <string>

class CVersionResource
{
  public:
    // The strings in their order in the record.
    enum StringIndex {
        CompanyName,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        OriginalFileName,
        ProductName,
        ProductVersion,
        Comments,
        LegalTrademarks,
        PrivateBuild,
        SpecialBuild,
        STRING_COUNT
    };

    CVersionResource();
    virtual ~CVersionResource();
    virtual void Reset();

    // The version block of the program file that holds address (null: the running program).
    bool LoadFromModule(const void* address = nullptr);
    // The version block embedded in the program file at path.
    bool LoadFromFile(const std::string& path);
    // A version block in memory; the user's language chooses the string table.
    bool LoadFromBlock(const uint8_t* block, size_t size, uint16_t userLanguage);

    // The translation (language in the low 16 bits, code page above) that the strings are read
    // from: the user's language, the same primary language, neutral, English, else the first.
    static size_t ChooseTranslation(const std::vector<uint32_t>& translations,
                                    uint16_t userLanguage);

    const std::string& GetString(StringIndex index) const { return m_strings[index]; }
    const std::string& GetCompanyName() const { return m_strings[CompanyName]; }
    const std::string& GetFileDescription() const { return m_strings[FileDescription]; }
    const std::string& GetFileVersionString() const { return m_strings[FileVersion]; }
    const std::string& GetInternalName() const { return m_strings[InternalName]; }
    const std::string& GetLegalCopyright() const { return m_strings[LegalCopyright]; }
    const std::string& GetOriginalFileName() const { return m_strings[OriginalFileName]; }
    const std::string& GetProductName() const { return m_strings[ProductName]; }
    const std::string& GetProductVersion() const { return m_strings[ProductVersion]; }
    const std::string& GetComments() const { return m_strings[Comments]; }
    const std::string& GetLegalTrademarks() const { return m_strings[LegalTrademarks]; }
    const std::string& GetPrivateBuild() const { return m_strings[PrivateBuild]; }
    const std::string& GetSpecialBuild() const { return m_strings[SpecialBuild]; }

    // Part 0 is the low 16 bits of the less significant word, 1 its high 16 bits, 2 and 3 those
    // of the more significant word; any other part gives 0.
    uint16_t GetFileVersion(int part) const;
    uint16_t GetProductVersion(int part) const;
    uint32_t GetFileFlagsMask() const { return m_fixed.dwFileFlagsMask; }
    uint32_t GetFileFlags() const { return m_fixed.dwFileFlags; }
    uint32_t GetFileOS() const { return m_fixed.dwFileOS; }
    uint32_t GetFileType() const { return m_fixed.dwFileType; }
    uint32_t GetFileSubtype() const { return m_fixed.dwFileSubtype; }
    // The file date (100-nanosecond steps since 1601) in seconds since 1970.
    std::time_t GetFileDate() const;
    const VS_FIXEDFILEINFO& GetFixedInfo() const { return m_fixed; }

    static const char* const STRING_NAMES[STRING_COUNT];

  private:
    VS_FIXEDFILEINFO m_fixed{};
    std::string m_strings[STRING_COUNT];
};
