// Feeds arbitrary bytes to the reader of MIDI application files.
#include "midifile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAppImage image;
    ResetAppImage(image);
    if (ReadMidiImage(image, data, size)) {
        if (!image.m_image || !CheckAppImage(image))
            __builtin_trap();
        // Every image byte was written by the file: touch them all.
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < image.m_imageSize; ++i)
            sink = sink + image.m_image[i];
    }
    return 0;
}
