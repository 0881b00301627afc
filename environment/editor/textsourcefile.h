// Reads a text file from disk line by line; find in files reads every file it searches this way.
#pragma once

#include "textsource.h"

#include <string>
#include <vector>

class CTextSourceFile : public CTextSource
{
  public:
    static constexpr int kBufferSize = 4096;

    CTextSourceFile() = default;
    ~CTextSourceFile() override;
    CTextSourceFile(const CTextSourceFile&) = delete;
    CTextSourceFile& operator=(const CTextSourceFile&) = delete;

    // Opens a regular file for reading; other programs may go on reading and writing it.
    bool Open(const std::string& path);

    // A line ends at LF; a CR right before the LF belongs to the line end. The last line needs no
    // line end. A read error ends the lines as the end of the file does; ReadFailed tells it.
    bool GetNextLine(const char*& text, int& length) override;
    // Deletes the reader: it must have been made with new, and nothing may use it afterwards.
    void Close() override;

    bool IsOpen() const { return m_fd >= 0; }
    bool ReadFailed() const { return m_readFailed; }

  private:
    bool Fill();

    int m_fd = -1;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_readFailed = false;
    std::string m_line;
};
