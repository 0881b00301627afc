// The converter's input: the whole file, mapped or read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class InputResult {
    Ok,
    CannotOpen,    // missing, unreadable, or not a regular file
    CannotGetSize, // empty, or too large for the 32-bit sizes of the headers
    CannotRead,    // a read failed, the file shrank, or no memory for it
};

class CInputFile
{
  public:
    // The headers count bytes and words in 32 bits; a larger input cannot be described.
    static constexpr uint64_t MaxSize = 0xFFFFFFFFull;

    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // Reads the input. writtenPath names the file the output will go to: when that is the input
    // itself, the bytes are copied into memory, since a mapping would lose them to the output.
    InputResult Read(const std::string& path, const std::string& writtenPath = {});
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // True when the mapped file lost pages while it was converted (someone truncated it): the
    // missing bytes read as zeros, and the output made from them must not stay. Forgotten when
    // the input is released.
    static bool Lost();

  private:
    bool Map(int fd, size_t size);
    bool Allocate(size_t size);
    void Release();

    int m_fd = -1; // stays open until the program ends
    uint8_t* m_data = nullptr;
    size_t m_mapped = 0; // the size of the mapping that holds the data
    size_t m_size = 0;
    bool m_fileMapped = false;
};
