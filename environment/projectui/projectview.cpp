// The project tree: nodes built from the project's item map, sorted, renamed in place, and the
// item commands with their dialogs.
#include "projectview.h"

#include "documenttemplatefile.h"
#include "loadresstring.h"
#include "mdiframewnd.h"
#include "newfolderdialog.h"
#include "nocase.h"
#include "ostrakineproject.h"
#include "pathhelpers.h"
#include "projectcommands.h"
#include "projectitem.h"
#include "promptservice.h"
#include "propertiesdialog.h"
#include "winapp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <strings.h>
#include <unordered_map>

namespace
{

// Shows a project's item map as a tree and turns edits of the tree into changes of the map. Nodes
// hold plain pointers to items that the map owns, so an item must leave its node before it leaves
// the map. RebuildTree makes the nodes from the item paths; commands, keys, the mouse and the
// context menu act on the current node, and edits change map and nodes together and set the
// modified flag. Since changing a node emits itemChanged, which also reports a finished label
// edit, the code's own changes run under m_updating.
constexpr int kItemRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

constexpr UINT IDS_FILE_MISSING = 61446;
constexpr UINT IDS_DELETE_FOLDER = 61447;
constexpr UINT IDS_FILES_IN_PROJECT = 61448;
constexpr UINT IDS_FOLDER_IN_PROJECT = 61449;
constexpr UINT IDS_CANNOT_CREATE_FILE = 206;
constexpr UINT IDS_SOURCE_FILTER = 135;
// The build commands of the root's menu (the output document carries them out).
constexpr UINT ID_BUILD_BUILD = 32772;
constexpr UINT ID_BUILD_REBUILD_ALL = 32777;
constexpr UINT ID_BUILD_CLEAN = 32778;

std::string Format(UINT id, const std::string& arg)
{
    std::string text = LoadResString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

int Message(QWidget* parent, const std::string& text, unsigned style)
{
    return AfxMessageBox(parent, text, "Ostrakine", style);
}

// "label|pattern|label|pattern||" into the file dialog's list.
std::vector<CFileFilter> ParseFilters(const std::string& text)
{
    std::vector<CFileFilter> filters;
    size_t at = 0;
    // "C|*.c|All|*||" gives two entries: at runs from 0 to 6 and then to 12, where an empty label
    // ends the list. A label whose pattern has no closing bar is dropped.
    while (at < text.size()) {
        const size_t bar = text.find('|', at);
        if (bar == std::string::npos || bar == at)
            break;
        const size_t end = text.find('|', bar + 1);
        if (end == std::string::npos)
            break;
        filters.push_back({text.substr(at, bar - at), text.substr(bar + 1, end - bar - 1)});
        at = end + 1;
    }
    return filters;
}

} // namespace

// Item paths use "/" between names and the stored file strings use "\", so neither may be part of
// a name; "." and ".." would read as folder references.
bool IsValidFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Turns a chosen file into the form the project stores: relative to the folder of the project
// file, with backslashes. For a project file in "/work/demo/prj", "/work/demo/src/main.c" becomes
// "..\src\main.c"; a leading ".\" is cut off.
std::string MakeProjectFileString(const std::string& projectPath, const std::string& chosen)
{
    std::string relative = MakeRelativePath(GetPathDirectory(projectPath), chosen);
    // Without a relative form the path is stored as chosen, with its own separators.
    if (relative.empty())
        return chosen;
    relative = ToBackslashes(relative);
    if (relative.rfind(".\\", 0) == 0)
        relative.erase(0, 2);
    return relative;
}

CProjectView::CProjectView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the selected node or the edit key starts an edit, and only on nodes flagged
    // editable.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(false);
    // SortChildren gives the order; the widget's own sorting would go by text alone and mix
    // folders with files.
    setSortingEnabled(false);
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* node, int column) { OnItemChanged(node, column); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // Only the two folder images swap, so the root keeps its own icon.
        if (GetImage(node) == ImageFolderClosed)
            SetImage(node, ImageFolderOpen);
        SortChildren(node);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (GetImage(node) == ImageFolderOpen)
            SetImage(node, ImageFolderClosed);
        SortChildren(node);
    });
}

CProjectView::~CProjectView() = default;

