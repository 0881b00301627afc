// The command line of osw: what it opens, the line number, the command for a running instance,
// and which arguments the line and DDE switches consume.
#include "appcommandlineinfo.h"

#include <gtest/gtest.h>

TEST(AppCommandLine, ArgumentsAsATable)
{
    using C = CCommandLineInfo;
    struct Case {
        std::vector<std::string> args;
        C::ShellCommand command;
        std::string file;
        int line;
        std::string dde;
    } cases[] = {
        {{}, C::FileNew, "", -1, ""},
        {{"main.c"}, C::FileOpen, "main.c", -1, ""},
        {{"/home/user/demo/demo.osp"}, C::FileOpen, "/home/user/demo/demo.osp", -1, ""},
        // The last argument belongs to the line switch: the file never becomes an open request.
        {{"main.c", "-l", "12"}, C::FileNew, "main.c", 12, ""},
        {{"-l", "12", "main.c"}, C::FileOpen, "main.c", 12, ""},
        {{"/LINE", "7", "a.c"}, C::FileOpen, "a.c", 7, ""},
        {{"l", "x9", "a.c"}, C::FileOpen, "a.c", 0, ""},
        // A flagged argument after the switch is consumed without a value.
        {{"-line", "-p", "a.c"}, C::FileOpen, "a.c", -1, ""},
        {{"-ddecmd", "[goto('/src/main.c','12')]"},
         C::FileNew,
         "",
         -1,
         "[goto(\"/src/main.c\",\"12\")]"},
        {{"/DdeCmd", "\"[open('/p/demo.osp')]\"", "main.c"},
         C::FileOpen,
         "main.c",
         -1,
         "[open(\"/p/demo.osp\")]"},
        {{"main.c", "-ddecmd", "[x]"}, C::FileNew, "main.c", -1, "[x]"},
        // "l" is looked at before the DDE switch's argument: it takes the number, and the DDE
        // switch still waits for its command.
        {{"-ddecmd", "-l", "5", "[y]"}, C::FileNew, "", 5, "[y]"},
        {{"-ddecmd", ""}, C::FileNew, "", -1, ""},
        // The class library's own switches.
        {{"-dde"}, C::FileDDE, "", -1, ""},
        {{"/p", "a.c"}, C::FilePrint, "a.c", -1, ""},
        {{"-unregister"}, C::AppUnregister, "", -1, ""},
        // "/" before a word the program does not know begins a path.
        {{"/tmp/notes.txt"}, C::FileOpen, "/tmp/notes.txt", -1, ""},
        {{"/ddecmdx"}, C::FileOpen, "/ddecmdx", -1, ""},
    };
    for (const Case& c : cases) {
        CAppCommandLineInfo info;
        info.Parse(c.args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(info.m_nShellCommand, c.command) << shown;
        EXPECT_EQ(info.m_strFileName, c.file) << shown;
        EXPECT_EQ(info.m_nLine, c.line) << shown;
        EXPECT_EQ(info.m_strDdeCommand, c.dde) << shown;
    }
}

TEST(AppCommandLine, EmbeddingAndAutomationKeepTheSplashAway)
{
    for (const char* flag : {"-Embedding", "/automation"}) {
        CAppCommandLineInfo info;
        info.Parse({flag});
        EXPECT_FALSE(info.m_bShowSplash) << flag;
    }
    CAppCommandLineInfo plain;
    plain.Parse({"a.c"});
    EXPECT_TRUE(plain.m_bShowSplash);
}
