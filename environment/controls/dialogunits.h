// Dialog units of the shell's fixed-layout windows: the system font of the original dialogs (8
// point, 6 x 13 pixel base units) gives 3/2 pixel per horizontal and 13/8 per vertical unit.
#pragma once

#include <QRect>

inline int DialogX(int units)
{
    return units * 3 / 2;
}

inline int DialogY(int units)
{
    return units * 13 / 8;
}

inline QRect DialogRect(int x, int y, int width, int height)
{
    return QRect(DialogX(x), DialogY(y), DialogX(width), DialogY(height));
}
