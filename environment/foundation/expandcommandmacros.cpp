// Expansion of the command placeholders.
#include "expandcommandmacros.h"

#include "pathhelpers.h"

#include <array>
#include <string_view>
#include <vector>

namespace
{

// One path being expanded, with the forms and parts that the placeholders ask for. The
// "backslash" placeholders give the native form of the path here.
class CMacroPath
{
  public:
    explicit CMacroPath(const char* path) : m_path(path ? path : "") {}

    const std::string& Path() const { return m_path; }
    // The short form when there is one, else the path itself.
    CMacroPath Short() const
    {
        const std::string shortPath = GetShortPath(NativePath(m_path));
        return CMacroPath(shortPath.empty() ? m_path.c_str() : shortPath.c_str());
    }
    std::string Native() const { return NativePath(m_path); }
    std::string Forward() const { return ToForwardSlashes(m_path); }
    std::string Directory() const { return GetPathDirectory(m_path); }
    std::string FileName() const { return GetPathFileName(m_path); }
    std::string Extension() const { return GetPathExtension(m_path); }
    std::string Title() const { return GetPathTitle(m_path); }
    std::string WithoutExtension() const { return JoinPath(Directory(), Title()); }

  private:
    std::string m_path;
};

struct Placeholder {
    std::string_view token;
    std::string value;
};

} // namespace

std::string ExpandCommandMacros(const char* format, const char* projectPath,
                                const char* documentPath, int line, const char* selectedText)
{
    if (!format)
        return {};

    // The placeholders in the order in which they are tried at each "%": the first that matches
    // there wins, so "%sdm" is the project's short path when a project is given and the selected
    // text followed by "dm" otherwise.
    std::vector<Placeholder> table;
    table.push_back({"%%", "%"});
    if (projectPath) {
        const CMacroPath project(projectPath);
        const CMacroPath shortProject = project.Short();
        table.push_back({"%dm", NativePath(project.Path())});
        table.push_back({"%Dm", project.Forward()});
        table.push_back({"%sdm", NativePath(shortProject.Path())});
        table.push_back({"%sDm", shortProject.Forward()});
    }
    if (documentPath) {
        const CMacroPath doc(documentPath);
        table.push_back({"%pc", doc.Native()});
        table.push_back({"%dc", NativePath(doc.Directory())});
        table.push_back({"%nc", doc.FileName()});
        table.push_back({"%tc", doc.Title()});
        table.push_back({"%ec", doc.Extension()});
        table.push_back({"%bc", NativePath(doc.WithoutExtension())});
        table.push_back({"%Pc", doc.Forward()});
        table.push_back({"%Dc", ToForwardSlashes(doc.Directory())});
        table.push_back({"%Bc", ToForwardSlashes(doc.WithoutExtension())});
        const CMacroPath shortDoc = doc.Short();
        table.push_back({"%spc", shortDoc.Native()});
        table.push_back({"%sdc", NativePath(shortDoc.Directory())});
        table.push_back({"%snc", shortDoc.FileName()});
        table.push_back({"%stc", shortDoc.Title()});
        table.push_back({"%sec", shortDoc.Extension()});
        table.push_back({"%sbc", NativePath(shortDoc.WithoutExtension())});
        table.push_back({"%sPc", shortDoc.Forward()});
        table.push_back({"%sDc", ToForwardSlashes(shortDoc.Directory())});
        table.push_back({"%sBc", ToForwardSlashes(shortDoc.WithoutExtension())});
    }
    if (line >= 0)
        table.push_back({"%l", std::to_string(line)});
    if (selectedText)
        table.push_back({"%s", selectedText});

    const std::string_view text(format);
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        const Placeholder* hit = nullptr;
        for (const Placeholder& p : table) {
            if (text.compare(i, p.token.size(), p.token) == 0) {
                hit = &p;
                break;
            }
        }
        if (!hit) {
            result += text[i++];
            continue;
        }
        result += hit->value;
        i += hit->token.size();
    }
    return result;
}
