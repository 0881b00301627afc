// String resources of osw by their number.
#pragma once

#include <string>

// The text of string resource id, or an empty string when there is none.
std::string LoadResString(unsigned id);
