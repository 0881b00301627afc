// Stored font descriptions (60-byte LOGFONTA records) as Qt fonts.
#pragma once

#include "logfont.h"

#include <QFont>

// The Qt font a stored description stands for: height (negative: the character height,
// positive: the cell height, both in screen pixels), weight, italic, underline, strike-out and
// face name; an empty face or a fixed-pitch request hints a fixed-pitch family to fontconfig.
QFont FontFromLogFont(const LOGFONTA& logFont);