COstrakineProject* CProjectView::GetOstrakineProject() const
{
    return dynamic_cast<COstrakineProject*>(GetProject());
}

// Null for a missing node and for a folder node that exists only because a deeper path runs
// through it, so callers test the result.
CProjectItem* CProjectView::GetItem(QTreeWidgetItem* node) const
{
    if (!node)
        return nullptr;
    return static_cast<CProjectItem*>(node->data(0, kItemRole).value<void*>());
}

int CProjectView::GetImage(QTreeWidgetItem* node) const
{
    return node ? node->data(0, kImageRole).toInt() : -1;
}

// setData and setIcon emit itemChanged. The earlier flag is put back rather than cleared, because
// callers such as RebuildTree have it set already and need it to stay set.
void CProjectView::SetImage(QTreeWidgetItem* node, int image)
{
    const bool was = m_updating;
    m_updating = true;
    node->setData(0, kImageRole, image);
    node->setIcon(0, Icon(image));
    m_updating = was;
}

const QIcon& CProjectView::Icon(int image)
{
    // The style makes an icon anew on every request; a large project asks for thousands.
    const size_t index =
        image >= ImageRoot && image <= ImageFile ? size_t(image) : size_t(ImageFile);
    // An image outside the known range has been mapped to the file icon by now; a null slot means
    // not made yet.
    if (m_icons[index].isNull()) {
        QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
        if (image == ImageRoot)
            pixmap = QStyle::SP_DirHomeIcon;
        else if (image == ImageFolderClosed)
            pixmap = QStyle::SP_DirClosedIcon;
        else if (image == ImageFolderOpen)
            pixmap = QStyle::SP_DirOpenIcon;
        m_icons[index] = style()->standardIcon(pixmap);
    }
    return m_icons[index];
}

// A folder node without an item has no path in the map to change, so it can be neither renamed
// nor, by CanDelete, deleted.
bool CProjectView::CanRename(QTreeWidgetItem* node) const
{
    const CProjectItem* item = GetItem(node);
    return item && item->m_type == CProjectItem::Folder;
}

bool CProjectView::CanDelete(QTreeWidgetItem* node) const
{
    const CProjectItem* item = GetItem(node);
    return item && item->m_type != CProjectItem::Root;
}

std::string CProjectView::GetRootLabel() const
{
    const COstrakineProject* project = GetOstrakineProject();
    if (!project)
        return "Project: ";
    std::string label = "Project: " + GetPathTitle(project->GetPathName());
    if (project->IsModified())
        label += " *";
    return label;
}

void CProjectView::OnUpdate(CProjectViewBase* sender, int hint)
{
    (void)sender;
    if (hint == PROJECT_HINT_MODIFIED && m_root) {
        const bool was = m_updating;
        m_updating = true;
        m_root->setText(0, QString::fromStdString(GetRootLabel()));
        m_updating = was;
    }
}

