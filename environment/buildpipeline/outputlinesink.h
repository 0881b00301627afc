// Where the lines of a build go: the build view, or anything that stands in for it.
#pragma once

#include <string>

// Worker threads call these operations; an implementation that lives on the user-interface
// thread carries them out there with a blocking queued call, and directly when called on that
// thread.
class COutputLineSink
{
  public:
    virtual ~COutputLineSink() = default;

    // Appends a line with an image (-1 none) and returns its index in the list.
    virtual int AddLine(const std::string& line, int image = -1) = 0;
    // Changes the image of the line at the index; nothing for an index outside the list.
    virtual void SetItemImage(int item, int image) = 0;
    // Deletes every line.
    virtual void Clear() = 0;
};
