// What CProcess throws when waiting for a process or reading its exit code fails.
#include "processexception.h"

bool CProcessException::GetErrorMessage(std::string& /*message*/) const
{
    return false;
}

const char* CProcessException::what() const noexcept
{
    return "";
}
