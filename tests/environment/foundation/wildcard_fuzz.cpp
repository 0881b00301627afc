// Fuzzes the wildcard matcher: the first line is the pattern, the rest the name.
#include "wildcard.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string pattern = input.substr(0, split);
    const std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
    // Both are C strings to the matcher: stop at the first zero byte as it would.
    CheckWildcard(pattern.c_str());
    MatchWildcard(pattern.c_str(), name.c_str());
    return 0;
}
