// Builds small real ColdFire applications with the m68k cross tools for the toolkit's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ColdFireAppKind { Debug, Release, Boot };

struct ColdFireAppOptions {
    ColdFireAppKind kind = ColdFireAppKind::Debug;
    // The model/build word before the entry point holds the model in its low byte and the OS build
    // in its bits 8 to 23.
    uint8_t model = 0;
    uint16_t osBuild = 0;
    // The build marker 12 bytes before the entry point; 0 takes the kind's own marker (debug
    // 0xBCBBBABD, release 0xBCADBAB3; boot code carries 0).
    uint32_t marker = 0;
    // Extra initialised bytes, code-like and compressible, appended to .data to make larger images.
    size_t padBytes = 0;
    // The ColdFire processor for -mcpu; empty takes 5475 for debug builds and 5407 otherwise.
    std::string cpu;
};

struct ColdFireApp {
    std::string elfPath;       // the ELF executable
    std::string binPath;       // m68k-linux-gnu-objcopy -O binary of it
    std::vector<uint8_t> flat; // the bytes of binPath: every loaded byte from the lowest address on
    uint32_t origin = 0;       // 0x40000000 for an application, 0 for boot code
    uint32_t entry = 0;        // origin + 16: the entry point follows the four header words
};

// True when the m68k cross compiler and objcopy can be run.
bool HaveColdFireTools();

// Builds "<name>.elf" and "<name>.bin" in the existing folder. On failure error holds the command
// that failed and what the tools printed.
bool BuildColdFireApp(const std::string& folder, const std::string& name,
                      const ColdFireAppOptions& options, ColdFireApp& app, std::string& error);

// A new empty folder below $TMPDIR (or /tmp) whose name starts with prefix; empty on failure.
std::string MakeTestFolder(const std::string& prefix);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
