// The 60-byte font description that the options store for each font, laid out as the registry
// values hold it.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int LF_FACESIZE = 32;
inline constexpr uint8_t DEFAULT_CHARSET = 1;

struct LOGFONTA {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "a stored font is 60 bytes");

// The screen resolution that point sizes are converted against (logical pixels per inch).
inline constexpr int SCREEN_LOGPIXELSY = 96;

// The description of a font made from a size in tenths of a point and a face name: the height
// in screen pixels (negative: the character height), default character set, the rest zero.
LOGFONTA MakePointFont(int tenthsOfPoint, const std::string& faceName,
                       int pixelsPerInch = SCREEN_LOGPIXELSY);
