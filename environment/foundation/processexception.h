// What CProcess throws when waiting for a process or reading its exit code fails.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class CProcessException : public std::exception
{
  public:
    explicit CProcessException(uint32_t error = 0) : m_error(error) {}

    // The error code; 0 as thrown.
    uint32_t GetError() const { return m_error; }
    // There is no message: false, and the text is left alone.
    virtual bool GetErrorMessage(std::string& message) const;
    const char* what() const noexcept override;

    uint32_t m_error;
};
