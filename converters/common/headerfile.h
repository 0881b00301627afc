// The header file that a converter writes: buffered output with CR LF line ends, and a file
// that never stays behind half written. A full buffer goes to a writer thread, so that the next
// one is filled while the system copies the last one out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>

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
    void WriterLoop();
    void StopWriter();

    std::unique_ptr<char[]> m_buffer; // being filled
    std::unique_ptr<char[]> m_spare;  // being written, or free
    size_t m_used = 0;
    int m_fd = -1;
    bool m_failed = false;

    // The writer thread, started with the first full buffer.
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_pending = 0; // bytes of m_spare still to be written
    bool m_stop = false;
    bool m_synchronous = false; // no writer thread could be had
    bool m_writeFailed = false;

    bool m_regular = false; // only a regular file that we created or truncated is ever removed
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::string m_path;
    std::string* m_memory = nullptr;
};
