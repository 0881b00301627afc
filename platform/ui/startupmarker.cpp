// Marks on standard error for the start-up benchmark.
#include "startupmarker.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

// Prints a moment's line the first time its name is passed, flushing so that a reader receives it
// without delay.
void MarkStartupMoment(const char* name)
{
    // Read once; later changes to the environment have no effect.
    static const bool enabled = std::getenv("OSTRAKINE_MARKERS") != nullptr;
    if (!enabled)
        return;
    static std::set<std::string> marked;
    if (!marked.insert(name).second)
        return;
    std::fprintf(stderr, "osw-marker: %s\n", name);
    std::fflush(stderr);
}
