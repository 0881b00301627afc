// Version blocks: finding the one that the build embeds in a program file, and reading its values
// with every length and offset checked against the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The section of a program file that holds its version block.
inline constexpr const char* VERSION_SECTION = ".ostrakine_version";
// A version block's length is a 16-bit count.
inline constexpr size_t MAX_VERSION_BLOCK = 0xFFFF;

// The 52-byte fixed part of a version block.
struct VS_FIXEDFILEINFO {
    uint32_t dwSignature;
    uint32_t dwStrucVersion;
    uint32_t dwFileVersionMS;
    uint32_t dwFileVersionLS;
    uint32_t dwProductVersionMS;
    uint32_t dwProductVersionLS;
    uint32_t dwFileFlagsMask;
    uint32_t dwFileFlags;
    uint32_t dwFileOS;
    uint32_t dwFileType;
    uint32_t dwFileSubtype;
    uint32_t dwFileDateMS;
    uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the fixed part is 52 bytes");
inline constexpr uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;

// Reads exactly count bytes at offset into buffer; false when it cannot.
using FileReader = std::function<bool(uint64_t offset, void* buffer, size_t count)>;

struct CFileRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Where the named section of an ELF file (either class, little-endian) lies; nothing when the
// file is no such file, has no such section, or its headers do not hold together.
std::optional<CFileRange> FindElfSection(const FileReader& read, uint64_t fileSize,
                                         const std::string& name);

// The length of the file's version block, 0 when it has none or cannot be read.
uint32_t GetFileVersionInfoSize(const std::string& path);
// The file's version block; false when it has none or cannot be read.
bool GetFileVersionInfo(const std::string& path, std::vector<uint8_t>& block);

// One value of a version block: "\" is the fixed part, "\VarFileInfo\Translation" the list of
// translations, "\StringFileInfo\040904B0\ProductVersion" a string (UTF-16, text true). Names
// compare without regard to case. The value lies inside the block.
struct CVersionValue {
    const uint8_t* data = nullptr;
    size_t size = 0; // bytes
    bool text = false;
};
std::optional<CVersionValue> VerQueryValue(const uint8_t* block, size_t size,
                                           const std::string& subBlock);

// A text value as UTF-8, up to its terminator or its end.
std::string VersionText(const CVersionValue& value);

// The user's language as a language identifier (primary language in the low 10 bits, the
// sub-language above), from LC_ALL, LC_MESSAGES or LANG; the C locale counts as English (US).
uint16_t GetUserDefaultLangID();
uint16_t LangIdFromLocale(const std::string& locale);
