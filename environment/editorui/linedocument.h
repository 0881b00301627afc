// What the application asks of a source document when it opens one at a line: its read-only
// state and the marked line. The source document implements it.
#pragma once

class CLineDocument
{
  public:
    virtual ~CLineDocument() = default;
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // Marks the 1-based line in the margin (0 and less: no mark).
    virtual void SetMarkedLine(int line) = 0;
};
