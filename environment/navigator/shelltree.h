// A lazily filled tree of the file system: "Home" and "File System" at the top, each folder read
// when it is expanded, dot names hidden, symbolic links followed, files filtered by patterns.
#pragma once

#include <QTreeWidget>

#include <string>
#include <vector>

// Which entries the tree shows, and whether collapsing a folder drops what was read.
inline constexpr unsigned SHELLTREE_FOLDERS = 0x1;
inline constexpr unsigned SHELLTREE_FILES = 0x2;
inline constexpr unsigned SHELLTREE_LINKS = 0x4;
inline constexpr unsigned SHELLTREE_REREAD = 0x10000;

class CShellTree : public QTreeWidget
{
  public:
    // What an entry is, from the entry itself (links followed); no file is opened to tell.
    enum Kind { KindFolder = 0, KindFile = 1, KindOther = 2 };

    explicit CShellTree(QWidget* parent = nullptr);

    unsigned GetFlags() const { return m_flags; }
    // Clears the flags of clear and sets those of set; refreshes when they changed, at once or,
    // with Refill::Later, when the event loop next runs (at start-up, after the main window's
    // first paint).
    enum class Refill { Now, Later };
    void SetFlags(unsigned clear, unsigned set, Refill when = Refill::Now);
    // Patterns separated by commas; a piece that is empty or not a valid pattern is left out,
    // and so is the last piece unless it is empty. Refreshes when files are shown.
    void SetFilters(const std::string& text);
    const std::vector<std::string>& GetPatterns() const { return m_patterns; }

    // Empties the tree and shows the two roots; the first is expanded and selected.
    void Refresh();

    // The full path and kind of a node.
    static std::string GetPath(QTreeWidgetItem* node);
    static int GetKind(QTreeWidgetItem* node);
    // The node of path below the roots, expanding (and so reading) the folders on the way and
    // the node itself when it is a folder; nullptr when the path is not shown.
    QTreeWidgetItem* ExpandTo(const std::string& path);

    // The folders of the roots: the user's home and "/".
    void SetRoots(const std::string& home, const std::string& fileSystem);

  protected:
    // Reads folder path into node's children (sorted: folders first, then names without
    // regard to case). A folder that holds no entry at all loses its expand button.
    void FillFolder(QTreeWidgetItem* node);

  private:
    void OnExpanded(QTreeWidgetItem* node);
    void OnCollapsed(QTreeWidgetItem* node);
    bool Admits(int kind, const std::string& name) const;

    unsigned m_flags = SHELLTREE_FOLDERS;
    std::vector<std::string> m_patterns;
    std::string m_home;
    std::string m_fileSystem = "/";
};
