// The dialog, control and string ids of the editor's Find and Replace dialogs.
#pragma once

constexpr int IDD_EDIT_FIND = 8601;
constexpr int IDD_EDIT_REPLACE = 8602;
constexpr int IDC_EDIT_WHOLE_WORD = 8603;
constexpr int IDC_EDIT_MATCH_CASE = 8604;
constexpr int IDC_EDIT_TEXT = 8605;
constexpr int IDC_EDIT_REPLACE = 8607;
constexpr int IDC_EDIT_REPLACE_ALL = 8608;
constexpr int IDC_EDIT_REPLACE_WITH = 8609;
constexpr int IDC_EDIT_SKIP = 8610;
constexpr int IDC_EDIT_DIRECTION_UP = 8611;
constexpr int IDC_EDIT_DIRECTION_DOWN = 8612;
constexpr int IDC_EDIT_SCOPE_SELECTION = 8613;
constexpr int IDC_EDIT_SCOPE_WHOLEFILE = 8614;

// "Cannot find string\"%s\"".
constexpr unsigned IDS_EDIT_TEXT_NOT_FOUND = 8606;
