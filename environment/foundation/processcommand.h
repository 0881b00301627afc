// A program path with its arguments, started as a child whose standard output and error go to
// a descriptor that the caller gives (the write end of the build's pipe).
#pragma once

#include "process.h"

#include <memory>
#include <string>

class CProcessCommand
{
  public:
    CProcessCommand();
    virtual ~CProcessCommand();

    void SetCommandLine(const std::string& programPath, const std::string& arguments);
    const std::string& GetProgramPath() const { return m_programPath; }
    const std::string& GetArguments() const { return m_arguments; }

    // Expands the placeholders of the arguments (the project path, document path and line
    // given, no selected text) and starts the program with standard input /dev/null and
    // standard output and error both outputFd, in currentDirectory, in a new session. The
    // started process, or nothing (GetLastError tells why).
    std::unique_ptr<CProcess> Run(int outputFd, const char* currentDirectory,
                                  const char* projectPath, const char* documentPath, int line);

    // The errno value of the last failed start, 0 after a successful one.
    int GetLastError() const { return m_lastError; }

  private:
    std::string m_programPath;
    std::string m_arguments;
    int m_lastError = 0;
};
