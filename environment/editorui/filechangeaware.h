// A document that looks at its file when the application becomes active: a file changed outside
// (size, modification time or inode) offers to be loaded again.
#pragma once

class CFileChangeAware
{
  public:
    virtual ~CFileChangeAware() = default;
    // Compares the file with what the document recorded at its last load or save and asks the
    // user when it changed.
    virtual void CheckOutsideChange() = 0;
};
