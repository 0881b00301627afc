// The Explorer tab: double click and context menu of the file-system tree.
#include "explorerview.h"

#include "pathhelpers.h"
#include "promptservice.h"
#include "shellopen.h"
#include "winapp.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <sys/stat.h>

// Turns mouse actions on the file-system tree into opening files. A double click on a non-folder
// goes to OpenInEditor, and a right click below the top level shows a menu from BuildItemMenu. The
// menu's actions hold copies of the path, so they do not depend on the tree node once built. The
// editor is reached through the application object, the desktop through an asynchronous call that
// reports only failures.
CExplorerView::CExplorerView(QWidget* parent) : CShellTree(parent)
{
    setFrameShape(QFrame::StyledPanel);
}

bool CExplorerView::OpenInEditor(const std::string& path)
{
    struct stat info = {};
    // Only a regular file is handed on: opening a FIFO or a device would wait for a writer or
    // read without end.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder fails without a message. stat follows links, so a link to a regular file is
        // opened, while a dangling one fails here and is reported.
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            AfxMessageBox(this,
                          "The file " + path +
                              " cannot be opened in the editor: it is "
                              "not a regular file.",
                          "Ostrakine", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
    return true;
}

void CExplorerView::OpenWithDesktop(const std::string& target)
{
    // The callback runs later, so it holds its own copy of target for the message.
    ShellOpenAsync(target, this, [this, target](const CShellResult& result) {
        if (!result.Succeeded())
            AfxMessageBox(this, "The desktop could not open " + target + ".", "Ostrakine",
                          MB_OK | MB_ICONERROR);
    });
}

QMenu* CExplorerView::BuildItemMenu(QTreeWidgetItem* node, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const std::string path = GetPath(node);
    if (GetKind(node) != KindFolder) {
        QAction* open = menu->addAction("&Open in Editor");
        open->setData(ID_OPEN_IN_EDITOR);
        QFont bold = open->font();
        bold.setBold(true);
        open->setFont(bold);
        menu->setDefaultAction(open);
        connect(open, &QAction::triggered, this, [this, path] { OpenInEditor(path); });
        menu->addSeparator();
    }
    connect(menu->addAction("Open with &Default Application"), &QAction::triggered, this,
            [this, path] { OpenWithDesktop(path); });
    std::string folder = GetPathDirectory(path);
    // An empty directory part becomes the root folder, so the opener never gets an empty target.
    if (folder.empty())
        folder.push_back('/');
    connect(menu->addAction("Open &Containing Folder"), &QAction::triggered, this,
            [this, folder] { OpenWithDesktop(folder); });
    menu->addSeparator();
    connect(menu->addAction("Copy &Path"), &QAction::triggered, this,
            [path] { QApplication::clipboard()->setText(QString::fromStdString(path)); });
    return menu;
}

void CExplorerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (node && GetKind(node) != KindFolder) {
        setCurrentItem(node);
        OpenInEditor(GetPath(node));
        return;
    }
    CShellTree::mouseDoubleClickEvent(event);
}

void CExplorerView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->pos());
    // Top-level nodes and empty space have no item menu; ignoring the event passes it on to the
    // parent widget.
    if (!node || node->parent() == nullptr) {
        event->ignore(); // the main frame's menu of bars
        return;
    }
    QMenu* menu = BuildItemMenu(node, this);
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave one more child on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
