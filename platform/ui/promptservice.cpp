// The prompt service in use and its shorthands.
#include "promptservice.h"

#include "qtpromptservice.h"

namespace
{
CPromptService* g_service = nullptr;
}

CFileFilter AllFilesFilter()
{
    return {"All Files (*.*)", "*.*"};
}

CPromptService& Prompts()
{
    if (!g_service) {
        // Being local to this branch, the Qt service is not constructed as long as another one is
        // installed.
        static CQtPromptService qtService;
        return qtService;
    }
    return *g_service;
}

CPromptService* SetPromptService(CPromptService* service)
{
    // The previous pointer may be null. Passing it back later restores the earlier state, also
    // when that was the Qt service.
    CPromptService* previous = g_service;
    g_service = service;
    return previous;
}

int AfxMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                  unsigned style)
{
    return Prompts().MessageBox(parent, text, caption, style);
}

void MessageBeep(unsigned type)
{
    Prompts().MessageBeep(type);
}
