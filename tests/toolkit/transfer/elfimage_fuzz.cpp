// Feeds arbitrary bytes to the ELF reader of the application image.
#include "appimage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAppImage image;
    ResetAppImage(image);
    if (ReadElfImage(image, data, size)) {
        // A valid image always has its bytes and passes the check.
        if (!image.m_image || !CheckAppImage(image))
            __builtin_trap();
    }
    return 0;
}
