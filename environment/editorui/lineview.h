// What the application asks of a source view when it opens a document at a line: to put the
// caret on a line. The source view implements it.
#pragma once

class CLineView
{
  public:
    virtual ~CLineView() = default;
    // Puts the caret on the 0-based line and scrolls it into view.
    virtual void GoToLine(int line) = 0;
};
