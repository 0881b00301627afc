// The frame shared by every converted header: comment box, include guard and extern "C" block.
#pragma once

#include <string>
#include <string_view>

class CHeaderFile;

// The maker's notice printed under the banner, and the two contact lines of the comment box.
inline constexpr std::string_view MakerNotice = "Copyright (c) Pellwick. All rights reserved.";
inline constexpr std::string_view MakerWebLine = "https://www.pellwick.example";
inline constexpr std::string_view MakerMailLine = "Questions: support@pellwick.example";

// The title lines of the comment box (80 characters, "*" in the last column).
inline constexpr std::string_view DspHeaderTitle =
    " * O S T R A K I N E   DSP header                                              *";
inline constexpr std::string_view BootHeaderTitle =
    " * O S T R A K I N E   DSP header (boot)                                       *";
inline constexpr std::string_view BinaryHeaderTitle =
    " * O S T R A K I N E   header                                                  *";

// "dsp_code.h" gives "DSP_CODE_H": every character that is not an ASCII letter or digit
// becomes "_", and letters become capitals. The whole path is kept, however long.
std::string MakeIncludeGuard(std::string_view headerPath);

// The comment box, the include guard and the opening of the extern "C" block.
void WriteFrameOpening(CHeaderFile& file, std::string_view title, std::string_view headerPath);
// The closing of the extern "C" block and the empty line after it.
void WriteFrameMiddle(CHeaderFile& file);
// The include guard's "#endif", the header's last line.
void WriteFrameEnd(CHeaderFile& file);
