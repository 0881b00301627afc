// Fuzzes the reader of hive files: any bytes read, and what is written from them reads back to
// the same text (kept lines included).
#include "registrystore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegHiveTree first;
    first.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "HKEY_CURRENT_USER");
    const std::string written = first.Format("HKEY_CURRENT_USER");
    RegHiveTree second;
    second.Parse(written, "HKEY_CURRENT_USER");
    if (second.Format("HKEY_CURRENT_USER") != written)
        std::abort();
    return 0;
}
