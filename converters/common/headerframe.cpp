// The frame shared by every converted header: comment box, include guard and extern "C" block.
#include "headerframe.h"

#include "headerfile.h"

namespace
{

// " * text", blanks up to column 79 and "*" in column 80.
void WriteBoxLine(CHeaderFile& file, std::string_view text)
{
    std::string line = " * ";
    line += text;
    // Three characters of prefix leave 76 for the text: one of 28 gets 48 blanks, and a longer one
    // is kept whole, moving the star to the right.
    if (line.size() < 79)
        line.append(79 - line.size(), ' ');
    line += "*\n";
    file.Text(line);
}

} // namespace

std::string MakeIncludeGuard(std::string_view headerPath)
{
    std::string guard(headerPath);
    for (char& c : guard) {
        // Plain range tests do not depend on the locale, and they work byte by byte: a two-byte
        // UTF-8 letter becomes two underscores.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    }
    return guard;
}

void WriteFrameOpening(CHeaderFile& file, std::string_view title, std::string_view headerPath)
{
    file.Text("/*******************************************************************************\n");
    file.Text(title);
    file.Text("\n");
    file.Text(" *******************************************************************************\n");
    file.Text(" * ");
    file.Text(headerPath);
    file.Text("\n");
    file.Text(" *-----------------------------------------------------------------------------*\n");
    WriteBoxLine(file, MakerWebLine);
    WriteBoxLine(file, MakerMailLine);
    file.Text(" ******************************************************************************/\n");
    file.Text("\n");
    // The same string goes into both directives, since the guard works only if they match; the
    // leading underscores also keep a path that begins with a digit a valid macro name.
    const std::string guard = MakeIncludeGuard(headerPath);
    file.Text("#ifndef __");
    file.Text(guard);
    file.Text("__\n#define __");
    file.Text(guard);
    file.Text("__\n\n");
    // The brace stays open for the declarations until WriteFrameMiddle closes it under the same
    // condition.
    file.Text("#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
}

void WriteFrameMiddle(CHeaderFile& file)
{
    file.Text("#ifdef __cplusplus\n}\n#endif\n\n");
}

void WriteFrameEnd(CHeaderFile& file)
{
    // Ends the #ifndef that WriteFrameOpening began, so it must follow WriteFrameMiddle.
    file.Text("#endif\n");
}
