// A position in a text buffer: x is the column (character index in the line), y the line.
#pragma once

struct TextPos {
    int x = 0;
    int y = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
};
