// A document window that keeps its layout in the project's session file: the child frame writes
// and reads its own sections (named after section: section itself, section + "_Row0", ...).
#pragma once

#include <string>

class CIniFile;

class CSessionFrame
{
  public:
    virtual ~CSessionFrame() = default;

    // store: writes the frame's sections and gives true. Otherwise builds the frame from them;
    // false when it cannot (no document, the document is gone), and the caller deletes it.
    virtual bool SerializeSession(CIniFile& ini, const std::string& section, bool store) = 0;
};
