// A program path with its arguments, started as a hidden child of the build.
#include "processcommand.h"

#include "expandcommandmacros.h"

CProcessCommand::CProcessCommand() = default;

CProcessCommand::~CProcessCommand() = default;

void CProcessCommand::SetCommandLine(const std::string& programPath, const std::string& arguments)
{
    m_programPath = programPath;
    m_arguments = arguments;
}

std::unique_ptr<CProcess> CProcessCommand::Run(int outputFd, const char* currentDirectory,
                                               const char* projectPath, const char* documentPath,
                                               int line)
{
    const std::string arguments =
        ExpandCommandMacros(m_arguments.c_str(), projectPath, documentPath, line, nullptr);
    // The program path is never split again: a path with blanks stays one program.
    auto process = std::make_unique<CProcess>();
    if (!process->CreateWithStdHandles(m_programPath.c_str(), arguments.c_str(), -1, outputFd,
                                       outputFd, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP,
                                       currentDirectory)) {
        m_lastError = process->GetLastError();
        return nullptr;
    }
    m_lastError = 0;
    return process;
}
