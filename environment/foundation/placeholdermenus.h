// The two pop-up menus of placeholders that the tool customization offers for a tool's
// arguments and its initial folder: ids, texts and the strings that each item inserts.
#pragma once

#include <string>
#include <vector>

inline constexpr unsigned IDR_POPUP_PLACEHOLDER = 217;     // arguments field
inline constexpr unsigned IDR_POPUP_PLACEHOLDER_DIR = 227; // initial-folder field

// One item; a separator has the command id 0 and no text.
struct CPlaceholderMenuItem {
    unsigned commandId;
    const char* menuText;
};

// The items of menu 217 or 227 in their order; empty for any other id.
std::vector<CPlaceholderMenuItem> GetPlaceholderMenu(unsigned menuId);

// The text that choosing the item inserts: the string resource of its command id.
std::string GetPlaceholderInsertText(unsigned commandId);
