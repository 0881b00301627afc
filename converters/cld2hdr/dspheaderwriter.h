// Writes the C/C++ header of a DSP program from its CLD file: the normal form (memory blocks,
// End record and symbol constants) and the boot form (one block of P memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cldfile.h"

class CHeaderFile;

// Without long mode every DSP word becomes three unsigned chars, with it one unsigned long.
enum class DspWordMode { Chars, Longs };

// The word with its four bytes in reverse order.
uint32_t SwapWord(uint32_t word);

class CDspHeaderWriter
{
  public:
    // The address that FormatDspWord takes as "no address given".
    static constexpr uint32_t NoAddress = 0xFFFFFF;

    explicit CDspHeaderWriter(DspWordMode mode, std::FILE* err = stderr);

    // The text of one array element group: "0x12, 0x34, 0x56," (bits 23 to 0), or in long
    // mode "0x123456," and, with an address, "0x123456, \t/* 0x000100 */".
    std::string FormatDspWord(uint32_t word, uint32_t address = NoAddress) const;

    // Check the input, then create the header and write the normal or the boot form. False when
    // the input is refused (the header is then neither created nor changed) or the header cannot
    // be written completely (a partial header is removed).
    bool WriteDspHeader(const uint8_t* input, size_t size, const std::string& headerPath,
                        const std::string& variableName);
    bool WriteBootHeader(const uint8_t* input, size_t size, const std::string& headerPath,
                         const std::string& variableName);

    // The same forms of a loaded file into an open header (the fuzz target writes to memory).
    // The boot form first applies its section rules and writes nothing when they are broken.
    void WriteDspForm(const CCldFile& cld, CHeaderFile& file, const std::string& headerPath,
                      const std::string& variableName);
    bool WriteBootForm(const CCldFile& cld, CHeaderFile& file, const std::string& headerPath,
                       const std::string& variableName);

    // The P-only and contiguity rules of the boot form, with their messages; on success the
    // start address (NoAddress without sections) and the word count.
    bool CheckBootSections(const CCldFile& cld, uint32_t& start, uint32_t& count) const;

  private:
    void WriteWordLines(CHeaderFile& file, const uint8_t* data, uint32_t count, uint32_t step,
                        bool repeated, bool addressed, uint32_t address) const;
    void WriteValueLine(CHeaderFile& file, uint32_t value, const char* label) const;
    void WriteArrayOpening(CHeaderFile& file, const std::string& variableName) const;
    uint32_t WriteMemoryBlock(CHeaderFile& file, const CCldFile& cld, char letter,
                              uint64_t firstWord, uint32_t step, uint32_t address, uint32_t size,
                              uint32_t blockLength, bool repeated) const;
    void WriteSymbols(CHeaderFile& file, const CCldFile& cld) const;

    DspWordMode m_mode;
    std::FILE* m_err;
};
