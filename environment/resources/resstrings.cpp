// The string table of osw. The entries live in one include file per subsystem, each a list of
// { id, "text" }, lines; ids are unique across the files.
#include "resstrings.h"

#include <algorithm>
#include <vector>

namespace
{

struct ResString {
    unsigned id;
    const char* text;
};

const ResString kStrings[] = {
#include "strings_editor.inc"
#include "strings_project.inc"
#include "strings_shell.inc"
    {0, nullptr}};

const std::vector<ResString>& SortedStrings()
{
    static const std::vector<ResString> sorted = [] {
        std::vector<ResString> v(std::begin(kStrings), std::end(kStrings) - 1);
        std::stable_sort(v.begin(), v.end(),
                         [](const ResString& a, const ResString& b) { return a.id < b.id; });
        return v;
    }();
    return sorted;
}

} // namespace

const char* FindResString(unsigned id)
{
    const auto& v = SortedStrings();
    auto it = std::lower_bound(v.begin(), v.end(), id,
                               [](const ResString& s, unsigned key) { return s.id < key; });
    return it != v.end() && it->id == id ? it->text : nullptr;
}
