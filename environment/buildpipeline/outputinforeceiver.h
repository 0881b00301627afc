// What receives the classified lines of a build: the output document, or anything that stands in
// for it.
#pragma once

#include "outputinfo.h"

class COutputInfoReceiver
{
  public:
    virtual ~COutputInfoReceiver() = default;

    // One classified line, handed over on the pipe reader's thread; the receiver keeps what it
    // needs and marks the record's line in the view by its kind. It must be safe against the
    // user-interface thread reading the receiver's records at the same time.
    virtual void AddOutputInfo(const COutputInfo& info) = 0;
    // Forgets every record (and clears the view that the receiver fills), when a build starts.
    virtual void ClearOutputInfos() = 0;
};