void CProjectView::RebuildTree()
{
    m_updating = true;
    // clear() deletes the nodes, the root too, so the old m_root must not be used after it.
    clear();
    m_root = nullptr;
    COstrakineProject* project = GetOstrakineProject();
    CProjectItem* rootItem = project ? project->GetItemMap().Lookup("/") : nullptr;
    if (!rootItem) {
        m_updating = false;
        return;
    }
    auto* root = new QTreeWidgetItem;
    root->setText(0, QString::fromStdString(GetRootLabel()));
    root->setData(0, kItemRole, QVariant::fromValue<void*>(rootItem));
    QFont bold = font();
    bold.setBold(true);
    root->setFont(0, bold);
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    m_root = root;
    SetImage(root, ImageRoot);

    // Children are found by their lower-case text through one table per build, so that a large
    // project is one pass, not a search of every sibling list.
    std::unordered_map<QTreeWidgetItem*, std::unordered_map<std::string, QTreeWidgetItem*>> index;
    for (CProjectItem* item : project->GetItemMap().GetItems()) {
        if (item->m_type != CProjectItem::Folder && item->m_type != CProjectItem::File)
            continue;
        if (item->m_path.empty() || item->m_path.front() != '/')
            continue; // names no node of its own (only a hand-edited file has such items)
        QTreeWidgetItem* node = root;
        size_t at = 1;
        // Walks the path one name at a time. For "/src/main.c" of 11 characters, at 1 finds "src"
        // with end 4, then at 5 finds "main.c" with end 11, which marks it as the last name.
        while (at <= item->m_path.size()) {
            size_t end = item->m_path.find('/', at);
            if (end == std::string::npos)
                end = item->m_path.size();
            const std::string component = item->m_path.substr(at, end - at);
            const bool last = end == item->m_path.size();
            at = end + 1;
            // Doubled or trailing slashes add no level.
            if (component.empty())
                continue;
            auto& children = index[node];
            // Folders meet without regard to case; two files whose names differ only in case
            // are two nodes.
            const std::string key = last && item->m_type == CProjectItem::File
                                        ? "\x01" + component
                                        : ToLowerAscii(component);
            // The "\x01" in front of file names keeps a file "src" and a folder "src" in the same
            // parent apart.
            auto found = children.find(key);
            if (found == children.end()) {
                // A folder may be made here before its own item is met, or may have none; until
                // then the node carries no item and cannot be edited.
                auto* child = new QTreeWidgetItem;
                child->setText(0, QString::fromStdString(component));
                child->setFlags(child->flags() & ~Qt::ItemIsEditable);
                SetImage(child, last && item->m_type == CProjectItem::File ? ImageFile
                                                                           : ImageFolderClosed);
                node->addChild(child);
                found = children.emplace(key, child).first;
            }
            node = found->second;
        }
        // An item whose path leads back to the root, such as "/", must not replace the root's
        // item. Other nodes receive their item now, whether this item or an earlier one caused
        // them to be made.
        if (node != root) {
            node->setData(0, kItemRole, QVariant::fromValue<void*>(item));
            if (item->m_type == CProjectItem::Folder)
                node->setFlags(node->flags() | Qt::ItemIsEditable);
        }
    }
    // Sorted while the tree is not yet in the view: moving the nodes of a shown tree makes the
    // view follow every move.
    SortChildren(root);
    for (auto& entry : index)
        if (entry.first != root)
            SortChildren(entry.first);
    addTopLevelItem(root);
    root->setExpanded(true);
    setCurrentItem(root);
    m_updating = false;
}

void CProjectView::SortChildren(QTreeWidgetItem* node)
{
    if (!node || node->childCount() < 2)
        return;
    const bool was = m_updating;
    m_updating = true;
    // The nodes are detached, not deleted; addChildren hands the same nodes back in the new order.
    QList<QTreeWidgetItem*> children = node->takeChildren();
    // Folders before files, then by internal path without regard to case. A node without an
    // item is a folder at the place that its text gives it.
    struct Key {
        int type;
        std::string path;
    };
    std::vector<std::pair<Key, QTreeWidgetItem*>> keyed;
    keyed.reserve(children.size());
    for (QTreeWidgetItem* child : children) {
        const CProjectItem* item = GetItem(child);
        // The type leads the key, so its numeric order puts folders before files: the folder "/b"
        // comes before the file "/a.c".
        Key key{item ? item->m_type : int(CProjectItem::Folder),
                ToLowerAscii(item ? item->m_path : PathFor(node, child->text(0).toStdString()))};
        keyed.emplace_back(std::move(key), child);
    }
    // Stable, so that two files whose lower-case paths are equal, such as "/A.c" and "/a.c", keep
    // their order from one sort to the next.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.type != b.first.type)
            return a.first.type < b.first.type;
        return a.first.path < b.first.path;
    });
    children.clear();
    for (auto& entry : keyed)
        children.push_back(entry.second);
    QTreeWidgetItem* current = currentItem();
    node->addChildren(children);
    if (current && currentItem() != current)
        setCurrentItem(current);
    m_updating = was;
}

std::string CProjectView::PathFor(QTreeWidgetItem* parent, const std::string& name) const
{
    // The root's path already is the separator: joining as below would give "//src".
    if (!parent || parent == m_root)
        return "/" + name;
    return NodePath(parent) + "/" + name;
}

std::string CProjectView::NodePath(QTreeWidgetItem* node) const
{
    if (!node || node == m_root)
        return "/";
    // The item's path wins over the text, which after a label edit already differs from it.
    // Without an item the path is built from the parents: "drivers" in "src" under the root gives
    // "/src/drivers".
    if (const CProjectItem* item = GetItem(node))
        return item->m_path;
    return PathFor(node->parent(), node->text(0).toStdString());
}

