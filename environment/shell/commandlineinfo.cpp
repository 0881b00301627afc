// What a program's command line asks for.
#include "commandlineinfo.h"

#include "nocase.h"

#include <algorithm>

// Turns an argument list into the public fields of the class. ParseCommandLine decides for each
// argument whether it is a switch and passes it to the virtual ParseParam, which sends it to the
// flag or the file-name side and then calls ParseLast. The fields fill up in argument order, so
// "pt" has to come before the printer, driver and port names for these to be kept.
const std::vector<std::string>& CCommandLineInfo::StandardSwitches()
{
    static const std::vector<std::string> words = {
        "pt", "p", "dde", "embedding", "automation", "unregister", "unregserver"};
    return words;
}

void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args,
                                        const std::vector<std::string>& knownSwitches)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool flag = false;
        // A lone "-" or "/" is too short to be a switch and goes on as a plain argument.
        if (arg.size() > 1 && arg[0] == '-') {
            flag = true;
        } else if (arg.size() > 1 && arg[0] == '/') {
            const std::string word = arg.substr(1);
            auto known = [&](const std::vector<std::string>& words) {
                return std::any_of(words.begin(), words.end(),
                                   [&](const std::string& w) { return EqualNoCase(w, word); });
            };
            // "/P" matches the standard word "p" and arrives as the flag "P"; "/home/a.c" matches
            // no word and stays whole as a file name.
            flag = known(knownSwitches) || known(StandardSwitches());
        }
        ParseParam(flag ? arg.substr(1) : arg, flag, i + 1 == args.size());
    }
}

void CCommandLineInfo::ParseParam(const std::string& param, bool flag, bool last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const std::string& flag)
{
    if (EqualNoCase(flag, "pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (EqualNoCase(flag, "p")) {
        m_nShellCommand = FilePrint;
    } else if (EqualNoCase(flag, "unregister") || EqualNoCase(flag, "unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (EqualNoCase(flag, "dde")) {
        m_nShellCommand = FileDDE;
    } else if (EqualNoCase(flag, "embedding")) {
        m_bShowSplash = false;
        m_bRunEmbedded = true;
    } else if (EqualNoCase(flag, "automation")) {
        m_bShowSplash = false;
        m_bRunAutomated = true;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const std::string& param)
{
    // The first free field takes the value: "/pt a.c lp" gives file "a.c" and printer "lp".
    // Without "pt", a second name is dropped.
    if (m_strFileName.empty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(bool last)
{
    // An earlier switch keeps its command: "/p a.c" stays FilePrint, while "a.c" alone becomes
    // FileOpen.
    if (last && m_nShellCommand == FileNew && !m_strFileName.empty())
        m_nShellCommand = FileOpen;
}
