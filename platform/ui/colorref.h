// Colours as the programs store them (COLORREF, 0x00BBGGRR) and as Qt draws them.
#pragma once

#include <QColor>
#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

inline QColor ColorFromRef(COLORREF ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

inline COLORREF RefFromColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}
