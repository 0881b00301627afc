// A position in a text buffer: x is the column (character index in the line), y the line.
#pragma once

struct TextPos {
    int x = 0;
    int y = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
};

// Whether a lies before b in the text.
inline bool Before(TextPos a, TextPos b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}
