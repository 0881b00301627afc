// The command line of osw.
#include "appcommandlineinfo.h"

#include "nocase.h"

#include <cstdlib>

void CAppCommandLineInfo::Parse(const std::vector<std::string>& args)
{
    m_lineFlag = false;
    m_ddeFlag = false;
    ParseCommandLine(args, {"line", "l", "ddecmd"});
}

void CAppCommandLineInfo::ParseParam(const std::string& param, bool flag, bool last)
{
    // An argument that belongs to "line" or "ddecmd" never reaches the standard parsing, not
    // even when it is the last one (so a file named before it is not opened either).
    if (m_lineFlag) {
        if (!flag)
            m_nLine = static_cast<int>(std::atol(param.c_str()));
        m_lineFlag = false;
        return;
    }
    if (EqualNoCase(param, "line") || EqualNoCase(param, "l")) {
        m_lineFlag = true;
        return;
    }
    if (m_ddeFlag) {
        if (!flag) {
            std::string command = param;
            if (!command.empty() && command.front() == '"')
                command.erase(0, 1);
            if (!command.empty() && command.back() == '"')
                command.pop_back();
            for (char& c : command)
                if (c == '\'')
                    c = '"';
            m_strDdeCommand = command;
        }
        m_ddeFlag = false;
        return;
    }
    if (!EqualNoCase(param, "ddecmd")) {
        CCommandLineInfo::ParseParam(param, flag, last);
        return;
    }
    m_ddeFlag = true;
}
