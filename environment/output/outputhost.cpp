// The output document's host, as the program installed it.
#include "outputhost.h"

namespace
{

COutputHost* g_host = nullptr;

} // namespace

COutputHost* COutputHost::Get()
{
    return g_host;
}

void COutputHost::Install(COutputHost* host)
{
    g_host = host;
}
