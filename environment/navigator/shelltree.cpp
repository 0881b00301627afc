// The lazily filled file-system tree.
#include "shelltree.h"

#include "startupjobs.h"
#include "wildcard.h"

#include <QApplication>
#include <QStyle>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// Shows folders as tree nodes and reads a folder's entries only when its node is expanded. Each
// node carries its full path and kind in data roles of column 0. Expansion, by the user or by
// code, raises a signal that leads through OnExpanded to FillFolder, which filters entries with
// Admits, sorts them and adds the children. Changed flags or filters reach the nodes through
// Refresh, which starts again from the two roots.
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

struct Entry {
    std::string name;
    int kind;
};

} // namespace

CShellTree::CShellTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    const char* home = std::getenv("HOME");
    m_home = home && *home ? home : "/";
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { OnExpanded(node); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { OnCollapsed(node); });
}

// Only stores the paths: nodes already shown keep theirs until the next Refresh.
void CShellTree::SetRoots(const std::string& home, const std::string& fileSystem)
{
    m_home = home;
    m_fileSystem = fileSystem;
}

void CShellTree::SetFlags(unsigned clear, unsigned set, Refill when)
{
    // clear is applied before set, so a bit in both ends up set. From the default 0x1, clearing 0
    // and setting 0x2 | 0x10000 gives 0x10003.
    const unsigned flags = (m_flags & ~clear) | set;
    if (flags == m_flags)
        return;
    m_flags = flags;
    if (when == Refill::Now)
        Refresh();
    else
        CStartupJobs::Post(this, [this] { Refresh(); });
}

void CShellTree::SetFilters(const std::string& text)
{
    m_patterns.clear();
    size_t at = 0;
    // Splits at each comma: "*.c,,*.h," yields "*.c", an empty piece and "*.h", and at ends at 9,
    // the text's length, where substr still returns an empty string.
    for (size_t comma = text.find(','); comma != std::string::npos;
         at = comma + 1, comma = text.find(',', at)) {
        const std::string piece = text.substr(at, comma - at);
        // Admits matches without checking, so an invalid pattern must be stopped here.
        if (!piece.empty() && CheckWildcard(piece.c_str()))
            m_patterns.push_back(piece);
    }
    // The piece after the last comma counts only when it is empty and valid, which it never
    // is: a single pattern lets every file through.
    const std::string last = text.substr(at);
    if (last.empty() && CheckWildcard(last.c_str()))
        m_patterns.push_back(last);
    if (m_flags & SHELLTREE_FILES)
        Refresh();
}

std::string CShellTree::GetPath(QTreeWidgetItem* node)
{
    return node ? node->data(0, kPathRole).toString().toStdString() : std::string();
}

int CShellTree::GetKind(QTreeWidgetItem* node)
{
    return node ? node->data(0, kKindRole).toInt() : -1;
}

// clear() deletes all the items, so node pointers kept from before are invalid and earlier
// expansions are lost.
void CShellTree::Refresh()
{
    clear();
    const std::pair<const char*, std::string> roots[] = {{"Home", m_home},
                                                         {"File System", m_fileSystem}};
    for (const auto& root : roots) {
        auto* node = new QTreeWidgetItem;
        node->setText(0, root.first);
        node->setData(0, kPathRole, QString::fromStdString(root.second));
        node->setData(0, kKindRole, KindFolder);
        node->setIcon(0, style()->standardIcon(root.second == m_home ? QStyle::SP_DirHomeIcon
                                                                     : QStyle::SP_DriveHDIcon));
        // Without children yet, the node would show no expand button under the default policy.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        addTopLevelItem(node);
    }
    // Raises itemExpanded, so the first root is read here, while the second waits until it is
    // expanded.
    topLevelItem(0)->setExpanded(true);
    setCurrentItem(topLevelItem(0));
}

