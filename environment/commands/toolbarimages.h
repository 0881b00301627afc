// The images of the tool bar buttons and menu entries: 16 x 15 pictures drawn for each command.
#pragma once

#include <QImage>
#include <QPixmap>
#include <future>
#include <vector>

using UINT = unsigned int;

// One strip with the image of each command of ids side by side (the command manager's format).
QPixmap MakeToolBarImages(const std::vector<UINT>& ids);
// The same strip as an image, drawn on a thread of its own: drawing into an image needs no window
// system, and the first drawing with text loads the fonts, which a start can leave to that thread
// while it builds its window.
std::future<QImage> DrawToolBarImagesAsync(std::vector<UINT> ids);
// The commands of the shown tool bars that have an image.
std::vector<UINT> ToolBarImageCommands();
