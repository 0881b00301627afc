// osw's version block, which the build embeds in the program file's version section.
#pragma once

extern "C" {
extern const unsigned char OSW_VERSION_BLOCK[];
extern const unsigned OSW_VERSION_BLOCK_SIZE;
}
