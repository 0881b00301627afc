// User tools: arguments split before their placeholders are expanded (a helper program reports
// the argv it got), documents and folders handed to the desktop's opener without waiting for it,
// the failure messages, the list in the settings, and the Tools menu of the running IDE.
#include "app.h"
#include "commandids.h"
#include "commandmanager.h"
#include "mainframe.h"
#include "mdichildwnd.h"
#include "scriptedpromptservice.h"
#include "shelltestsupport.h"
#include "testdocument.h"
#include "testsupport.h"
#include "usertool.h"
#include "usertoolsmanager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// A program that writes its working folder and then each argument, every one ended by a zero
// byte, into "argv" beside itself (all at once, when complete).
class ArgvReporter
{
  public:
    // The default name holds a blank, so a test that uses it also shows that the command itself is
    // not split: the whole path has to arrive as one program.
    explicit ArgvReporter(const std::string& name = "report args")
    {
        m_program = m_folder.File(name);
        // The report is built as "argv.tmp" and renamed only when finished, because Wait() takes
        // the mere existence of "argv" as the sign that it is complete. A zero byte cannot occur
        // inside an argument, so blanks, quotes and even empty arguments can be told apart in the
        // file.
        WriteWholeFile(m_program, "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/argv\"\n"
                                  "{ printf '%s\\0' \"$(pwd)\"; for a in \"$@\"; do printf "
                                  "'%s\\0' \"$a\"; done; } > \"$out.tmp\"\n"
                                  "mv \"$out.tmp\" \"$out\"\n");
        // The script is started directly through its "#!" line, which needs the execute
        // permission.
        chmod(m_program.c_str(), 0755);
    }
    const std::string& Program() const { return m_program; }

    // The folder and the arguments the program got, once it has written them.
    std::optional<std::vector<std::string>> Wait()
    {
        const std::string file = m_folder.File("argv");
        if (!WaitFor([&] { return ReadWholeFile(file).has_value(); }))
            return std::nullopt;
        const std::string bytes = *ReadWholeFile(file);
        std::vector<std::string> words;
        size_t start = 0;
        // Each word ends at its zero byte: "/w", zero, "-f", zero, zero gives "/w", "-f" and an
        // empty word. The first word is the working folder, so callers that want the arguments
        // alone start at begin() + 1.
        for (size_t zero; (zero = bytes.find('\0', start)) != std::string::npos; start = zero + 1)
            words.push_back(bytes.substr(start, zero - start));
        // Removing the report lets one reporter serve several runs. If it stayed, the next Wait()
        // would return at once with the arguments of the run before.
        unlink(file.c_str());
        return words;
    }

  private:
    TempFolder m_folder;
    std::string m_program;
};

class UserToolTest : public ::testing::Test
{
  protected:
    AppInstance qt;
    CScriptedPromptService prompts;
    // This has to stay below "prompts", since members are initialised in the order of their
    // declaration and the service must exist when it is installed. The destructor puts the
    // previous service back while "prompts" is still alive.
    CPromptService* previous = SetPromptService(&prompts);
    ~UserToolTest() override { SetPromptService(previous); }
};

} // namespace

