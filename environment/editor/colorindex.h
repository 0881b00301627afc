// The editor's colour indices, shared by the parsers, the views and the colour options.
#pragma once

enum ColorIndex : int {
    CI_BACKGROUND = 0,
    CI_NORMAL_TEXT = 1,
    CI_SELECTION_MARGIN = 2,
    CI_BACKGROUND_SELECTED = 3,
    CI_NORMAL_TEXT_SELECTED = 4,
    CI_KEYWORD = 5,
    CI_FUNCTION_NAME = 6,
    CI_COMMENT = 7,
    CI_NUMBER = 8,
    CI_OPERATOR = 9,
    CI_STRING = 10,
    CI_PREPROCESSOR = 11,
    CI_USER1 = 12,
    CI_USER2 = 13,
};

constexpr int kColorIndexCount = 14;
