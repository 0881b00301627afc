// The main frame's menus, tool bars, accelerators and status bar panes.
#include "mainframetables.h"

#include "commandids.h"
#include "document.h"
#include "loadresstring.h"
#include "projectcommands.h"
#include "winapp.h"

#include <string>

namespace
{

// The names of the built-in tool bars.
constexpr unsigned IDS_TOOLBAR_STANDARD = 304;
// The numbers only name the string resources of the bar titles; the order of the bars comes from
// MainToolBarTable alone.
constexpr unsigned IDS_TOOLBAR_BUILD = 308;
constexpr unsigned IDS_TOOLBAR_FIND = 326;

using M = CMenuDef;

// The middle line of a web link's string: its tool tip, which names the link in the menu.
std::string WebLinkText(UINT id)
{
    // The string is taken as lines split by '\n'. With "a\nb\nc", first is 1 and second is 3, so
    // the cut starts at 2, takes 3 - 1 - 1 = 1 character and gives "b".
    const std::string text = LoadResString(id);
    const size_t first = text.find('\n');
    // A string without a line break, an empty one included, is returned whole.
    if (first == std::string::npos)
        return text;
    const size_t second = text.find('\n', first + 1);
    // With a single line break, everything after it is taken: "a\nb" gives "b". A break at the
    // very end gives an empty text, because substr accepts a start equal to the length.
    return text.substr(first + 1,
                       second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace

// Builds the whole menu bar anew at each call; every top entry is a popup. One id may stand in
// several places, as ID_FILE_CLOSE does under File and Window, and is then the same command in
// both. The web link texts are read from the string resources during the call, so LoadResString
// must be able to answer by then.
std::vector<CMenuDef> MainMenuTable()
{
    std::vector<CMenuDef> toggleBookmarks;
    std::vector<CMenuDef> goBookmarks;
    // The ids are computed as base + n, so the ten ids from each BOOKMARK0 base up to base + 9
    // must stay consecutive.
    for (int n = 0; n <= 9; ++n) {
        // The part after the tab only shows the shortcut; the key itself is bound in
        // MainAcceleratorTable. For n = 3 the entry reads "Toggle Bookmark 3" with Ctrl+3, and
        // both places must arrive at the same id, base + 3.
        toggleBookmarks.push_back(
            M::Item(ID_EDIT_TOGGLE_BOOKMARK0 + n,
                    "Toggle Bookmark " + std::to_string(n) + "\tCtrl+" + std::to_string(n)));
        // Ctrl goes with setting a bookmark and Alt with jumping to it. The second loop of
        // MainAcceleratorTable holds the same pairing and has to change together with this text.
        goBookmarks.push_back(
            M::Item(ID_EDIT_GO_BOOKMARK0 + n,
                    "Go To Bookmark " + std::to_string(n) + "\tAlt+" + std::to_string(n)));
    }
    // In a label, "&" marks the letter that picks the entry from the keyboard. No two entries of
    // one popup share such a letter here, so a new label needs a free one: in File, S picks Save,
    // A picks Save As and V picks Save All.
    return {
        M::Popup("&File", {M::Item(ID_FILE_NEW, "&New..."), M::Item(ID_FILE_OPEN, "&Open..."),
                           M::Item(ID_FILE_SAVE, "&Save"), M::Item(ID_FILE_SAVE_AS, "Save &As..."),
                           M::Item(ID_FILE_CLOSE, "&Close"), M::Separator(),
                           M::Item(ID_FILE_SAVE_ALL, "Sa&ve All"), M::Separator(),
                           M::Item(ID_FILE_PRINT, "&Print..."),
                           M::Item(ID_FILE_PRINT_PREVIEW, "Print Preview"),
                           M::Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."), M::Separator(),
                           M::Item(ID_FILE_SEND_MAIL, "Send As &Message..."), M::Separator(),
                           M::Popup("Recent Files", {M::Item(ID_FILE_MRU_TEXT1, "Recent File")}),
                           M::Separator(), M::Item(ID_APP_EXIT, "E&xit")}),
        M::Popup("&Edit",
                 {M::Item(ID_EDIT_UNDO, "&Undo"), M::Item(ID_EDIT_REDO, "&Redo"), M::Separator(),
                  M::Item(ID_EDIT_CUT, "Cu&t"), M::Item(ID_EDIT_COPY, "&Copy"),
                  M::Item(ID_EDIT_PASTE, "&Paste"), M::Item(ID_EDIT_DELETE, "&Delete"),
                  M::Separator(), M::Item(ID_EDIT_SELECT_ALL, "Select &All")}),
        M::Popup(
            "&Search",
            {M::Item(ID_EDIT_FIND, "&Find..."), M::Item(ID_EDIT_REPEAT, "Find Next"),
             M::Item(ID_EDIT_FIND_PREVIOUS, "Find Previous"),
             M::Item(ID_FIND_IN_FILES, "F&ind in Files..."), M::Separator(),
             M::Item(ID_EDIT_REPLACE, "R&eplace"), M::Separator(),
             M::Item(ID_EDIT_FIND_INCREMENTAL_FORWARD, "Find incremental (down)"),
             M::Item(ID_EDIT_FIND_INCREMENTAL_BACKWARD, "Find incremental (up)"), M::Separator(),
             M::Popup("Bookmarks", {M::Item(ID_EDIT_TOGGLE_BOOKMARK, "Toggle Bookmark"),
                                    M::Item(ID_EDIT_NEXT_BOOKMARK, "Next Bookmark"),
                                    M::Item(ID_EDIT_PREV_BOOKMARK, "Previous Bookmark"),
                                    M::Item(ID_EDIT_CLEAR_ALL_BOOKMARKS, "Remove all Bookmarks")}),
             M::Popup("Toggle Enumerated Bookmark", toggleBookmarks),
             M::Popup("Go to Enumerated Bookmark", goBookmarks), M::Separator(),
             M::Item(ID_EDIT_GOTO_LAST_CHANGE, "Go to last Change"),
             M::Item(ID_EDIT_GOTO, "&Go to...")}),
        M::Popup("&View", {M::Item(ID_VIEW_NAVIGATOR_BAR, "&Navigator Bar"),
                           M::Item(ID_VIEW_OUTPUT_BAR, "&Output Bar"), M::Separator(),
                           M::Item(ID_VIEW_WHITESPACE, "Display White Spaces"),
                           M::Item(ID_VIEW_DOCUMENT_TABS, "Document &Tabs")}),
        M::Popup("&Project",
                 {M::Item(ID_PROJECT_NEW, "New Project..."),
                  M::Item(ID_PROJECT_OPEN, "Open Project..."),
                  M::Item(ID_PROJECT_SAVE, "Save Project"),
                  M::Item(ID_PROJECT_CLOSE, "Close Project"), M::Separator(),
                  M::Popup("Recent Projects", {M::Item(ID_FILE_MRU_PROJECT1, "Recent Project")})}),
        M::Popup("&Build",
                 {M::Item(ID_BUILD_BUILD, "&Build"), M::Item(ID_BUILD_REBUILD_ALL, "&Rebuild All"),
                  M::Item(ID_BUILD_CLEAN, "&Clean"), M::Separator(),
                  M::Item(ID_BUILD_SET_ACTIVE_CONFIGURATION, "Set Active Configuration...")}),
        M::Popup("&Tools", {M::Item(ID_TOOLS_OPTIONS, "&Options..."),
                            M::Item(ID_TOOLS_CUSTOMIZE, "&Customize..."), M::Separator(),
                            M::Item(ID_TOOLS_ENTRY, "<User defined tools>")}),
        M::Popup("&Window",
                 {M::Item(ID_WINDOW_NEW, "&New Window"), M::Item(ID_WINDOW_SPLIT, "&Split"),
                  M::Item(ID_FILE_CLOSE, "&Close"), M::Item(ID_WINDOW_CLOSE_ALL, "C&lose All"),
                  M::Separator(), M::Item(ID_WINDOW_NEXT, "Ne&xt Window"),
                  M::Item(ID_WINDOW_PREVIOUS, "&Previous Window"), M::Separator(),
                  M::Item(ID_WINDOW_CASCADE, "C&ascade"),
                  M::Item(ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
                  M::Item(ID_WINDOW_TILE_VERT, "Tile &Vertically"),
                  M::Item(ID_WINDOW_ARRANGE, "A&rrange Icons")}),
        M::Popup("&Help",
                 {M::Item(ID_HELP_KEYBOARD_MAP, "&Keyboard Command Mapping..."), M::Separator(),
                  M::Item(ID_HELP_TIP, "&Tip of the Day..."),
                  M::Popup("Pellwick on the &Web",
                           {M::Item(38001, WebLinkText(38001)), M::Item(38004, WebLinkText(38004)),
                            M::Item(38005, WebLinkText(38005)), M::Item(38006, WebLinkText(38006)),
                            M::Separator(), M::Item(38003, WebLinkText(38003))}),
                  M::Separator(),
                  M::Item(ID_APP_ABOUT, "&About Ostrakine Development Environment...")}),
    };
}

// These commands have no entry in MainMenuTable, yet some are reached in other ways: the Build
// tool bar holds ID_BUILD_ACTIVE_CONFIGURATION, and Esc, Ctrl+Q and Ctrl+D run the first three. A
// command that gains a main menu entry no longer belongs here.
std::vector<CMenuDef> CustomizeCommandsTable()
{
    // The popup titles repeat those of the main menu, so that a command is listed under a familiar
    // heading; a title renamed there has to be renamed here too.
    return {
        M::Popup("&Window", {M::Item(ID_ACTIVATE_EDITOR, "Activate editor"),
                             M::Item(ID_ACTIVATE_NAVIGATOR, "Activate navigator bar"),
                             M::Item(ID_ACTIVATE_FILE_VIEW, "Activate file view"),
                             M::Item(ID_ACTIVATE_OUTPUT, "Activate output bar"),
                             M::Item(ID_VIEW_OUTPUT_BUILD, "Activate 'Build'-view"),
                             M::Item(ID_VIEW_OUTPUT_FIND1, "Activate 'Find 1'-view"),
                             M::Item(ID_VIEW_OUTPUT_FIND2, "Activate 'Find 2' view")}),
        M::Popup("&Build", {M::Item(ID_BUILD_ACTIVE_CONFIGURATION, "Active Configuration")}),
    };
}

// A flat list, without the popups that form the top level of MainMenuTable. Each id in it also
// stands in the main menu, so this menu adds no command of its own. Labels may differ between the
// two: ID_WINDOW_PREVIOUS is picked by P there and by V here.
std::vector<CMenuDef> ClientAreaMenuTable()
{
    return {M::Item(ID_FILE_NEW, "&New..."),
            M::Item(ID_FILE_OPEN, "&Open..."),
            M::Item(ID_FILE_SAVE, "&Save"),
            M::Item(ID_FILE_SAVE_AS, "Save &As..."),
            M::Item(ID_FILE_CLOSE, "&Close"),
            M::Separator(),
            M::Item(ID_WINDOW_CLOSE_ALL, "C&lose All"),
            M::Item(ID_FILE_SAVE_ALL, "Sa&ve All"),
            M::Separator(),
            M::Item(ID_WINDOW_NEXT, "Ne&xt Window"),
            M::Item(ID_WINDOW_PREVIOUS, "Pre&vious Window")};
}

// The navigator and output bar toggles are shared with the View menu and the last entry with the
// Tools menu. The toggles of the status bar and of the three tool bars have no other menu entry in
// these tables.
std::vector<CMenuDef> ToolBarMenuTable()
{
    // "&&" is the menu's way of showing one "&".
    return {M::Item(ID_VIEW_NAVIGATOR_BAR, "Navigator Bar"),
            M::Item(ID_VIEW_OUTPUT_BAR, "Output Bar"),
            M::Item(ID_VIEW_STATUS_BAR, "Status Bar"),
            M::Separator(),
            M::Item(ID_VIEW_TOOLBAR, "Standard"),
            M::Item(ID_VIEW_BUILD_BAR, "Build"),
            M::Item(ID_VIEW_FIND_BAR, "Find && Bookmarks"),
            M::Separator(),
            M::Item(ID_TOOLS_CUSTOMIZE, "Customize...")};
}

// Joins Ctrl+0 to Ctrl+9, Alt+0 to Alt+9 and the listed keys, in that order. Each key text occurs
// once in the result; a second entry for it would make one key stand for two commands. The reverse
// is allowed: ID_EDIT_COPY has both Ctrl+C and Ctrl+Ins, so code that looks up the keys of an id
// must not stop at the first match.
std::vector<CAccelDef> MainAcceleratorTable()
{
    std::vector<CAccelDef> table;
    // n = 0 gives the base id itself and n = 9 gives base + 9, the same sums as in MainMenuTable,
    // so that a menu entry and its key run one command.
    for (int n = 0; n <= 9; ++n)
        table.push_back({"Ctrl+" + std::to_string(n), ID_EDIT_TOGGLE_BOOKMARK0 + n});
    for (int n = 0; n <= 9; ++n)
        table.push_back({"Alt+" + std::to_string(n), ID_EDIT_GO_BOOKMARK0 + n});
    // Where a function key steps forward, Shift with it steps back: F2, F3, F4 and F6 all keep to
    // this pairing.
    const std::vector<CAccelDef> keys = {
        {"Ctrl+A", ID_EDIT_SELECT_ALL},
        {"Ctrl+B", ID_EDIT_GOTO_LAST_CHANGE},
        {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Ctrl+D", ID_ACTIVATE_FILE_VIEW},
        {"Ctrl+F", ID_EDIT_FIND},
        {"Ctrl+G", ID_EDIT_GOTO},
        {"Ctrl+H", ID_EDIT_REPLACE},
        {"Ctrl+I", ID_EDIT_FIND_INCREMENTAL_FORWARD},
        {"Ctrl+Shift+I", ID_EDIT_FIND_INCREMENTAL_BACKWARD},
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+Q", ID_ACTIVATE_NAVIGATOR},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+Shift+S", ID_FILE_SAVE_ALL},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+Y", ID_EDIT_REDO},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Esc", ID_ACTIVATE_EDITOR},
        {"F1", ID_HELP},
        {"Shift+F1", ID_CONTEXT_HELP},
        {"F2", ID_EDIT_NEXT_BOOKMARK},
        {"Ctrl+F2", ID_EDIT_TOGGLE_BOOKMARK},
        {"Shift+F2", ID_EDIT_PREV_BOOKMARK},
        {"Ctrl+Shift+F2", ID_EDIT_CLEAR_ALL_BOOKMARKS},
        {"F3", ID_EDIT_REPEAT},
        {"Shift+F3", ID_EDIT_FIND_PREVIOUS},
        {"F4", ID_NEXT_ITEM_LIST},
        {"Shift+F4", ID_PREVIOUS_ITEM_LIST},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
        {"F7", ID_BUILD_BUILD},
        {"Ctrl+F7", ID_BUILD_REBUILD_ALL},
        // Enter on the main keyboard and on the keypad are one key here.
        {"Alt+Return", ID_PROPERTIES},
        {"Alt+Enter", ID_PROPERTIES},
    };
    table.insert(table.end(), keys.begin(), keys.end());
    return table;
}

// The button order counts twice: it is the order on the bar and, through ToolBarImageCommands, the
// order of the images. A button put in the middle moves the image index of those behind it, so
// indexes have to come from that function and not from fixed numbers.
std::vector<CToolBarDef> MainToolBarTable()
{
    // A 0 among the buttons is no command but stands between groups, and it takes no image:
    // ID_FILE_OPEN is third in its list yet has the second image.
    return {
        {IDR_MAINFRAME,
         LoadResString(IDS_TOOLBAR_STANDARD),
         {ID_FILE_NEW_TEXT, 0, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_ALL, 0, ID_EDIT_CUT,
          ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_VIEW_NAVIGATOR_BAR,
          ID_VIEW_OUTPUT_BAR, ID_WINDOW_MANAGER, 0, ID_VIEW_WHITESPACE}},
        {IDR_TOOLBAR_FIND,
         LoadResString(IDS_TOOLBAR_FIND),
         {ID_EDIT_FIND,
          ID_EDIT_REPEAT,
          ID_EDIT_FIND_PREVIOUS,
          0,
          ID_EDIT_FIND_INCREMENTAL_FORWARD,
          ID_EDIT_FIND_INCREMENTAL_BACKWARD,
          0,
          ID_EDIT_REPLACE,
          0,
          ID_EDIT_GOTO_LAST_CHANGE,
          0,
          ID_EDIT_TOGGLE_BOOKMARK,
          ID_EDIT_NEXT_BOOKMARK,
          ID_EDIT_PREV_BOOKMARK,
          ID_EDIT_CLEAR_ALL_BOOKMARKS,
          0,
          ID_FIND_IN_FILES,
          0,
          ID_NEXT_ITEM_LIST,
          ID_PREVIOUS_ITEM_LIST}},
        {IDR_TOOLBAR_BUILD,
         LoadResString(IDS_TOOLBAR_BUILD),
         {ID_BUILD_ACTIVE_CONFIGURATION, 0, ID_BUILD_BUILD, ID_BUILD_STOP}},
    };
}

// Entry i belongs to image i, counted from 0, so an entry cannot be moved or inserted without its
// image. The web links are not in numeric order: 38002 comes after 38006 and has index 6. No 0
// occurs in the list, so place and image index agree.
std::vector<UINT> ImageToolBarCommands()
{
    return {ID_APP_ABOUT,
            38001,
            38003,
            38004,
            38005,
            38006,
            38002,
            ID_WINDOW_CLOSE_ALL,
            ID_WINDOW_NEW,
            ID_WINDOW_SPLIT,
            ID_WINDOW_NEXT,
            ID_WINDOW_PREVIOUS,
            ID_WINDOW_CASCADE,
            ID_WINDOW_TILE_HORZ,
            ID_WINDOW_TILE_VERT,
            ID_WINDOW_MANAGER,
            ID_HELP_CONTENTS,
            ID_HELP_SEARCH,
            ID_BUILD_REBUILD_ALL,
            ID_PROPERTIES,
            ID_NEW_FOLDER,
            ID_EDIT_DELETE};
}

// The first pane has id 0 and no text. Each other pane uses one number twice, as its own id and as
// the id of its string, so a new indicator needs a string resource under the same number.
std::vector<CStatusPaneDef> StatusBarTable()
{
    return {{0, ""},
            {ID_INDICATOR_POSITION, LoadResString(ID_INDICATOR_POSITION)},
            {ID_INDICATOR_CRLF, LoadResString(ID_INDICATOR_CRLF)},
            {ID_INDICATOR_OVR, LoadResString(ID_INDICATOR_OVR)},
            {ID_INDICATOR_READONLY, LoadResString(ID_INDICATOR_READONLY)},
            {ID_INDICATOR_CAPS, LoadResString(ID_INDICATOR_CAPS)},
            {ID_INDICATOR_NUM, LoadResString(ID_INDICATOR_NUM)},
            {ID_INDICATOR_SCRL, LoadResString(ID_INDICATOR_SCRL)}};
}
