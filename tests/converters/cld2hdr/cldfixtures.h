// The CLD files behind the expected headers and the fuzz corpus.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cldbuilder.h"

namespace testsupport
{

// Sections of every memory code family, L memory with an even and an odd word count, repeated
// sections of P and L memory, sections that are passed over, and symbols named in the entry and
// in the string table.
inline CldBuilder MixedProgram()
{
    CldBuilder b;
    b.entry = 0x40;
    b.Section({.address = 0x100, .memoryCode = 0, .words = {0x00123456, 0x00A1B2C3}});
    b.Section({.address = 0x10, .memoryCode = 16, .words = {0x000001, 0x7FFFFF, 0xFF800000}});
    b.Section({.address = 0x20, .memoryCode = 21, .words = {0x000ABC}});
    b.Section(
        {.address = 0x30, .memoryCode = 3, .words = {0x111111, 0x222222, 0x333333, 0x444444}});
    b.Section({.address = 0x40,
               .memoryCode = 5,
               .words = {0x0000A0, 0x0000A1, 0x0000A2, 0x0000A3, 0x0000A4}});
    b.Section({.address = 0x200,
               .memoryCode = 27,
               .words = {0x0C0DE0},
               .blockLength = 4,
               .flags = 0x400});
    b.Section({.address = 0x300,
               .memoryCode = 10,
               .words = {0x00000A, 0x00000B},
               .blockLength = 3,
               .flags = 0x400});
    b.Section({.address = 0x400, .memoryCode = 4, .words = {0x999999}});
    b.Section({.address = 0x500, .memoryCode = 28, .words = {0x888888}});
    b.Section({.address = 0x600, .memoryCode = 0, .words = {}});
    b.Section({.address = 0x700, .memoryCode = 0, .words = {0x777777}, .dataOffset = 0});
    b.Symbol({.name = "main", .value = 0x40, .memoryCode = 0});
    b.Symbol({.name = "skipped", .value = 0x41, .memoryCode = 0, .selection = 0});
    b.Symbol({.name = "PI", .value = 3, .memoryCode = 4});
    b.Symbol({.name = "sec.start", .value = 5, .memoryCode = 4});
    b.Symbol({.name = "buffer", .value = 0x10, .memoryCode = 17});
    b.Symbol({.name = "coeffs", .value = 0x1234567, .memoryCode = 25});
    b.Symbol({.name = "longtable", .value = 0x30, .memoryCode = 9});
    b.Symbol({.name = "loop", .value = 0x41, .memoryCode = 15, .inStringTable = true});
    b.Symbol({.name = std::string(44, 'a'), .value = 1, .memoryCode = 0});
    b.Symbol({.name = std::string(120, 'z'), .value = 2, .memoryCode = 26});
    b.Symbol({.name = "big", .value = 9, .memoryCode = 28});
    b.Symbol({.name = "unnamed", .value = 0xFFFFFF, .memoryCode = 2, .tableOffset = 2});
    return b;
}

// P memory only and contiguous: what the boot form takes. Sections without data are passed over
// whatever their memory.
inline CldBuilder BootProgram()
{
    CldBuilder b;
    b.entry = 0x100;
    b.Section({.address = 0x000, .memoryCode = 0, .words = {0x0AFA00, 0x000001, 0xFF000002}});
    b.Section({.address = 0x003,
               .memoryCode = 12,
               .words = {0x0C0000},
               .blockLength = 2,
               .flags = 0x400});
    b.Section({.address = 0x900, .memoryCode = 1, .words = {}});
    b.Section({.address = 0x005, .memoryCode = 26, .words = {0x123456}});
    b.Symbol({.name = "start", .value = 0, .memoryCode = 0});
    return b;
}

inline CldBuilder EmptyProgram()
{
    CldBuilder b;
    b.entry = 0x123;
    return b;
}

// Every fixture by name, for the corpus.
inline std::vector<std::pair<std::string, std::string>> AllFixtures()
{
    return {{"mixed.cld", MixedProgram().Build()},
            {"boot.cld", BootProgram().Build()},
            {"empty.cld", EmptyProgram().Build()}};
}

} // namespace testsupport
