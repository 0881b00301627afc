// The header file that a converter writes: buffered output with CR LF line ends, and a file
// that never stays behind half written.
#pragma once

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

    // Creates the file or truncates an existing one; false when that fails.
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

    // Writes what is buffered and closes the file. False when any write or the close failed; the
    // partly written file is then removed, so that make never takes it for an up-to-date header.
    bool Close();

  private:
    void Flush();
    void Discard();
    void RemoveFile();

    char* m_buffer = nullptr; // BufferSize bytes of a mapping
    size_t m_used = 0;
    int m_fd = -1;
    bool m_failed = false;

    bool m_regular = false; // only a regular file that we created or truncated is ever removed
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::string m_path;
    std::string* m_memory = nullptr;
};
