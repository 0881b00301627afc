// Writes the fuzz corpus of the CLD reader: the test fixtures and a few damaged variants.
#include <cstdio>
#include <fstream>
#include <string>

#include "cldfixtures.h"

// Takes an existing folder, since opening a file there doesn't create one. Returns 2 for wrong
// usage and 1 at the first file that fails.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cldcorpus <folder>\n");
        return 2;
    }
    using namespace testsupport;
    auto files = AllFixtures();
    CldBuilder longNames = MixedProgram();
    // The string table claims 65535 bytes while its real contents stay short, so its end lies
    // beyond the file.
    longNames.stringsLength = 0xFFFF;
    files.emplace_back("strings-length.cld", longNames.Build());
    CldBuilder repeated;
    // Two words are stored, but the block length is 3, and flag 0x400 marks the section as
    // repeated.
    repeated.Section(
        {.address = 0, .memoryCode = 7, .words = {1, 2}, .blockLength = 3, .flags = 0x400});
    repeated.Symbol({.name = "x.y", .value = 1, .memoryCode = 4});
    files.emplace_back("repeated-l.cld", repeated.Build());
    std::string cut = MixedProgram().Build();
    cut.resize(cut.size() / 2);
    files.emplace_back("cut.cld", cut);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return 1;
    }
    return 0;
}
