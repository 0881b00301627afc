// The navigator bar's "Explorer" tab: the file-system tree with opening in the editor on a
// double click and a context menu of its own.
#pragma once

#include "shelltree.h"

#include <string>

class QMenu;

// "&Open in Editor" of the context menu.
inline constexpr unsigned ID_OPEN_IN_EDITOR = 32773;

class CExplorerView : public CShellTree
{
  public:
    explicit CExplorerView(QWidget* parent = nullptr);

    // Opens a regular file in the editor; anything else (a folder, a FIFO, a socket, a device,
    // a dangling link) is never opened: false, with a message for what is not a folder.
    bool OpenInEditor(const std::string& path);
    // The menu of node: a file's starts with "&Open in Editor" as its default entry; both kinds
    // offer the desktop's opener, the containing folder and the path.
    QMenu* BuildItemMenu(QTreeWidgetItem* node, QWidget* parent);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The desktop's opener (xdg-open) on a thread of its own; a failure is reported afterwards.
    void OpenWithDesktop(const std::string& target);
};
