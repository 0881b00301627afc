// What a program's command line asks for: a file to open, a shell request (print, DDE start,
// unregister) and the switches that keep the splash window away. Arguments are handed over one
// by one with their flag mark removed.
#pragma once

#include <string>
#include <vector>

class CCommandLineInfo
{
  public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1,
    };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One argument: param without its flag mark, whether it had one, whether it is the last.
    virtual void ParseParam(const std::string& param, bool flag, bool last);

    // Hands every argument after the program name to ParseParam. A leading "-" is a flag mark;
    // a leading "/" is one only before a switch word that the program knows (knownSwitches,
    // compared without regard to case), since on this system "/" also begins every absolute
    // path.
    void ParseCommandLine(const std::vector<std::string>& args,
                          const std::vector<std::string>& knownSwitches);

    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strPortName;

    // The class library's own switch words.
    static const std::vector<std::string>& StandardSwitches();

  protected:
    // The class library's own parsing of a flag and of a file name, then of the last argument.
    void ParseParamFlag(const std::string& flag);
    void ParseParamNotFlag(const std::string& param);
    void ParseLast(bool last);
};
