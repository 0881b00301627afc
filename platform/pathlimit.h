// The longest path the system can open: a value read as a path from a file or the settings that
// is longer is refused where it is read, before it costs any work.
#pragma once

#include <climits>
#include <string_view>

inline bool IsPossiblePathLength(std::string_view path)
{
    return path.size() < PATH_MAX;
}
