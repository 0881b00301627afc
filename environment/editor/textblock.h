// One colour run of a line: from its character position up to the next block's position.
#pragma once

struct TextBlock {
    int pos = 0;
    int colorIndex = 0;
};
