// One item of a project: the root, a folder or a file, with its place in the tree and its file.
#pragma once

#include <string>

class CProjectItem
{
  public:
    enum Type { Root = 0, Folder = 1, File = 2 };

    CProjectItem() = default;
    CProjectItem(int type, std::string path, std::string file)
        : m_type(type), m_path(std::move(path)), m_file(std::move(file))
    {
    }

    bool operator==(const CProjectItem&) const = default;

    // 0 root, 1 folder, 2 file; other values come only from hand-edited files and are dropped.
    int m_type = Root;
    // The item's place and key in the tree: "/" for the root, "/dsp", "/dsp/makefile". Compared
    // exactly, with regard to case.
    std::string m_path;
    // A file: its path relative to the project file's folder ("..\dsp\makefile") or a full
    // path. A folder: "..\dsp" when the wizard made it, empty when the user did. The root: the
    // project file's path.
    std::string m_file;
};
