// Stored font descriptions as Qt fonts.
#include "fontfromlogfont.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t FF_MODERN = 0x30;

} // namespace

QFont FontFromLogFont(const LOGFONTA& logFont)
{
    QFont font;
    const size_t faceLength = strnlen(logFont.lfFaceName, LF_FACESIZE);
    const std::string face(logFont.lfFaceName, faceLength);
    if (!face.empty())
        font.setFamily(QString::fromLocal8Bit(face.data(), static_cast<qsizetype>(face.size())));
    if ((logFont.lfPitchAndFamily & 3) == FIXED_PITCH ||
        (logFont.lfPitchAndFamily & 0xF0) == FF_MODERN || face.empty())
        font.setStyleHint(QFont::TypeWriter);
    // A positive height is the whole cell with the internal leading; the character height is
    // about four fifths of it. Zero asks for the default size.
    const int64_t height = logFont.lfHeight;
    if (height < 0)
        font.setPixelSize(static_cast<int>(std::min<int64_t>(-height, 1000)));
    else if (height > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::min<int64_t>(height, 1000) * 4 / 5)));
    if (logFont.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}
