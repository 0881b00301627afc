// The project framework's host: the silent default and the forwarding to the manager.
#include "projecthost.h"

#include "loadresstring.h"
#include "projectmanager.h"

namespace
{

// Gives the project framework a host to talk to even when no application has installed one.
// ProjectHost() hands out the installed pointer or else the static silent object, so callers need
// no null check. The base class methods reach the manager through the virtual GetProjectManager,
// so a host that overrides just that one gets project opening and the file prompt as well.
class CSilentProjectHost : public CProjectHost
{
  public:
    int MessageBox(const std::string&, unsigned style, unsigned) override
    {
        // The mask keeps the button bits and drops the icon bits: 0x10 (error icon, OK) gives
        // PROJECT_IDOK, 0x3 gives PROJECT_IDCANCEL.
        return (style & 0xF) == PROJECT_MB_OK ? PROJECT_IDOK : PROJECT_IDCANCEL;
    }
    std::optional<std::string> PromptFileName(const CProjectFileDialog&) override
    {
        return std::nullopt;
    }
};

CSilentProjectHost g_silentHost;
CProjectHost* g_host = nullptr;

// The windowed layer's texts that the framework shows, for a host without the layer.
const char* LayerText(unsigned id)
{
    switch (id) {
    case 61440:
        return "Open";
    case 61441:
    case 61444:
        return "Save As";
    case 61442:
        return "All Files (*.*)";
    case 61443:
        return "Untitled";
    case 61697:
        return "Failed to open document.";
    case 61699:
        return "Save changes to %1?";
    case 61700:
        return "Failed to create empty document.";
    default:
        return nullptr;
    }
}

} // namespace

std::string CProjectHost::LoadString(unsigned id)
{
    // The program's own table comes first; the fixed texts fill in for an empty result, and an id
    // unknown to both gives an empty string.
    std::string text = LoadResString(id);
    if (text.empty())
        if (const char* layer = LayerText(id))
            text = layer;
    return text;
}

CProject* CProjectHost::OpenProjectFile(const std::string& path)
{
    CProjectManager* manager = GetProjectManager();
    return manager ? manager->OpenProjectFile(path) : nullptr;
}

bool CProjectHost::DoPromptFileName(std::string& fileName, unsigned titleId, unsigned flags,
                                    bool open, CProjectTemplate* projectTemplate)
{
    CProjectManager* manager = GetProjectManager();
    return manager && manager->DoPromptFileName(fileName, titleId, flags, open, projectTemplate);
}

CProjectHost& ProjectHost()
{
    return g_host ? *g_host : g_silentHost;
}

CProjectHost* SetProjectHost(CProjectHost* host)
{
    CProjectHost* previous = g_host;
    // Just the pointer is kept, so a host must be replaced here before it is destroyed.
    g_host = host;
    return previous;
}
