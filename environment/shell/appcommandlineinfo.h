// The command line of osw: the class library's parsing plus "line"/"l" with a line number and
// "ddecmd" with a command for a running instance.
#pragma once

#include "commandlineinfo.h"

class CAppCommandLineInfo : public CCommandLineInfo
{
  public:
    void ParseParam(const std::string& param, bool flag, bool last) override;

    // Parses the arguments after the program name, "/line", "/l" and "/ddecmd" included.
    void Parse(const std::vector<std::string>& args);

    // The number after "line" or "l"; nothing reads it.
    int m_nLine = -1;
    // The command after "ddecmd", quotes turned as the command expects them.
    std::string m_strDdeCommand;

  private:
    // The argument after "line"/"l" or "ddecmd" belongs to it.
    bool m_lineFlag = false;
    bool m_ddeFlag = false;
};