QTreeWidgetItem* CProjectView::FindNode(const std::string& path) const
{
    if (!m_root)
        return nullptr;
    if (path == "/")
        return m_root;
    // Walks the tree with an explicit stack and compares the full path with regard to case; a path
    // that is not there costs a visit to the whole tree.
    std::vector<QTreeWidgetItem*> pending{m_root};
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem* child = node->child(i);
            if (NodePath(child) == path)
                return child;
            pending.push_back(child);
        }
    }
    return nullptr;
}

bool CProjectView::RenameNode(QTreeWidgetItem* node, const std::string& name)
{
    if (!CanRename(node))
        return false;
    QTreeWidgetItem* parent = node->parent();
    // Names are compared without regard to case, as folders are in RebuildTree, and against files
    // as well. The node itself is left out, so "src" can become "Src".
    bool taken = false;
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QTreeWidgetItem* sibling = parent->child(i);
        if (sibling != node &&
            strcasecmp(sibling->text(0).toStdString().c_str(), name.c_str()) == 0)
            taken = true;
    }
    CProjectItem* item = GetItem(node);
    // Taken from the item, because after a label edit the node's text already is the new name.
    const std::string oldName = GetPathFileName(ToBackslashes(item->m_path));
    if (!IsValidFolderName(name) || taken) {
        Message(this,
                "The folder cannot be renamed to \"" + name +
                    "\": the name must not be empty, \".\" or \"..\", must not hold \"/\" "
                    "or \"\\\", and must not be used by another item of the folder.",
                MB_OK | MB_ICONINFORMATION);
        // The text is put back by hand: nothing in the project has changed, but a label edit has
        // already altered the node.
        const bool was = m_updating;
        m_updating = true;
        node->setText(0, QString::fromStdString(oldName));
        m_updating = was;
        return false;
    }
    // The name is the same, so the project is not marked as modified.
    if (name == oldName)
        return true;
    const bool was = m_updating;
    m_updating = true;
    node->setText(0, QString::fromStdString(name));
    m_updating = was;
    // Repath comes before the sort, since SortChildren orders by the items' paths.
    Repath(node);
    if (COstrakineProject* project = GetOstrakineProject())
        project->SetModifiedFlag(true);
    SortChildren(parent);
    return true;
}

void CProjectView::Repath(QTreeWidgetItem* node)
{
    COstrakineProject* project = GetOstrakineProject();
    // The parent's path must be new by now, since PathFor builds on it; hence this node before its
    // children. Renaming "/src" to "/lib" rekeys the folder first and then "/src/main.c" to
    // "/lib/main.c".
    const std::string newPath = PathFor(node->parent(), node->text(0).toStdString());
    if (CProjectItem* item = GetItem(node); item && project && item->m_path != newPath)
        project->GetItemMap().Rekey(item->m_path, newPath);
    for (int i = 0; i < node->childCount(); ++i)
        Repath(node->child(i));
}

void CProjectView::OnItemChanged(QTreeWidgetItem* node, int column)
{
    // m_updating marks the view's own changes; what is left is the user's label edit.
    if (m_updating || column != 0 || !CanRename(node))
        return;
    // The editor is still committing into the node: the rename (which re-sorts the siblings)
    // runs once it has finished.
    const std::string path = GetItem(node)->m_path;
    const std::string name = node->text(0).toStdString();
    // Path and name travel as copies, not the node, which may be gone by the time the call runs.
    // FindNode still succeeds with the old path, as the item keeps it until RenameNode.
    QMetaObject::invokeMethod(
        this,
        [this, path, name] {
            if (QTreeWidgetItem* renamed = FindNode(path))
                RenameNode(renamed, name);
        },
        Qt::QueuedConnection);
}

bool CProjectView::IsEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void CProjectView::RemoveSubtreeItems(QTreeWidgetItem* node)
{
    COstrakineProject* project = GetOstrakineProject();
    if (CProjectItem* item = GetItem(node); item && project) {
        // Copied, because the item that holds the string leaves the map with Remove. The node's
        // pointer is cleared first, so that the node does not refer to a removed item.
        const std::string path = item->m_path;
        node->setData(0, kItemRole, QVariant::fromValue<void*>(nullptr));
        project->GetItemMap().Remove(path);
    }
    for (int i = 0; i < node->childCount(); ++i)
        RemoveSubtreeItems(node->child(i));
}

