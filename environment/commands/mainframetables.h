// The main frame's menus, tool bars, accelerators and status bar panes as tables: the command
// manager makes one action per id from them and places those actions.
#pragma once

#include "commandmanager.h"

#include <vector>

// The menu bar (resource 128).
std::vector<CMenuDef> MainMenuTable();
// Commands that no shown menu holds, listed for the customisation of tool bars (menu 206).
std::vector<CMenuDef> CustomizeCommandsTable();
// The context menu of the MDI client area (menu 231).
std::vector<CMenuDef> ClientAreaMenuTable();
// The tool bar menu (menu 196): bar toggles and Customize.
std::vector<CMenuDef> ToolBarMenuTable();
// Accelerator table 128. Ctrl+Tab, Ctrl+F6 and Ctrl+F4 are the window switching's own keys.
std::vector<CAccelDef> MainAcceleratorTable();
// The Standard, Find & Bookmarks and Build tool bars, in the order the frame makes them.
std::vector<CToolBarDef> MainToolBarTable();
// The commands that tool bar 201 lends its images to, in the order of its images.
std::vector<UINT> ImageToolBarCommands();
// The status bar's panes, the message area first.
std::vector<CStatusPaneDef> StatusBarTable();
