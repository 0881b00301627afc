// Resource numbers of the toolkit's pictures and the loader of our own artwork.
#pragma once

#include <QImage>
#include <QRgb>

// Bitmaps.
constexpr int IDB_BUTTONS = 134;       // the main dialog's button icons, 12 images of 32 x 40
constexpr int IDB_TITLE = 141;         // title picture of the main dialog and the About box
constexpr int IDB_SPLASH = 142;        // the start-up picture
constexpr int IDB_TERMINAL_IDLE = 149; // the console without a session
constexpr int IDB_FLASH_WARNING = 154; // the flash confirmation's warning picture
constexpr int IDB_INDICATOR = 155;     // the link indicator, 18 frames in one column
// Icon and cursor.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDC_HOVER_HAND = 133;

// Magenta marks the transparent pixels of every picture.
constexpr QRgb TRANSPARENT_COLOR = 0xFFFF00FF;

// The picture with that resource number; a null image when there is none.
QImage LoadBitmapResource(int id);