// Folders depend on their flag alone; everything else, KindOther included, needs SHELLTREE_FILES
// and, if there are patterns, a match with one of them. With flags 0x3 and the pattern "*.c",
// folder src and a.c pass and a.h does not.
bool CShellTree::Admits(int kind, const std::string& name) const
{
    if (kind == KindFolder)
        return (m_flags & SHELLTREE_FOLDERS) != 0;
    if (!(m_flags & SHELLTREE_FILES))
        return false;
    if (m_patterns.empty())
        return true;
    for (const std::string& pattern : m_patterns)
        if (MatchWildcardUnchecked(pattern.c_str(), name.c_str()))
            return true;
    return false;
}

// Appends to the node without removing anything, so the caller must pass one without children, as
// OnExpanded does.
void CShellTree::FillFolder(QTreeWidgetItem* node)
{
    const std::string folder = GetPath(node);
    node->setData(0, kFilledRole, true);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        return;
    }
    const int fd = ::dirfd(dir);
    std::vector<Entry> entries;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue; // hidden names, "." and ".."
        // Set before the filter: a folder whose entries are all filtered out keeps its expand
        // button, while one with only dot names loses it.
        any = true;
        int kind = KindOther;
        // The entry's type comes with it on most file systems; links and unknown types are
        // asked of the file system, following the link. Nothing is opened.
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat info = {};
            if (::fstatat(fd, name, &info, 0) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
            else
                type = DT_FIFO; // a dangling link: shown, never opened
        }
        if (type == DT_DIR)
            kind = KindFolder;
        else if (type == DT_REG)
            kind = KindFile;
        if (Admits(kind, name))
            entries.push_back({name, kind});
    }
    ::closedir(dir);
    if (!any) {
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if ((a.kind == KindFolder) != (b.kind == KindFolder))
            return a.kind == KindFolder;
        const int order = ::strcasecmp(a.name.c_str(), b.name.c_str());
        // Names equal but for case fall back to byte order, so Makefile comes before makefile
        // whatever order readdir gave.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries) {
        auto* child = new QTreeWidgetItem;
        child->setText(0, QString::fromStdString(entry.name));
        child->setData(0, kPathRole, QString::fromStdString(prefix + entry.name));
        child->setData(0, kKindRole, entry.kind);
        child->setIcon(0, entry.kind == KindFolder ? folderIcon : fileIcon);
        if (entry.kind == KindFolder)
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        children.push_back(child);
    }
    node->addChildren(children);
}

void CShellTree::OnExpanded(QTreeWidgetItem* node)
{
    // Read once; with SHELLTREE_REREAD collapsing drops the children, so it reads again.
    if (node->childCount() > 0)
        return;
    // Reading blocks the event loop, hence the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FillFolder(node);
    QApplication::restoreOverrideCursor();
}

void CShellTree::OnCollapsed(QTreeWidgetItem* node)
{
    if (!(m_flags & SHELLTREE_REREAD))
        return;
    // Each expansion reads the folder anew, so that it shows what is there now.
    qDeleteAll(node->takeChildren());
    node->setData(0, kFilledRole, false);
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Tries the roots in turn and descends one path component at a time, expanding as it goes. If a
// component is not shown, for instance a dot name, the next root is tried; folders expanded on the
// way stay expanded.
QTreeWidgetItem* CShellTree::ExpandTo(const std::string& path)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = topLevelItem(i);
        std::string base = GetPath(node);
        if (base.size() > 1 && base.back() == '/')
            base.pop_back();
        // The added slash stops "/home/user2" from matching the root "/home/user"; "/" already
        // ends in one.
        if (path != base && path.rfind(base == "/" ? base : base + "/", 0) != 0)
            continue;
        while (node && GetPath(node) != path) {
            // Fills the node before its children are searched, as the signal is handled during
            // this call.
            node->setExpanded(true);
            QTreeWidgetItem* next = nullptr;
            for (int c = 0; c < node->childCount() && !next; ++c) {
                const std::string childPath = GetPath(node->child(c));
                if (path == childPath || path.rfind(childPath + "/", 0) == 0)
                    next = node->child(c);
            }
            node = next;
        }
        if (node) {
            if (GetKind(node) == KindFolder)
                node->setExpanded(true);
            return node;
        }
    }
    return nullptr;
}
