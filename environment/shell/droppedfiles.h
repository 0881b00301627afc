// Files dropped on osw's main window: which of the dragged things are files to open, and opening
// them as the command line would (a project file as the project, anything else as a document).
#pragma once

#include <string>
#include <vector>

class QMimeData;

// The local files that data carries, in the order dragged; folders, devices, pipes and remote
// addresses are left out (opening a FIFO would wait for a writer).
std::vector<std::string> DroppedFiles(const QMimeData* data);

// Opens each file: a name ending in ".osp" becomes the project (the last one dropped wins, one
// project is open at a time), any other file a source document.
void OpenDroppedFiles(const std::vector<std::string>& files);
