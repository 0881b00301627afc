// What a file search reports: every matching line, every file it cannot read, and its end.
#pragma once

#include <string>

class CFileGrep;

// All operations are called on the thread that runs the search, in the order in which the
// search meets them; OnFinished comes exactly once, last.
class CFileGrepHandler
{
  public:
    virtual ~CFileGrepHandler() = default;
    // lineNumber counts from 1; the text is the line without its line end.
    virtual void OnHit(CFileGrep* grep, const std::string& path, int lineNumber,
                       const std::string& text) = 0;
    virtual void OnFileUnreadable(CFileGrep* grep, const std::string& path) = 0;
    virtual void OnFinished(CFileGrep* grep, int hitCount) = 0;
};
