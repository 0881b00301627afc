// Fuzzes the INI-style file reader: any bytes load, and what a save writes reads back to the
// same content.
#include "inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIniFile first("unused");
    first.ParseText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = first.Format();
    CIniFile second("unused");
    second.ParseText(written);
    if (second.Format() != written)
        std::abort();
    return 0;
}