TEST_F(UserToolTest, ArgumentsAreSplitBeforeTheirPlaceholdersAreExpanded)
{
    ArgvReporter reporter;
    TempFolder work;
    // Values full of what would split or quote a command line.
    const std::string projectDir = work.File("my \"project\" dir");
    // The folder has to exist, because each case below starts the program in it.
    ASSERT_EQ(mkdir(projectDir.c_str(), 0755), 0);
    CUserTool::Context context;
    context.projectDirectory = projectDir;
    context.documentPath = "/src/a b/it's \"quoted\".c";
    context.line = 12;
    context.selection = "x\" -rf \"y z";

    struct Case {
        const char* arguments;
        std::vector<std::string> expected;
    };
    // In "-f %pc -n %tc" the split gives four words first, and only then is %pc replaced, so the
    // blank and the quotes in the path neither add words nor vanish. Quotes typed in the arguments
    // do group and are removed: "" yields one empty argument, and \" yields a plain quote. "%%s"
    // ends as "%s" and is not expanded a second time, while "%rc" stays as typed.
    const std::vector<Case> cases = {
        {"%pc", {"/src/a b/it's \"quoted\".c"}},
        {"-f %pc -n %tc", {"-f", "/src/a b/it's \"quoted\".c", "-n", "it's \"quoted\""}},
        {"\"%s\"", {"x\" -rf \"y z"}},
        {"%s", {"x\" -rf \"y z"}},
        {"--line=%l \"in %dc\" %nc", {"--line=12", "in /src/a b", "it's \"quoted\".c"}},
        {"%Dm/out %%s %%dm", {projectDir + "/out", "%s", "%dm"}},
        {"%rc \"\" a\\\"b", {"%rc", "", "a\"b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CUserTool tool;
        tool.m_strCommand = reporter.Program();
        tool.m_strArguments = c.arguments;
        // The initial folder goes through the same placeholders as the arguments; the script
        // reports the result as its first word.
        tool.m_strInitialDirectory = "%dm";
        ASSERT_TRUE(tool.Invoke(context, nullptr));
        const auto argv = reporter.Wait();
        ASSERT_TRUE(argv.has_value());
        ASSERT_FALSE(argv->empty());
        EXPECT_EQ(argv->front(), projectDir); // the initial folder, expanded
        EXPECT_EQ(std::vector<std::string>(argv->begin() + 1, argv->end()), c.expected);
    }
    // Checked once after the loop, so a message from any of the cases would be seen here.
    EXPECT_TRUE(prompts.MessageBoxes().empty());
}

TEST_F(UserToolTest, AbsentValuesLeaveTheirPlaceholdersAndBareNamesAreFoundOnPath)
{
    ArgvReporter reporter("reporter");
    // The part before the last slash is the folder that goes on PATH; the command is then given by
    // its bare name.
    const std::string folder = reporter.Program().substr(0, reporter.Program().rfind('/'));
    const char* oldPath = std::getenv("PATH");
    // The reporter's folder comes first so that its program is found before one of the same name
    // elsewhere. The old value stays behind it because the script itself needs dirname and mv from
    // there.
    testsupport::ScopedEnv path("PATH", folder + ":" + (oldPath ? oldPath : ""));
    CUserTool tool;
    tool.m_strCommand = "reporter";
    tool.m_strArguments = "%l %s %pc %dm";
    // A default context carries no line, selection, document or project folder, so all four
    // placeholders must come through unchanged instead of turning into empty arguments.
    ASSERT_TRUE(tool.Invoke(CUserTool::Context(), nullptr));
    const auto argv = reporter.Wait();
    ASSERT_TRUE(argv.has_value());
    EXPECT_EQ(std::vector<std::string>(argv->begin() + 1, argv->end()),
              (std::vector<std::string>{"%l", "%s", "%pc", "%dm"}));
}

TEST_F(UserToolTest, DocumentsAndFoldersGoToTheOpenerWithoutWaitingForIt)
{
    TempFolder work;
    const std::string document = work.File("notes with blanks.txt");
    ASSERT_TRUE(WriteWholeFile(document, "text\n"));
    // A document and a folder are both no programs, and both have to take the way through the
    // opener.
    for (const std::string& target : {document, work.Path()}) {
        SCOPED_TRACE(target);
        // The opener takes two seconds; the tool must not wait for it.
        FakeOpener opener(2, 0);
        CUserTool tool;
        tool.m_strCommand = target;
        // The opener's report must be the target and one separator, which shows that these
        // arguments are dropped and that the blanks in the file name do not split it.
        tool.m_strArguments = "--never-passed %s";
        ASSERT_TRUE(tool.Invoke(CUserTool::Context(), nullptr));
        // Back before the opener has ended.
        EXPECT_FALSE(ReadWholeFile(opener.DoneFile()).has_value());
        ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(opener.ArgsFile()).has_value(); }));
        EXPECT_EQ(opener.Args(), target + "|");
        // Waiting for the end here keeps a slow opener of one round from still running when its
        // fake goes out of scope and the next one is set up.
        ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(opener.DoneFile()).has_value(); }));
    }
    // A failure message could still be waiting in the event queue, so the queue is emptied before
    // the absence of messages is checked.
    QApplication::processEvents();
    EXPECT_TRUE(prompts.MessageBoxes().empty());
}

