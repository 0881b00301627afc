// Who watches the loads of source files as they go, and whether one is going on now.
#pragma once

#include <string>

// Watches the loads of source files as they go (the application shows their progress and lets
// the user stop them). Only the outermost load is reported: a load never starts inside another.
class CDocumentLoadObserver
{
  public:
    virtual ~CDocumentLoadObserver() = default;
    virtual void LoadStarted(const std::string& path, long long size) = 0;
    // Between blocks of the file; false stops the load, which then fails.
    virtual bool LoadProgress(long long done) = 0;
    // The document's window shows the first lines of the file now, read-only, while the rest
    // loads.
    virtual void LoadShowsText() {}
    // loaded: whether the whole file is in.
    virtual void LoadFinished(bool loaded) = 0;
};

// The one observer of every load; nullptr for none.
void SetDocumentLoadObserver(CDocumentLoadObserver* observer);
// Whether a file is being loaded into a source document now: its text is not there yet, and
// nothing may look at the documents, save them or open another file until it is.
bool IsDocumentLoadInProgress();
// How many loads the observer has stopped so far.
int DocumentLoadsStopped();