void CProjectView::OnDelete()
{
    QTreeWidgetItem* node = currentItem();
    if (!CanDelete(node))
        return;
    CProjectItem* item = GetItem(node);
    // Only folders ask, since their whole subtree goes with them; a file entry is removed at once.
    if (item->m_type == CProjectItem::Folder &&
        Message(this, Format(IDS_DELETE_FOLDER, item->m_path), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    COstrakineProject* project = GetOstrakineProject();
    if (project)
        project->SetModifiedFlag(true);
    // The items are reached through the nodes, so they go first; deleting the node then takes its
    // child nodes along and detaches it from the tree. The item pointer above must not be used
    // from here on.
    RemoveSubtreeItems(node);
    delete node;
}

void CProjectView::OnRename()
{
    QTreeWidgetItem* node = currentItem();
    // This only opens the editor. The typed name comes back through itemChanged and is applied by
    // RenameNode.
    if (CanRename(node))
        editItem(node, 0);
}

void CProjectView::OnOpen()
{
    const CProjectItem* item = GetItem(currentItem());
    COstrakineProject* project = GetOstrakineProject();
    if (!item || item->m_type != CProjectItem::File || !project)
        return;
    const std::string& file = item->m_file;
    // A Windows drive path names nothing here; joined to the current folder it would name some
    // other file.
    if (file.size() >= 2 && file[1] == ':') {
        Message(this, "The file " + file + " cannot be opened: drive paths are not supported.",
                MB_OK | MB_ICONERROR);
        return;
    }
    const std::string path = project->GetItemFilePath(*item);
    if (path.empty())
        return;
    // A missing file can be made on the spot; a No, or a failure to create it, ends the command
    // with nothing opened.
    if (!PathExists(path)) {
        if (Message(this, Format(IDS_FILE_MISSING, path), MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
        if (!CreateNewEmptyFile(path)) {
            Message(this, Format(IDS_CANNOT_CREATE_FILE, path), MB_OK | MB_ICONERROR);
            return;
        }
    }
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
}

std::optional<std::string> CProjectView::AskNewFolderName()
{
    CNewFolderDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetName();
}

void CProjectView::OnNewFolder()
{
    QTreeWidgetItem* parent = currentItem();
    const CProjectItem* parentItem = GetItem(parent);
    COstrakineProject* project = GetOstrakineProject();
    if (!parentItem || parentItem->m_type == CProjectItem::File || !project)
        return;
    const std::optional<std::string> name = AskNewFolderName();
    if (!name)
        return;
    if (!IsValidFolderName(*name)) {
        Message(this, "The folder name \"" + *name + "\" must not hold \"/\" or \"\\\".",
                MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string path = PathFor(parent, *name);
    // The map is keyed by path, so a file of that name is in the way as much as a folder.
    if (project->GetItemMap().Lookup(path)) {
        Message(this, Format(IDS_FOLDER_IN_PROJECT, path), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CProjectItem* item = project->GetItemMap().Add(
        std::make_unique<CProjectItem>(CProjectItem::Folder, path, std::string()));
    m_updating = true;
    auto* node = new QTreeWidgetItem;
    node->setText(0, QString::fromStdString(*name));
    node->setData(0, kItemRole, QVariant::fromValue<void*>(item));
    SetImage(node, ImageFolderClosed);
    parent->addChild(node);
    m_updating = false;
    // Like every other edit of the tree, a new folder is a change the project must keep.
    project->SetModifiedFlag(true);
    SortChildren(parent);
    parent->setExpanded(true);
    // Selected after the sort, which detaches and re-adds the child nodes.
    setCurrentItem(node);
}

void CProjectView::OnAddFiles()
{
    QTreeWidgetItem* parent = currentItem();
    const CProjectItem* parentItem = GetItem(parent);
    COstrakineProject* project = GetOstrakineProject();
    if (!parentItem || parentItem->m_type == CProjectItem::File || !project)
        return;
    CFileDialogRequest request;
    request.filters = ParseFilters(LoadResString(IDS_SOURCE_FILTER));
    const std::optional<std::vector<std::string>> chosen =
        Prompts().GetOpenFileNames(this, request);
    if (!chosen)
        return;
    std::string present;
    QTreeWidgetItem* last = nullptr;
    for (const std::string& file : *chosen) {
        // With no slash find_last_of gives npos, and npos + 1 is 0, so the whole text is the name.
        const std::string name = file.substr(file.find_last_of('/') + 1);
        // On this system a backslash is part of a name; stored, it would read as a separator
        // and name another file.
        if (name.find('\\') != std::string::npos) {
            Message(this,
                    "The file " + file + " cannot be added to the project: its name holds \"\\\".",
                    MB_OK | MB_ICONINFORMATION);
            continue;
        }
        const std::string path = PathFor(parent, name);
        // Names already present are gathered for one message after the loop. A file is added
        // before the next one is looked up, so two chosen files with the same name also end here.
        if (project->GetItemMap().Lookup(path)) {
            present += path + "\n";
            continue;
        }
        // There are two paths: the item's place in the tree, such as "/src/main.c", and the file
        // string, which follows from where the file lies on disk.
        CProjectItem* item = project->GetItemMap().Add(std::make_unique<CProjectItem>(
            CProjectItem::File, path, MakeProjectFileString(project->GetPathName(), file)));
        m_updating = true;
        auto* node = new QTreeWidgetItem;
        node->setText(0, QString::fromStdString(name));
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        node->setData(0, kItemRole, QVariant::fromValue<void*>(item));
        SetImage(node, ImageFile);
        parent->addChild(node);
        m_updating = false;
        last = node;
        project->SetModifiedFlag(true);
    }
    if (!present.empty())
        Message(this, Format(IDS_FILES_IN_PROJECT, present), MB_OK | MB_ICONINFORMATION);
    SortChildren(parent);
    parent->setExpanded(true);
    // Null when no file was added; the selection is then not moved.
    if (last)
        setCurrentItem(last);
}

void CProjectView::ShowProperties(const std::string& kind, const std::string& label,
                                  const std::string& path, const std::string& file)
{
    CPropertiesDialog dialog(kind, label, path, file, this);
    dialog.exec();
}

void CProjectView::OnProperties()
{
    QTreeWidgetItem* node = currentItem();
    const CProjectItem* item = GetItem(node);
    if (!item)
        return;
    // Indexed by the item's type, so the order must match the type values; the range test below
    // guards the lookup.
    const char* kinds[] = {"Project", "Folder", "File"};
    if (item->m_type < 0 || item->m_type > 2)
        return;
    std::string file = item->m_file;
    if (item->m_type == CProjectItem::Root)
        if (const COstrakineProject* project = GetOstrakineProject())
            file = project->GetPathName();
    ShowProperties(kinds[item->m_type], node->text(0).toStdString(), item->m_path, file);
}

bool CProjectView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    static const CCmdMap<CProjectView> map = {
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_DELETE, &CProjectView::OnDelete),
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_RENAME, &CProjectView::OnRename),
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_OPEN, &CProjectView::OnOpen),
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_NEW_FOLDER, &CProjectView::OnNewFolder),
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_ADD_FILES, &CProjectView::OnAddFiles),
        CCmdEntry<CProjectView>::Command(ID_PROJECT_ITEM_PROPERTIES, &CProjectView::OnProperties),
    };
    // Delete and Rename depend on the node, so their state is answered here before the map is
    // asked; the other ids go on to DispatchCmdMsg.
    if (code == CN_UPDATE_COMMAND_UI && ui) {
        if (id == ID_PROJECT_ITEM_DELETE) {
            ui->Enable(CanDelete(currentItem()));
            return true;
        }
        if (id == ID_PROJECT_ITEM_RENAME) {
            ui->Enable(CanRename(currentItem()));
            return true;
        }
    }
    return DispatchCmdMsg(this, map, id, code, ui);
}

bool CProjectView::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_icons = {}; // nodes made from now on take the new style's icons
    // The tree's keys come before the application's shortcuts: Delete, F2 and Enter act on the
    // tree, and Enter and Escape end a label edit.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press, which
        // reaches keyPressEvent or the label editor, instead of firing a shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Keypad keys carry KeypadModifier, so it counts as unmodified; with Ctrl or Alt held
            // the key stays free for shortcuts.
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                event->accept();
                return true;
            }
            break;
        case Qt::Key_F10:
            if (key->modifiers() == Qt::ShiftModifier) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QTreeWidget::event(event);
}

