// The header file that a converter writes: buffered output with CR LF line ends, and a file
// that never stays behind half written (it takes its name only when complete, see savefile.h).
#pragma once

#include "savefile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

class CHeaderFile
{
  public:
    // Output is collected in a buffer of this size and written in large blocks.
    static constexpr size_t BufferSize = 1 << 20;
    // The most that one Reserve call may ask for.
    static constexpr size_t MaxReserve = 4096;

    CHeaderFile();
    ~CHeaderFile();
    CHeaderFile(const CHeaderFile&) = delete;
    CHeaderFile& operator=(const CHeaderFile&) = delete;

    // Starts the file that will take path's place (a device is written as it is); false when
    // that fails.
    bool Create(const std::string& path);
    // Collects the output in memory instead of a file (the fuzz target and tests use this).
    void CaptureTo(std::string* memory);

    // Writes text as a text-mode stream would: every "\n" becomes CR LF.
    void Text(std::string_view text);
    // printf-style Text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Room for up to n raw bytes (n <= MaxReserve) in the buffer; Commit says how many were used.
    char* Reserve(size_t n);
    void Commit(size_t n) { m_used += n; }

    // Writes what is buffered and puts the file in place. False when any write failed; nothing
    // new is then in place, and the header that was there (made from older input) is removed,
    // so that make never takes it for an up-to-date header. A file dropped without Close
    // fails the same way.
    bool Close();

  private:
    void Flush();
    void Discard();
    void RemoveFile();

    char* m_buffer = nullptr; // BufferSize bytes of a mapping
    size_t m_used = 0;
    CSaveFile m_file;
    bool m_failed = false;

    bool m_regular = false; // only the regular file that was there at Create is ever removed
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::string m_path;
    std::string* m_memory = nullptr;
};
