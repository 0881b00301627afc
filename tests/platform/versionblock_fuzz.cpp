// Fuzz entry: the input as a version block and as a program file holding one.
#include "versionresource.h"

#include <cstring>

// Feeds arbitrary bytes to the block parser under two languages, to the value lookup with usual
// and odd paths, and to the ELF section search, whose find is parsed as a block in turn. Results
// are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint16_t language : {0x0409, 0x0C07}) {
        CVersionResource version;
        version.LoadFromBlock(data, size, language);
    }
    for (const char* path : {"\\", "\\VarFileInfo\\Translation",
                             "\\StringFileInfo\\040904B0\\ProductVersion", "\\\\a\\b\\c\\d"}) {
        if (const auto value = VerQueryValue(data, size, path))
            (void)VersionText(*value);
    }
    const FileReader read = [&](uint64_t offset, void* buffer, size_t count) {
        // Testing the offset first keeps the subtraction from wrapping: with size 10 and offset 8,
        // a count of 3 is refused and 2 is served.
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(buffer, data + offset, count);
        return true;
    };
    if (const auto range = FindElfSection(read, size, VERSION_SECTION)) {
        CVersionResource version;
        version.LoadFromBlock(data + range->offset, static_cast<size_t>(range->size), 0x0409);
    }
    return 0;
}
