// One build configuration: the program that a build runs and the arguments that it passes.
#include "profile.h"

void CProfile::SetCommandLine(const std::string& programPath, const std::string& arguments)
{
    m_path = programPath;
    m_args = arguments;
}
