// The images of the tool bar buttons and menu entries: 16 x 15 pictures drawn for each command.
#pragma once

#include <QPixmap>
#include <vector>

using UINT = unsigned int;

// One strip with the image of each command of ids side by side (the command manager's format).
QPixmap MakeToolBarImages(const std::vector<UINT>& ids);
// The commands of the shown tool bars that have an image.
std::vector<UINT> ToolBarImageCommands();
