// The New Project wizard's work on disk: the project's folder with its starter files (a ColdFire
// application in C and a DSP program), the item list and the project file, made completely or not
// at all.
#pragma once

#include "projectitem.h"

#include <string>
#include <vector>

class COstrakineProject;

// Creates a folder and every missing folder above it. False for an empty path; true for an
// existing folder. Each folder that it made itself is appended to created (when given).
bool CreateDirectoryPath(const std::string& path, std::vector<std::string>* created = nullptr);

// Writes lines into a new file, each followed by CR LF, with every "%title%" replaced by title.
// The file is created exclusively: an existing file or a link at path gives false and is left
// alone. A file left half written is removed again.
bool WriteTemplateFile(const std::string& path, const std::string& title,
                       const std::vector<std::string>& lines);

class CNewProjectWriter
{
  public:
    enum Result {
        Created,
        // The name is empty, ".", "..", or holds "/" or "\".
        InvalidName,
        // A folder or file of the location's name exists already.
        LocationExists,
        // A folder or file could not be made; nothing of the new project is left.
        Failed
    };

    // A project name that makes exactly one folder below the location.
    static bool IsValidProjectName(const std::string& name);

    // The starter files: their paths relative to the project folder (with "/") and their lines
    // before "%title%" is filled in, in the order in which they are written.
    struct StarterFile {
        std::string path;
        std::vector<std::string> lines;
    };
    static const std::vector<StarterFile>& GetStarterFiles();
    // The items of a new project, project file's folder "prj" relative: the root (named by
    // fileName, "abc.osp"), the folder "/dsp" and the four files.
    static std::vector<CProjectItem> GetStarterItems(const std::string& fileName);

    // Makes the project name in the folder location: the folder itself (which must not exist),
    // "prj" and "dsp", the starter files, and the project file "prj/<name>.osp", whose path
    // becomes the project's path name. On any failure everything made here is removed again,
    // so neither a partial project nor a session file stays behind.
    static Result CreateProject(COstrakineProject& project, const std::string& location,
                                const std::string& name);
};
