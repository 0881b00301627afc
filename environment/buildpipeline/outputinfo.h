// One classified line of a build's output: the file and line it refers to, its message and kind,
// and the index of the line in the output view.
#pragma once

#include <string>

// Kinds of a classified line.
enum : int {
    OUTPUT_KIND_NONE = -1,
    OUTPUT_KIND_SOURCE = 0, // a source file announced by the makefiles
    OUTPUT_KIND_ERROR = 1,
    OUTPUT_KIND_WARNING = 2,
    OUTPUT_KIND_INCLUDED = 3, // a compiler "In file included from" note
};

struct COutputInfo {
    std::string file; // the path of the file the line refers to, empty for none
    int line = -1;    // line number in that file, -1 for none
    std::string text; // the message part, empty for the kinds that have none
    int kind = OUTPUT_KIND_NONE;
    int item = -1; // index of the line in the output view, -1 for none

    void Reset() { *this = COutputInfo(); }
    bool operator==(const COutputInfo&) const = default;
};