TEST_F(UserToolTest, FailuresAreTold)
{
    TempFolder work;
    CUserTool::Context context;
    context.documentPath = work.File("doc.c");

    CUserTool empty;
    // Arguments alone do not make a tool runnable; the missing command is what counts, and it is
    // told as information rather than as an error.
    empty.m_strArguments = "%pc";
    EXPECT_FALSE(empty.Invoke(context, nullptr));
    ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text,
              "No command line has been specified for this tool.\n\nPlease specify a command line "
              "for the tool and try again.");
    // The mask leaves just the icon bits of the style, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(prompts.MessageBoxes()[0].style & MB_ICONMASK, MB_ICONINFORMATION);

    // The message names the command as it was expanded.
    prompts.Clear();
    CUserTool missing;
    // %dc becomes the folder of "doc.c", which is work.Path(). The document need not exist for
    // this, as only its path is used.
    missing.m_strCommand = "%dc/no such program";
    EXPECT_FALSE(missing.Invoke(context, nullptr));
    ASSERT_EQ(prompts.MessageBoxes().size(), 1u);
    EXPECT_EQ(prompts.MessageBoxes()[0].text,
              "Cannot invoke the following command: " + work.Path() + "/no such program");
    EXPECT_EQ(prompts.MessageBoxes()[0].style & MB_ICONMASK, MB_ICONERROR);

    // A program that cannot start in its initial folder.
    prompts.Clear();
    ArgvReporter reporter;
    CUserTool badFolder;
    badFolder.m_strCommand = reporter.Program();
    // "gone" is never created. The command is good in itself, so the failure comes from the folder
    // alone.
    badFolder.m_strInitialDirectory = work.File("gone");
    EXPECT_FALSE(badFolder.Invoke(context, nullptr));
    EXPECT_EQ(prompts.MessageBoxes().size(), 1u);

    // An opener that fails is told once it has answered.
    prompts.Clear();
    const std::string document = work.File("doc.txt");
    ASSERT_TRUE(WriteWholeFile(document, "x"));
    FakeOpener opener(0, 4);
    CUserTool open;
    open.m_strCommand = document;
    // Invoke() succeeds although the opener will end with status 4: its result covers the start
    // only. The message comes later, which is why the test has to wait for it.
    EXPECT_TRUE(open.Invoke(context, nullptr));
    ASSERT_TRUE(WaitFor([&] { return !prompts.MessageBoxes().empty(); }));
    EXPECT_EQ(prompts.MessageBoxes()[0].text, "Cannot invoke the following command: " + document);
}

TEST_F(UserToolTest, TheListGoesThroughTheSettingsWhole)
{
    testsupport::RegistrySandbox registry;
    const std::string appKey = "Software\\Pellwick\\Ostrakine Development Environment";
    CUserToolsManager first(appKey);
    // False stands for "nothing stored", which differs from a stored empty list: that one loads
    // with true further down.
    EXPECT_FALSE(first.LoadState()); // nothing stored yet

    // The entries hold quotes, an ampersand, backslashes, "=", ";" and letters outside ASCII,
    // which a text form of the settings could mangle, and the last tool is empty in every field
    // yet must keep its place.
    std::vector<CUserTool> tools(3);
    tools[0] = {"&Grep \"it\"", "/usr/bin/grep", "-n \"%s\" %pc", "%dc"};
    tools[1] = {"Back\\slash = ünïcode", "C:\\tools\\x.exe", "a=b; c", ""};
    tools[2] = {"", "", "", ""};
    first.SetTools(tools);
    ASSERT_TRUE(first.SaveState());

    // A second manager on the same key has no list of its own from SetTools(), so what it returns
    // must have come from the settings.
    CUserToolsManager second(appKey);
    ASSERT_TRUE(second.LoadState());
    EXPECT_EQ(second.GetTools(), tools);

    // A shorter list leaves nothing of the longer one behind.
    first.SetTools({tools[1]});
    ASSERT_TRUE(first.SaveState());
    ASSERT_TRUE(second.LoadState());
    EXPECT_EQ(second.GetTools(), std::vector<CUserTool>{tools[1]});

    // An emptied list is stored as such.
    first.SetTools({});
    ASSERT_TRUE(first.SaveState());
    EXPECT_TRUE(second.LoadState());
    EXPECT_TRUE(second.GetTools().empty());

    // At most the hundred tools that have commands.
    first.SetTools(std::vector<CUserTool>(150, tools[0]));
    // The limit is applied by SetTools() itself, before anything is saved: 150 copies go in and
    // MAX_TOOLS remain.
    EXPECT_EQ(first.GetTools().size(), CUserToolsManager::MAX_TOOLS);
}

