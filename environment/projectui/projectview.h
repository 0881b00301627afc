// The project tree of the navigator bar's "Project" tab: the root, folders and files of the open
// project in name order (folders first), with the item commands (delete, rename in place, open,
// new folder, add files, properties) and their context menus.
#pragma once

#include "cmdtarget.h"
#include "projectviewbase.h"

#include <QIcon>
#include <QTreeWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class COstrakineProject;
class CProjectItem;

// Command ids of the tree's menus.
inline constexpr UINT ID_PROJECT_ITEM_PROPERTIES = 33533;
inline constexpr UINT ID_PROJECT_ITEM_ADD_FILES = 33534;
inline constexpr UINT ID_PROJECT_ITEM_DELETE = 33537;
inline constexpr UINT ID_PROJECT_ITEM_RENAME = 33538;
inline constexpr UINT ID_PROJECT_ITEM_OPEN = 33540;
inline constexpr UINT ID_PROJECT_ITEM_NEW_FOLDER = 38314;

class CProjectView : public QTreeWidget, public CProjectViewBase, public CCmdTarget
{
  public:
    // The node images.
    enum Image { ImageRoot = 0, ImageFolderClosed = 1, ImageFolderOpen = 2, ImageFile = 3 };

    explicit CProjectView(QWidget* parent = nullptr);
    ~CProjectView() override;

    COstrakineProject* GetOstrakineProject() const;

    void RebuildTree() override;
    void OnUpdate(CProjectViewBase* sender, int hint) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    bool CanRename(QTreeWidgetItem* node) const;
    bool CanDelete(QTreeWidgetItem* node) const;
    // The item that node stands for, or nullptr (the root's item, or none for a node that only
    // stands for a folder named in the paths below it).
    CProjectItem* GetItem(QTreeWidgetItem* node) const;
    int GetImage(QTreeWidgetItem* node) const;
    QTreeWidgetItem* GetRootNode() const { return m_root; }
    QTreeWidgetItem* GetCurrentNode() const { return currentItem(); }
    // "Project: " and the project file's title, " *" while the project is modified.
    std::string GetRootLabel() const;
    // The node whose internal path is path (or, for nodes without an item, whose place it is).
    QTreeWidgetItem* FindNode(const std::string& path) const;

    // Renames node's folder to name, as the end of an in-place edit does. A name that is empty,
    // ".", "..", holds "/" or "\" or is used by a sibling (without regard to case) is refused
    // with a message; false then.
    bool RenameNode(QTreeWidgetItem* node, const std::string& name);

    void OnDelete();
    void OnRename();
    void OnOpen();
    void OnNewFolder();
    void OnAddFiles();
    void OnProperties();

  protected:
    // The name of a new folder, nothing on Cancel (the New Folder dialog).
    virtual std::optional<std::string> AskNewFolderName();
    // Shows the Properties dialog for an item of kind ("Project", "Folder", "File").
    virtual void ShowProperties(const std::string& kind, const std::string& label,
                                const std::string& path, const std::string& file);
    // The context menu of node (the root's, a folder's or a file's) at a global position.
    virtual void ShowItemMenu(QTreeWidgetItem* node, const QPoint& globalPos);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void SetImage(QTreeWidgetItem* node, int image);
    const QIcon& Icon(int image);
    void SortChildren(QTreeWidgetItem* node);
    // The internal path a node has from its parent and its own text.
    std::string PathFor(QTreeWidgetItem* parent, const std::string& name) const;
    std::string NodePath(QTreeWidgetItem* node) const;
    void Repath(QTreeWidgetItem* node);
    void RemoveSubtreeItems(QTreeWidgetItem* node);
    void OnItemChanged(QTreeWidgetItem* node, int column);
    bool IsEditing() const;

    QTreeWidgetItem* m_root = nullptr;
    bool m_updating = false;
    // The style's icon of each node image, made at first use.
    std::array<QIcon, 4> m_icons;
};

// Whether a folder name makes exactly one component of an internal path.
bool IsValidFolderName(const std::string& name);
// The file string that Add Files stores for a chosen file: relative to the project file's
// folder, with backslashes and without a leading ".\"; the chosen path itself when no relative
// path can be made.
std::string MakeProjectFileString(const std::string& projectPath, const std::string& chosen);
