// Files dropped on osw's main window.
#include "droppedfiles.h"

#include "app.h"

#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

// Handles a drop in two steps: DroppedFiles reduces the dragged data to paths of regular local
// files, and OpenDroppedFiles hands each path to the application. Null data or data without URLs
// gives an empty list.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string path = url.toLocalFile().toStdString();
        struct stat info = {};
        // stat follows symbolic links, so a link to a regular file counts; a path that cannot be
        // examined is left out.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.push_back(path);
    }
    return files;
}

void OpenDroppedFiles(const std::vector<std::string>& files)
{
    CApp* app = CApp::Get();
    if (!app)
        return;
    // The same test as the command line's: the project extension, with regard to case.
    static const std::string extension = ".osp";
    for (const std::string& file : files) {
        // A file named just ".osp" has no base name and opens as a document.
        if (file.size() > extension.size() &&
            file.compare(file.size() - extension.size(), extension.size(), extension) == 0)
            app->OpenProject(file);
        else
            app->OpenDocumentAtLine(file, false, -1, false);
    }
}
