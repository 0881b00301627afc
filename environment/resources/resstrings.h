// The string table of osw: every string resource by its id.
#pragma once

// The text of the string resource with this id, or nullptr when there is none.
const char* FindResString(unsigned id);
