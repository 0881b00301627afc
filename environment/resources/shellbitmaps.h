// Resource numbers of the pictures of the splash window, the tip of the day and the About box, and
// their loader.
#pragma once

#include <QImage>

constexpr int IDB_LIGHTBULB = 102;    // the tip of the day's light bulb, 26 x 32
constexpr int IDB_SPLASH = 110;       // the start-up picture, 512 x 373
constexpr int IDB_ABOUT_LOGO = 204;   // the product logo of the About box
constexpr int IDB_CREDITS_RULE = 252; // the separator picture between the credits' sections
constexpr int IDB_CREDITS_BACK = 254; // the picture behind the credits

// The picture with that resource number (with its alpha channel); a null image when there is none.
QImage LoadShellBitmap(int id);
