// A reader of text lines: the source document hands out its buffer's lines through it, the
// file line reader the lines of a file on disk.
#pragma once

class CTextSource
{
  public:
    virtual ~CTextSource() = default;

    // The next line, without its line end: its bytes (valid until the next call) and its length.
    // False at the end of the text.
    virtual bool GetNextLine(const char*& text, int& length) = 0;
    // Ends the reading. The file line reader deletes itself here.
    virtual void Close() = 0;
};
