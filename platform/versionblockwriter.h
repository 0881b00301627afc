// Writing version blocks: the build embeds one in each program, and tests make their own.
#pragma once

#include "versioninfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CVersionStringTable {
    uint16_t language = 0x0409;
    uint16_t codePage = 1200;
    std::vector<std::pair<std::string, std::string>> strings; // name, value (ASCII or UTF-8)
};

// A block with the fixed part (none when fixed is null), one string table each and the list of
// translations (language in the low 16 bits, code page above).
std::vector<uint8_t> BuildVersionBlock(const VS_FIXEDFILEINFO* fixed,
                                       const std::vector<CVersionStringTable>& tables,
                                       const std::vector<uint32_t>& translations);

// The fixed part of a program's block for version major.minor.patch.tweak.
VS_FIXEDFILEINFO MakeFixedFileInfo(unsigned major, unsigned minor, unsigned patch, unsigned tweak);