namespace
{

class UserToolsAppTest : public ::testing::Test, protected RunningOsw
{
  protected:
    UserToolsAppTest() : RunningOsw(TestDocuments()) {}
    // Looks the menu up afresh at every call, so it can be used again after a restart, when an
    // earlier pointer no longer counts. Returns null if the menu bar has no such menu.
    QMenu* ToolsMenu()
    {
        for (QAction* action : frame->menuBar()->actions())
            if (action->menu() && action->text() == "&Tools")
                return action->menu();
        return nullptr;
    }
};

} // namespace

TEST_F(UserToolsAppTest, DefaultToolsOnTheMenuAndKeptOverARestart)
{
    ASSERT_TRUE(Start());
    CUserToolsManager* tools = app->GetUserToolsManager();
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->GetTools().size(), 3u);
    EXPECT_EQ(tools->GetTools()[0].m_strLabel, "Ostrakine Toolkit");
    EXPECT_EQ(tools->GetTools()[0].m_strCommand, app->GetAppDirectory() + "/toolkit");
    EXPECT_EQ(tools->GetTools()[1].m_strLabel, "DSP56303 Simulator");
    EXPECT_EQ(tools->GetTools()[2].m_strLabel, "File Manager");
    EXPECT_EQ(tools->GetTools()[2].m_strCommand, QDir::homePath().toStdString());
    for (const CUserTool& tool : tools->GetTools())
        EXPECT_TRUE(tool.m_strArguments.empty() && tool.m_strInitialDirectory.empty());

    QMenu* menu = ToolsMenu();
    ASSERT_NE(menu, nullptr);
    // The user's tools follow the fixed commands after a separator, which MenuTexts() shows as
    // "-".
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"&Options...", "&Customize...", "-", "Ostrakine Toolkit",
                                        "DSP56303 Simulator", "File Manager"}));

    // A tool of the user's, run from its menu command.
    ArgvReporter reporter;
    std::vector<CUserTool> list = tools->GetTools();
    // No source view is open, so %l and %s have no value and arrive as typed, the quotes around %l
    // removed.
    list.push_back({"Report", reporter.Program(), "\"%l\" %s", ""});
    tools->SetTools(list);
    // The menu obtained before SetTools() shows the new entry, so the change takes effect without
    // a restart.
    EXPECT_EQ(MenuTexts(menu).back(), "Report");
    CCommandManager* commands = frame->GetCommandManager();
    // A tool's command id is the first id plus its index from zero. Three default tools take 0 to
    // 2, so the added one is 3, and 4 is the first id past the list.
    EXPECT_TRUE(commands->Execute(ID_USER_TOOL_FIRST + 3));
    const auto argv = reporter.Wait();
    ASSERT_TRUE(argv.has_value());
    EXPECT_EQ(std::vector<std::string>(argv->begin() + 1, argv->end()),
              (std::vector<std::string>{"%l", "%s"}));
    // Commands past the list are disabled.
    CCmdUI ui(ID_USER_TOOL_FIRST + 4, CCmdUI::Kind::MenuItem);
    UpdateCommandState(*frame, ui);
    EXPECT_FALSE(ui.m_bEnabled);

    // The list survives the restart as the user left it.
    Stop();
    ASSERT_TRUE(Start());
    // The manager and the menu are fetched anew, since those obtained before Stop() belong to the
    // ended run.
    EXPECT_EQ(app->GetUserToolsManager()->GetTools(), list);
    EXPECT_EQ(MenuTexts(ToolsMenu()).back(), "Report");
}
