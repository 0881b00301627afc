// The 60-byte font description.
#include "logfont.h"

#include <cstring>

// Zeroes the record, which keeps the copied name terminated, and derives the height: 100 tenths at
// 96 pixels per inch give -13.
LOGFONTA MakePointFont(int tenthsOfPoint, const std::string& faceName, int pixelsPerInch)
{
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    const int pixels = pixelsPerInch * tenthsOfPoint / 720;
    font.lfHeight = -(pixels < 0 ? -pixels : pixels);
    font.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
    return font;
}
