// Command ids of the "&Project" menu and the view-update hint that the project sends its views.
#pragma once

using UINT = unsigned int;

inline constexpr UINT ID_PROJECT_NEW = 38300;   // "New Project..."
inline constexpr UINT ID_PROJECT_OPEN = 38301;  // "Open Project..."
inline constexpr UINT ID_PROJECT_SAVE = 38302;  // "Save Project"
inline constexpr UINT ID_PROJECT_CLOSE = 38303; // "Close Project"

// The hint of CProject::UpdateAllViews when the modified flag changed: the tree shows or removes
// the " *" of its root label.
inline constexpr int PROJECT_HINT_MODIFIED = 3;
