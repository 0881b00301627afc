// The installed project workspace.
#include "projectworkspace.h"

namespace
{
// Keeps the one workspace pointer, null until SetProjectWorkspace installs one; callers must check
// for null.
CProjectWorkspace* g_workspace = nullptr;
}

CProjectWorkspace* GetProjectWorkspace()
{
    return g_workspace;
}

CProjectWorkspace* SetProjectWorkspace(CProjectWorkspace* workspace)
{
    CProjectWorkspace* previous = g_workspace;
    g_workspace = workspace;
    return previous;
}
