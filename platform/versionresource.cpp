// Reading a program's version block into the fixed part and the strings of one translation.
#include "versionresource.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// Loads a program's version block and keeps its fixed part and strings for the getters.
// LoadFromModule finds the path of a program file for LoadFromFile, which reads the block and
// passes it with the user's language to LoadFromBlock. That method queries the fixed part, picks a
// translation and looks up each string in its table. These names must stay in the order of
// StringIndex, because one index selects both the name to query and the slot in m_strings.
const char* const CVersionResource::STRING_NAMES[STRING_COUNT] = {
    "CompanyName",    "FileDescription",  "FileVersion",  "InternalName",
    "LegalCopyright", "OriginalFileName", "ProductName",  "ProductVersion",
    "Comments",       "LegalTrademarks",  "PrivateBuild", "SpecialBuild"};

// During construction this runs the Reset of this class, not an override in a derived one.
CVersionResource::CVersionResource()
{
    Reset();
}

CVersionResource::~CVersionResource() = default;

void CVersionResource::Reset()
{
    m_fixed = VS_FIXEDFILEINFO{};
    for (std::string& text : m_strings)
        text.clear();
}

// When no path can be found it returns before any Reset, so values from an earlier load remain.
bool CVersionResource::LoadFromModule(const void* address)
{
    std::string path;
    if (address == nullptr) {
        std::vector<char> buffer(PATH_MAX + 1);
        // readlink adds no terminator, so the path is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0)
            return false;
        path.assign(buffer.data(), static_cast<size_t>(n));
    } else {
        Dl_info info{};
        // dladdr returns 0 on failure. For an address inside a shared library the name is that of
        // the library, not of the running program.
        if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
            return false;
        path = info.dli_fname;
    }
    return LoadFromFile(path);
}

bool CVersionResource::LoadFromFile(const std::string& path)
{
    Reset();
    std::vector<uint8_t> block;
    if (GetFileVersionInfoSize(path) == 0 || !GetFileVersionInfo(path, block))
        return false;
    return LoadFromBlock(block.data(), block.size(), GetUserDefaultLangID());
}

// True means that a block was given, not that it held anything: parts that are not found stay zero
// or empty.
bool CVersionResource::LoadFromBlock(const uint8_t* block, size_t size, uint16_t userLanguage)
{
    Reset();
    if (!block || size == 0)
        return false;
    // Copied rather than cast, since the value points into plain bytes with no promise of
    // alignment. A value of another size is ignored.
    if (const auto fixed = VerQueryValue(block, size, "\\");
        fixed && fixed->size == sizeof(VS_FIXEDFILEINFO))
        std::memcpy(&m_fixed, fixed->data, sizeof m_fixed);

    const auto list = VerQueryValue(block, size, "\\VarFileInfo\\Translation");
    if (!list || list->size < 4)
        return true; // no string table can be named: every string stays empty
    // Bytes after the last full group of four are dropped. The check above guarantees at least one
    // entry, which the indexing below needs because ChooseTranslation falls back to 0.
    std::vector<uint32_t> translations(list->size / 4);
    for (size_t i = 0; i < translations.size(); ++i) {
        const uint8_t* p = list->data + 4 * i;
        translations[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    const uint32_t chosen = translations[ChooseTranslation(translations, userLanguage)];
    char prefix[40];
    // 0x04B00409 gives "\StringFileInfo\040904B0\": language first, then code page, each as four
    // digits.
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", chosen & 0xFFFF,
                  chosen >> 16);
    for (int i = 0; i < STRING_COUNT; ++i)
        if (const auto value = VerQueryValue(block, size, prefix + std::string(STRING_NAMES[i])))
            m_strings[i] = VersionText(*value);
    return true;
}

size_t CVersionResource::ChooseTranslation(const std::vector<uint32_t>& translations,
                                           uint16_t userLanguage)
{
    auto first = [&](auto match) -> std::optional<size_t> {
        for (size_t i = 0; i < translations.size(); ++i)
            if (match(static_cast<uint16_t>(translations[i] & 0xFFFF)))
                return i;
        return std::nullopt;
    };
    // The order is the priority. For user language 0x0C07 and translations 0x0409 and 0x0407, the
    // exact match fails and the second attempt finds index 1 by the shared low byte 07.
    const auto attempts = {
        first([&](uint16_t lang) { return lang == userLanguage; }),
        first([&](uint16_t lang) { return (lang & 0xFF) == (userLanguage & 0xFF); }),
        first([](uint16_t lang) { return lang == 0; }),
        first([](uint16_t lang) { return (lang & 0xFF) == 0; }),
        first([](uint16_t lang) { return lang == 9; }),
        first([](uint16_t lang) { return (lang & 0xFF) == 9; }),
    };
    for (const auto& attempt : attempts)
        if (attempt)
            return *attempt;
    return 0;
}

// Parts count from the least significant end: with MS 0x00010002 and LS 0x00030004, parts 3, 2, 1
// and 0 are 1, 2, 3 and 4.
uint16_t CVersionResource::GetFileVersion(int part) const
{
    switch (part) {
    case 0:
        return static_cast<uint16_t>(m_fixed.dwFileVersionLS & 0xFFFF);
    case 1:
        return static_cast<uint16_t>(m_fixed.dwFileVersionLS >> 16);
    case 2:
        return static_cast<uint16_t>(m_fixed.dwFileVersionMS & 0xFFFF);
    case 3:
        return static_cast<uint16_t>(m_fixed.dwFileVersionMS >> 16);
    default:
        return 0;
    }
}

uint16_t CVersionResource::GetProductVersion(int part) const
{
    switch (part) {
    case 0:
        return static_cast<uint16_t>(m_fixed.dwProductVersionLS & 0xFFFF);
    case 1:
        return static_cast<uint16_t>(m_fixed.dwProductVersionLS >> 16);
    case 2:
        return static_cast<uint16_t>(m_fixed.dwProductVersionMS & 0xFFFF);
    case 3:
        return static_cast<uint16_t>(m_fixed.dwProductVersionMS >> 16);
    default:
        return 0;
    }
}

std::time_t CVersionResource::GetFileDate() const
{
    const uint64_t fileTime =
        (static_cast<uint64_t>(m_fixed.dwFileDateMS) << 32) | m_fixed.dwFileDateLS;
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr int64_t EPOCH_DIFFERENCE = 11644473600LL;
    // The subtraction is signed, so dates before 1970 come out negative. A block without a date
    // gives -11644473600, not 0.
    return static_cast<std::time_t>(static_cast<int64_t>(fileTime / 10000000u) - EPOCH_DIFFERENCE);
}