void CProjectView::keyPressEvent(QKeyEvent* event)
{
    // While a label is edited, these keys must not delete or open the node.
    if (!IsEditing()) {
        switch (event->key()) {
        case Qt::Key_Delete:
            OnDelete();
            return;
        case Qt::Key_F2:
            OnRename();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOpen();
            return;
        case Qt::Key_F10:
            // The keyboard's way to the context menu, placed at the right end of the current row.
            // F10 without Shift goes on to the base class.
            if (event->modifiers() == Qt::ShiftModifier && currentItem()) {
                const QRect rect = visualItemRect(currentItem());
                ShowItemMenu(currentItem(), viewport()->mapToGlobal(rect.topRight()));
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CProjectView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    const CProjectItem* item = GetItem(node);
    if (item && item->m_type == CProjectItem::File) {
        setCurrentItem(node);
        OnOpen();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->pos());
    if (!node) {
        event->ignore(); // the frame's own menu
        return;
    }
    // The commands act on currentItem, so the node under the mouse must become current before the
    // menu opens.
    setCurrentItem(node);
    ShowItemMenu(node, event->globalPos());
}

void CProjectView::ShowItemMenu(QTreeWidgetItem* node, const QPoint& globalPos)
{
    struct Entry {
        UINT id;
        const char* text;
    };
    std::vector<Entry> entries;
    // The image, not the item, selects the menu, so a folder node without an item still gets the
    // folder entries.
    const int image = GetImage(node);
    if (image == ImageRoot)
        entries = {{ID_BUILD_BUILD, "&Build"},
                   {ID_BUILD_REBUILD_ALL, "&Rebuild All"},
                   {ID_BUILD_CLEAN, "&Clean"},
                   {ID_PROJECT_ITEM_NEW_FOLDER, "&New Folder..."},
                   {ID_PROJECT_ITEM_ADD_FILES, "&Add Files to Project..."},
                   {0, nullptr},
                   {ID_PROJECT_ITEM_PROPERTIES, "&Properties"}};
    else if (image == ImageFolderClosed || image == ImageFolderOpen)
        entries = {{ID_PROJECT_ITEM_NEW_FOLDER, "&New Folder..."},
                   {ID_PROJECT_ITEM_ADD_FILES, "&Add Files to Folder..."},
                   {0, nullptr},
                   {ID_PROJECT_ITEM_DELETE, "&Delete"},
                   {ID_PROJECT_ITEM_RENAME, "&Rename"},
                   {0, nullptr},
                   {ID_PROJECT_ITEM_PROPERTIES, "&Properties"}};
    else
        entries = {{ID_PROJECT_ITEM_OPEN, "&Open"},
                   {0, nullptr},
                   {ID_PROJECT_ITEM_DELETE, "&Delete"},
                   {0, nullptr},
                   {ID_PROJECT_ITEM_PROPERTIES, "&Properties"}};
    QMenu menu(this);
    for (const Entry& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(entry.text));
        const UINT id = entry.id;
        // The build commands belong to the build's side: they go the main window's whole route
        // (which asks this tree first while it has the focus).
        const bool build =
            id == ID_BUILD_BUILD || id == ID_BUILD_REBUILD_ALL || id == ID_BUILD_CLEAN;
        CCmdTarget* route = this;
        if (CMDIFrameWnd* main = AfxGetMainFrame(); build && main)
            route = main;
        CCmdUI state(id);
        // The state is asked on the route that the command itself will take, so that both meet the
        // same targets.
        UpdateCommandState(*route, state);
        action->setEnabled(state.m_bEnabled);
        connect(action, &QAction::triggered, this, [this, id, build] {
            // The main frame is looked up again when the entry is chosen; without one, a build
            // command goes to this tree.
            CMDIFrameWnd* main = build ? AfxGetMainFrame() : nullptr;
            if (main)
                ExecuteCommand(*main, id);
            else
                ExecuteCommand(*this, id);
        });
    }
    menu.exec(globalPos);
}
