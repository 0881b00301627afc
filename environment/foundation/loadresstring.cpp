// String resources of osw by their number.
#include "loadresstring.h"

#include "resstrings.h"

std::string LoadResString(unsigned id)
{
    const char* text = FindResString(id);
    return text ? std::string(text) : std::string();
}
