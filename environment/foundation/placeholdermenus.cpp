// The placeholder pop-up menus.
#include "placeholdermenus.h"

#include "loadresstring.h"

namespace
{

// Builds the item lists of two placeholder menus from one table, so both share ids, texts and
// order. GetPlaceholderMenu copies the whole table for the arguments field, or filters it by a
// flag for the initial-folder field. GetPlaceholderInsertText turns a chosen item's command id
// into its text, using the id directly as the string resource's number.
struct MenuEntry {
    CPlaceholderMenuItem item;
    // Set on separators as well as items: only a flagged separator can reach the folder menu.
    bool inDirectoryMenu;
};

// Row order is menu order in both menus. The texts are string literals, so the pointers in copied
// items stay valid after the returned vector is gone.
const MenuEntry kArgumentsMenu[] = {
    {{38101, "Project's full directory path"}, true},
    {{38102, "Project's full directory path (using '/' as separator)"}, true},
    {{38111, "Project's full directory path (8.3-format)"}, true},
    {{38112, "Project's full directory path (8.3-format) (using '/' as separator)"}, true},
    {{0, nullptr}, true},
    {{38121, "Current document's full path"}, false},
    {{38123, "Current document's full path without extension"}, false},
    {{38125, "Current document's drive letter followed by colon (':')"}, false},
    {{38126, "Current document's full directory path"}, true},
    {{38128, "Current document's name (with extension)"}, false},
    {{38129, "Current document's title (without extension)"}, false},
    {{38130, "Current document's extension"}, false},
    {{0, nullptr}, false},
    {{38122, "Current document's full path (using '/' as separator)"}, false},
    {{38124, "Current document's full path without extension (using '/' as separator)"}, false},
    {{38127, "Current document's full directory path (using '/' as separator)"}, true},
    {{0, nullptr}, false},
    {{38131, "Current document's full path (8.3-format)"}, false},
    {{38133, "Current document's full path without extension (8.3-format)"}, false},
    {{38135, "Current document's full directory path (8.3-format)"}, true},
    {{0, nullptr}, false},
    {{38132, "Current document's full path (using '/' as separator) (8.3-format)"}, false},
    {{38134,
      "Current document's full path without extension (using '/' as separator) (8.3-format)"},
     false},
    {{38136, "Current document's full directory path (using '/' as separator) (8.3-format)"}, true},
    {{0, nullptr}, true},
    {{38137, "Current document's active line number"}, false},
    {{38309, "Selected text or active word in the current document"}, false},
    {{0, nullptr}, false},
    {{38140, "Percent sign ('%')"}, true},
};

} // namespace

std::vector<CPlaceholderMenuItem> GetPlaceholderMenu(unsigned menuId)
{
    std::vector<CPlaceholderMenuItem> items;
    if (menuId == IDR_POPUP_PLACEHOLDER) {
        for (const MenuEntry& entry : kArgumentsMenu)
            items.push_back(entry.item);
    } else if (menuId == IDR_POPUP_PLACEHOLDER_DIR) {
        // The project items, a separator, the document's four folder items, a separator and the
        // percent sign.
        for (const MenuEntry& entry : kArgumentsMenu) {
            if (!entry.inDirectoryMenu)
                continue;
            // Drops a separator that would open the menu or follow another one. The table as it
            // stands gives 11 entries: 38101, 38102, 38111, 38112, a separator, 38126, 38127,
            // 38135, 38136, a separator, 38140.
            if (entry.item.commandId == 0 && (items.empty() || items.back().commandId == 0))
                continue;
            items.push_back(entry.item);
        }
    }
    return items;
}

std::string GetPlaceholderInsertText(unsigned commandId)
{
    return LoadResString(commandId);
}
