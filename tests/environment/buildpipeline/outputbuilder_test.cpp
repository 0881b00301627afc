// The build thread: the three commands and their arguments, the configuration and summary
// lines, a program that cannot start, Stop Build, a failed wait, and real make runs of the
// basic project with the stand-in kit.
#include "appimage.h"
#include "buildtestsupport.h"
#include "cygwinmounts.h"
#include "newprojectwriter.h"
#include "ostrakineproject.h"
#include "outputbuilder.h"
#include "pathhelpers.h"
#include "processexception.h"
#include "profilemap.h"
#include "waitcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

using namespace buildtest;
namespace fs = std::filesystem;

namespace
{

const std::string kDebugLine =
    "--------------------Configuration: Ostrakine Debug--------------------";
const std::string kCancelLine = "Building process cancelled by the user";
const std::string kCleanResults = "Results: 0 Error(s), 0 Warning(s)";

void UseConfiguration(const std::string& name, const std::string& program,
                      const std::string& arguments)
{
    g_profiles.RemoveAll();
    CProfile profile;
    profile.SetCommandLine(program, arguments);
    g_profiles.AddProfile(name, profile);
}

// Waits until the build thread has ended (it closes its own handle then); false after the
// time-out.
bool WaitForEnd(COutputBuilder& builder, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (builder.Wait(20) == WAIT_TIMEOUT)
        if (std::chrono::steady_clock::now() > end)
            return false;
    return true;
}

// Runs one build to its end; the result of the run.
int RunBuild(COutputBuilder& builder, int mode, const std::string& directory, CMemoryLineSink& view,
             CRecordingReceiver& receiver)
{
    EXPECT_TRUE(
        builder.StartBuild(mode, &receiver, &view, directory, 0, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_TRUE(WaitForEnd(builder, std::chrono::seconds(120)));
    return builder.GetLastResult();
}

std::string Last(const CMemoryLineSink& view, size_t fromEnd = 0)
{
    std::vector<std::string> lines = view.Lines();
    return lines.size() > fromEnd ? lines[lines.size() - 1 - fromEnd] : std::string("<none>");
}

// Processes that are alive (not zombies) and match: in the process group, or with this command
// line.
std::vector<int> LiveProcesses(int group, const std::string& commandLine)
{
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = ReadFile(entry.path().string() + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size())
            continue;
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%c %d %d", &state, &parent, &processGroup) != 3)
            continue;
        if (state == 'Z' || state == 'X')
            continue;
        std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if ((group > 0 && processGroup == group) ||
            (!commandLine.empty() && cmdline.find(commandLine) != std::string::npos))
            found.push_back(std::stoi(name));
    }
    return found;
}

bool NoneLeft(int group, const std::string& commandLine)
{
    for (int i = 0; i < 200; ++i) {
        if (LiveProcesses(group, commandLine).empty())
            return true;
        ::usleep(10000);
    }
    return false;
}

class OutputBuilderTest : public ::testing::Test
{
  protected:
    void SetUp() override { SeedMounts(OSTRAKINE_SDK_DIR); }
    void TearDown() override { g_profiles.RemoveAll(); }

    // A make program that tells how it was started.
    std::string EchoMake()
    {
        std::string path = m_dir.File("bin/echo make.sh");
        WriteFile(path, "#!/bin/sh\necho \"args: $*\"\necho \"cwd: $(pwd)\"\n", true);
        return path;
    }
    // A make file whose rule prints its process group and then sleeps in a child.
    std::string SleepingProject(const std::string& sleepArgument)
    {
        WriteFile(m_dir.File("sleep/makefile"),
                  "all:\n\t@echo \"group $$(cut -d' ' -f5 /proc/$$$$/stat)\"\n\t@sleep " +
                      sleepArgument + "\n");
        return m_dir.File("sleep");
    }

    testsupport::TempFolder m_dir;
    CMemoryLineSink m_view;
    CRecordingReceiver m_receiver{&m_view};
};

class FailingWaitBuilder : public COutputBuilder
{
  protected:
    void WaitForMake(CProcess&) override { throw CProcessException(); }
};

} // namespace

TEST_F(OutputBuilderTest, WithoutActiveConfigurationNothingStartsAndNothingIsWritten)
{
    g_profiles.RemoveAll();
    COutputBuilder builder;
    EXPECT_FALSE(builder.StartBuild(BUILD_MODE_BUILD, &m_receiver, &m_view, m_dir.Path(), 0,
                                    THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_TRUE(m_view.Lines().empty());
    EXPECT_EQ(m_receiver.ClearCount(), 0);
    EXPECT_FALSE(builder.IsRunning());
}

TEST_F(OutputBuilderTest, CommandsPassTheirGoalsInTheProjectFolder)
{
    struct Case {
        int mode;
        const char* name;
        const char* arguments;
        const char* started;
    } cases[] = {
        {BUILD_MODE_BUILD, "Ostrakine Debug", "-r -R -s debug", "args: -r -R -s debug"},
        {BUILD_MODE_REBUILD_ALL, "Ostrakine Debug", "-r -R -s debug",
         "args: -r -R -s debug rebuild"},
        {BUILD_MODE_CLEAN, "Ostrakine Release", "-r -R -s release", "args: -r -R -s release clean"},
        // Project placeholders expand to nothing; the others stay as typed.
        {BUILD_MODE_BUILD, "Ostrakine Debug", "%dm%Dm %l \"two words\"", "args: %l two words"},
    };
    const std::string program = EchoMake();
    COutputBuilder builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        UseConfiguration(c.name, program, c.arguments);
        m_view.AddLine("left from before");
        EXPECT_EQ(RunBuild(builder, c.mode, m_dir.Path(), m_view, m_receiver), 0);
        EXPECT_EQ(m_view.Lines(),
                  (std::vector<std::string>{std::string("--------------------Configuration: ") +
                                                c.name + "--------------------",
                                            c.started, "cwd: " + m_dir.Path(), "", kCleanResults}));
        EXPECT_EQ(builder.GetSummary(), kCleanResults);
    }
    EXPECT_EQ(m_receiver.ClearCount(), 4);
}

TEST_F(OutputBuilderTest, AProgramThatCannotStartIsNamed)
{
    UseConfiguration("Ostrakine Debug", m_dir.File("missing/make.exe"), "-r -R -s debug");
    COutputBuilder builder;
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, m_dir.Path(), m_view, m_receiver), -1);
    EXPECT_EQ(m_view.Lines(),
              (std::vector<std::string>{kDebugLine, "",
                                        "Error executing " + m_dir.File("missing/make.exe")}));
}

TEST_F(OutputBuilderTest, AFailedMakeWithoutAnErrorLineCountsOneError)
{
    // Today's tool chains end a failed link with lines that carry no file and line; only make's
    // status tells that the build failed.
    struct Case {
        const char* what;
        const char* script;
        int result;
        std::vector<std::string> tail; // the last lines of the build view
        std::vector<int> kinds;        // the kinds of the records handed over
        bool reported;                 // the failure has a line of its own
    } cases[] = {
        {"linker failure",
         "echo 'collect2: error: ld returned 1 exit status'\nexit 2\n",
         -1,
         {"collect2: error: ld returned 1 exit status", "failing.sh failed with exit status 2", "",
          "Results: 1 Error(s), 0 Warning(s) (failing.sh failed with exit status 2)"},
         {OUTPUT_KIND_ERROR},
         true},
        {"a warning, then failure",
         "echo 'a.c:4: warning: w'\necho 'ld: cannot find -lfoo'\n"
         "exit 1\n",
         -1,
         {"a.c:4: warning: w", "ld: cannot find -lfoo", "failing.sh failed with exit status 1", "",
          "Results: 1 Error(s), 1 Warning(s) (failing.sh failed with exit status 1)"},
         {OUTPUT_KIND_WARNING, OUTPUT_KIND_ERROR},
         true},
        // An error that the output shows already is not counted twice.
        {"error line and failure",
         "echo 'a.c:7: syntax error'\nexit 2\n",
         -1,
         {"a.c:7: syntax error", "", "Results: 1 Error(s), 0 Warning(s)"},
         {OUTPUT_KIND_ERROR},
         false},
        // A clean build's output stays as it was.
        {"success",
         "echo 'gcc: note: all done'\nexit 0\n",
         0,
         {"gcc: note: all done", "", kCleanResults},
         {},
         false},
    };
    const std::string program = m_dir.File("bin/failing.sh");
    COutputBuilder builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(program, std::string("#!/bin/sh\n") + c.script, true);
        UseConfiguration("Ostrakine Debug", program, "");
        EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, m_dir.Path(), m_view, m_receiver), c.result);
        const std::vector<std::string> lines = m_view.Lines();
        ASSERT_EQ(lines.size(), c.tail.size() + 1);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.tail);
        std::vector<int> kinds;
        for (const COutputInfo& record : m_receiver.Records())
            kinds.push_back(record.kind);
        EXPECT_EQ(kinds, c.kinds);
        // The record of the failure points at its own line, and has no file to open.
        if (c.reported) {
            const COutputInfo failure = m_receiver.Records().back();
            EXPECT_EQ(failure.item, static_cast<int>(lines.size()) - 3);
            EXPECT_EQ(failure.text, lines[lines.size() - 3]);
            EXPECT_EQ(failure.file, "");
        }
    }
}

TEST_F(OutputBuilderTest, StopBuildEndsMakeAndEverythingItStarted)
{
    UseConfiguration("Ostrakine Debug", std::string(OSTRAKINE_SDK_DIR) + "/bin/coldfire/make.exe",
                     "-r -R -s");
    const std::string directory = SleepingProject("31.25");
    COutputBuilder builder;
    ASSERT_TRUE(builder.StartBuild(BUILD_MODE_BUILD, &m_receiver, &m_view, directory, 0,
                                   THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_TRUE(m_view.WaitForLine("group ", std::chrono::seconds(30)));
    int group = 0;
    for (const std::string& line : m_view.Lines())
        if (line.rfind("group ", 0) == 0)
            group = std::atoi(line.c_str() + 6);
    ASSERT_GT(group, 1);
    for (int i = 0; i < 500 && LiveProcesses(0, "sleep 31.25").empty(); ++i)
        ::usleep(10000);

    // A second start while the build runs is refused and leaves the running build's output alone.
    const std::vector<std::string> before = m_view.Lines();
    EXPECT_FALSE(builder.StartBuild(BUILD_MODE_CLEAN, &m_receiver, &m_view, directory, 0,
                                    THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(m_view.Lines(), before);
    EXPECT_EQ(m_receiver.ClearCount(), 1);

    const auto stopped = std::chrono::steady_clock::now();
    builder.StopBuild();
    ASSERT_TRUE(WaitForEnd(builder, std::chrono::seconds(5)));
    const auto took = std::chrono::steady_clock::now() - stopped;
    EXPECT_LT(took, std::chrono::seconds(1));

    EXPECT_EQ(Last(m_view, 1), "");
    EXPECT_EQ(Last(m_view), kCancelLine);
    for (const std::string& line : m_view.Lines())
        EXPECT_EQ(line.find("Results:"), std::string::npos);
    EXPECT_TRUE(NoneLeft(group, "sleep 31.25"));
    EXPECT_EQ(builder.GetLastResult(), -1);
}

TEST_F(OutputBuilderTest, StopBuildEndsTheBuildAfterMakeHasEnded)
{
    // make has ended, but a program that it left running holds the pipe: in make's own
    // process group, or (a daemon) in a session of its own, out of the group's reach. Stop
    // Build must end the build in either case.
    struct Case {
        const char* what;
        const char* starter;
        bool daemon;
    } cases[] = {{"background program", "", false}, {"daemon", "setsid ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sleeper = std::string("sleep 41.") + (c.daemon ? "5" : "25");
        const std::string program = m_dir.File("bin/leaves-one.sh");
        WriteFile(program,
                  "#!/bin/sh\necho started\n" + std::string(c.starter) + sleeper + " &\nexit 0\n",
                  true);
        UseConfiguration("Ostrakine Debug", program, "");
        COutputBuilder builder;
        ASSERT_TRUE(builder.StartBuild(BUILD_MODE_BUILD, &m_receiver, &m_view, m_dir.Path(), 0,
                                       THREAD_PRIORITY_BELOW_NORMAL));
        ASSERT_TRUE(m_view.WaitForLine("started", std::chrono::seconds(30)));
        // Seen once is enough: while setsid turns into the sleeper, its command line reads empty
        // for an instant, so a second look can miss a process that runs.
        bool seen = false;
        for (int i = 0; i < 500 && !seen; ++i) {
            seen = !LiveProcesses(0, sleeper).empty();
            if (!seen)
                ::usleep(10000);
        }
        ASSERT_TRUE(seen);
        EXPECT_TRUE(NoneLeft(0, "leaves-one.sh"));
        // The build goes on while the pipe is held.
        EXPECT_EQ(builder.Wait(200), WAIT_TIMEOUT);

        builder.StopBuild();
        const bool ended = WaitForEnd(builder, std::chrono::seconds(10));
        if (c.daemon) {
            for (int pid : LiveProcesses(0, sleeper))
                ::kill(pid, SIGKILL);
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(Last(m_view), kCancelLine);
        EXPECT_EQ(builder.GetLastResult(), -1);
        EXPECT_TRUE(NoneLeft(0, sleeper));
    }
}

TEST_F(OutputBuilderTest, StopRightAfterTheStartIsNotLost)
{
    UseConfiguration("Ostrakine Debug", std::string(OSTRAKINE_SDK_DIR) + "/bin/coldfire/make.exe",
                     "-r -R -s");
    const std::string directory = SleepingProject("32.5");
    COutputBuilder builder;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(builder.StartBuild(BUILD_MODE_BUILD, &m_receiver, &m_view, directory, 0,
                                       THREAD_PRIORITY_BELOW_NORMAL));
        if (round > 0)
            ::usleep(2000 * round); // a stop at different moments of the start
        builder.StopBuild();
        ASSERT_TRUE(WaitForEnd(builder, std::chrono::seconds(10)));
        EXPECT_EQ(Last(m_view), kCancelLine);
    }
    EXPECT_TRUE(NoneLeft(0, "sleep 32.5"));
}

TEST_F(OutputBuilderTest, TheKitsMakeRewritesTwoFormsAndKeepsMakesStatus)
{
    WriteFile(m_dir.File("fails/makefile"),
              "all:\n\t@echo \"a.c:3: note: declared here\"\n\t@echo \"a.c:4: warning: w\"\n"
              "\t@false\n");
    // In the user's language, make would end its lines otherwise ("Fehler 1").
    const std::string command = "cd '" + m_dir.File("fails") + "' && LC_ALL=C.UTF-8 LANGUAGE=de '" +
                                std::string(OSTRAKINE_SDK_DIR) +
                                "/bin/coldfire/make.exe' -s 2>&1; echo \"status $?\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ::pclose(pipe);
    EXPECT_EQ(output, "a.c(3): note: declared here\n"
                      "a.c:4: warning: w\n"
                      "make: *** [all] Error 1\n"
                      "status 2\n");
}

TEST_F(OutputBuilderTest, AFailedWaitEndsTheBuildAsAFailureWithItsSummary)
{
    UseConfiguration("Ostrakine Debug", std::string(OSTRAKINE_SDK_DIR) + "/bin/coldfire/make.exe",
                     "-r -R -s");
    const std::string directory = SleepingProject("33.75");
    FailingWaitBuilder builder;
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, directory, m_view, m_receiver), -1);
    EXPECT_EQ(Last(m_view, 1), "");
    EXPECT_EQ(Last(m_view), kCleanResults);
    EXPECT_TRUE(NoneLeft(0, "sleep 33.75"));
}

// Real builds of the basic project that the new-project wizard writes, with the stand-in kit
// under "/Ostrakine.sdk".
class StandInBuildTest : public OutputBuilderTest
{
  protected:
    void SetUp() override
    {
        OutputBuilderTest::SetUp();
        if (!s_linkProblem.empty())
            GTEST_SKIP() << s_linkProblem;
        m_output.emplace("OSTRAKINE_OUTPUT", m_dir.File("output"));
        // As start-up makes them: the make program's path through the mounts.
        const std::string make = TranslateCygwinPath("/Ostrakine.sdk/bin/coldfire/make.exe");
        ASSERT_FALSE(make.empty());
        g_profiles.RemoveAll();
        CProfile debug;
        debug.SetCommandLine(make, "-r -R -s debug");
        g_profiles.AddProfile("Ostrakine Debug", debug);
        CProfile release;
        release.SetCommandLine(make, "-r -R -s release");
        g_profiles.AddProfile("Ostrakine Release", release);
        m_project = m_dir.File("abc");
        WriteProject();
    }

    // "/Ostrakine.sdk" leads to the stand-in kit while the suite runs, and is put back as it
    // was found afterwards. Test programs of other build folders that need the link take
    // turns: each holds a lock on the root folder while its link is in place.
    static void SetUpTestSuite() { s_linkProblem = s_link.Make(OSTRAKINE_SDK_DIR); }
    static void TearDownTestSuite() { s_link.Restore(); }

    static CKitLink s_link;
    static std::string s_linkProblem;

    // The starter files of the project "abc" as the wizard writes them (CR LF ends every line).
    void WriteProject()
    {
        const fs::path data = OSTRAKINE_STARTER_PROJECT;
        for (const char* name :
             {"prj/makefile", "makefile", "main.c", "dsp/makefile", "dsp/main.asm"})
            WriteFile(m_project + "/" + name, ReadFile((data / name).string()));
    }

    // Replaces one line (counted from 1) of a project file, keeping CR LF.
    void ReplaceLine(const std::string& name, int number, const std::string& line)
    {
        std::string text = ReadFile(m_project + "/" + name);
        size_t begin = 0;
        for (int i = 1; i < number; ++i)
            begin = text.find('\n', begin) + 1;
        size_t end = text.find('\n', begin);
        text.replace(begin, end - begin, line + "\r");
        WriteFile(m_project + "/" + name, text);
    }

    std::string Prj() const { return m_project + "/prj"; }
    std::string Elf(const char* mode) const
    {
        return m_dir.File(std::string("output/myprojects/abc/") + mode + "/abc.elf");
    }

    std::vector<COutputInfo> Records(int kind) const
    {
        std::vector<COutputInfo> found;
        for (const COutputInfo& info : m_receiver.Records())
            if (info.kind == kind)
                found.push_back(info);
        return found;
    }
    // Builds the project, which fails with exactly one error and one warning: their records.
    void FailingBuild(COutputInfo* error, COutputInfo* warning)
    {
        COutputBuilder builder;
        EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, Prj(), m_view, m_receiver), -1);
        const std::vector<COutputInfo> errors = Records(1);
        const std::vector<COutputInfo> warnings = Records(2);
        ASSERT_EQ(errors.size(), 1u);
        ASSERT_EQ(warnings.size(), 1u);
        *error = errors[0];
        *warning = warnings[0];
    }

    // Where the kit's makefiles put what they build, set for the test and put back after it.
    std::optional<testsupport::ScopedEnv> m_output;
    std::string m_project;
};

CKitLink StandInBuildTest::s_link;
std::string StandInBuildTest::s_linkProblem;

TEST_F(StandInBuildTest, BuildRebuildAllAndClean)
{
    COutputBuilder builder;
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, Prj(), m_view, m_receiver), 0);
    EXPECT_EQ(m_view.Lines().front(), kDebugLine);
    EXPECT_EQ(Last(m_view), kCleanResults);
    EXPECT_TRUE(fs::exists(Elf("debug")));
    EXPECT_TRUE(fs::exists(m_project + "/dsp/dsp_code.h"));
    // The toolkit takes the result as a debug application.
    CAppImage image;
    EXPECT_TRUE(LoadAppFile(Elf("debug"), image, MidiFiles::Refused));
    EXPECT_EQ(image.m_kind, IMAGE_KIND_DEBUG);
    // Every recognised line announces a source. A file that does not exist yet when it is
    // announced (a generated one) translates to nothing.
    EXPECT_TRUE(Records(1).empty());
    EXPECT_TRUE(Records(2).empty());
    bool compiled = false;
    for (const COutputInfo& info : Records(0)) {
        EXPECT_TRUE(info.file.empty() || fs::exists(info.file)) << info.file;
        compiled = compiled || info.file == m_project + "/main.c";
    }
    EXPECT_TRUE(compiled);
    EXPECT_TRUE(m_view.WaitForLine("DSP Assembling \"" + m_project + "/dsp/main.asm\"",
                                   std::chrono::seconds(0)));

    // Nothing to do the second time.
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, Prj(), m_view, m_receiver), 0);
    EXPECT_EQ(m_view.Lines(), (std::vector<std::string>{kDebugLine, "", kCleanResults}));

    const auto built = fs::last_write_time(Elf("debug"));
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_REBUILD_ALL, Prj(), m_view, m_receiver), 0);
    EXPECT_EQ(Last(m_view), kCleanResults);
    EXPECT_TRUE(
        m_view.WaitForLine("Compiling \"" + m_project + "/main.c\"", std::chrono::seconds(0)));
    EXPECT_TRUE(m_view.WaitForLine("DSP Assembling", std::chrono::seconds(0)));
    EXPECT_GE(fs::last_write_time(Elf("debug")), built);

    g_profiles.SetActiveProfile("Ostrakine Release");
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, Prj(), m_view, m_receiver), 0);
    EXPECT_TRUE(LoadAppFile(Elf("release"), image, MidiFiles::Refused));
    EXPECT_EQ(image.m_kind, IMAGE_KIND_RELEASE);
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_CLEAN, Prj(), m_view, m_receiver), 0);
    EXPECT_EQ(Last(m_view), kCleanResults);
    EXPECT_FALSE(fs::exists(Elf("release")));
    EXPECT_TRUE(fs::exists(Elf("debug")));
    EXPECT_FALSE(fs::exists(m_project + "/dsp/dsp_code.h"));
}

TEST_F(StandInBuildTest, StarterProjectOfTheWizardBuildsClean)
{
    fs::remove_all(m_project);
    COstrakineProject project;
    ASSERT_EQ(CNewProjectWriter::CreateProject(project, m_project, "abc"),
              CNewProjectWriter::Created);
    COutputBuilder builder;
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, GetPathDirectory(project.GetPathName()), m_view,
                       m_receiver),
              0);
    EXPECT_EQ(Last(m_view), kCleanResults);
    EXPECT_TRUE(Records(1).empty());
    EXPECT_TRUE(Records(2).empty());
    EXPECT_TRUE(fs::exists(Elf("debug")));
}

TEST_F(StandInBuildTest, CompilerErrorAndWarningPointAtTheirLines)
{
    ReplaceLine("main.c", 21, "\tint panel, dsp, unused;");
    ReplaceLine("main.c", 27, "\tpanel = panel_init()");
    COutputInfo error, warning;
    ASSERT_NO_FATAL_FAILURE(FailingBuild(&error, &warning));

    const std::string source = m_project + "/main.c";
    EXPECT_EQ(error.file, source);
    EXPECT_EQ(error.line, 27);
    EXPECT_NE(error.text.find("expected"), std::string::npos) << error.text;
    EXPECT_EQ(warning.file, source);
    EXPECT_EQ(warning.line, 21);
    EXPECT_NE(warning.text.find("unused variable"), std::string::npos) << warning.text;
    // Each record marks its own line in the view.
    EXPECT_NE(m_view.Lines()[error.item].find(":27: "), std::string::npos);
    EXPECT_EQ(m_view.Images()[error.item], 1);
    EXPECT_EQ(m_view.Images()[warning.item], 2);
    EXPECT_EQ(Last(m_view), "Results: 1 Error(s), 1 Warning(s)");
}

TEST_F(StandInBuildTest, AWarningWithACompilerNoteAloneSucceeds)
{
    // The compiler adds a note (the parameter's declaration in the kit's header) to the
    // warning; the note is no error.
    ReplaceLine("main.c", 42, "\tpanel_out_lcd_print(panel, 1, 0, 5);");
    COutputBuilder builder;
    EXPECT_EQ(RunBuild(builder, BUILD_MODE_BUILD, Prj(), m_view, m_receiver), 0);
    EXPECT_TRUE(Records(1).empty());
    std::vector<COutputInfo> warnings = Records(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, m_project + "/main.c");
    EXPECT_EQ(warnings[0].line, 42);
    EXPECT_TRUE(m_view.WaitForLine("ostrakine.h(", std::chrono::seconds(0)));
    EXPECT_EQ(Last(m_view), "Results: 0 Error(s), 1 Warning(s)");
    EXPECT_TRUE(fs::exists(Elf("debug")));
}

TEST_F(StandInBuildTest, AssemblerMessagesPointIntoTheDspFolder)
{
    ReplaceLine("dsp/main.asm", 20, "\tBRA\tStart\t; @warning Short branch would do");
    ReplaceLine("dsp/main.asm", 21, "\tFOO\t; @error Unrecognized mnemonic: FOO");
    COutputInfo error, warning;
    ASSERT_NO_FATAL_FAILURE(FailingBuild(&error, &warning));

    const std::string source = m_project + "/dsp/main.asm";
    EXPECT_EQ(error, (COutputInfo{source, 21, "Unrecognized mnemonic: FOO", 1, error.item}));
    EXPECT_EQ(warning, (COutputInfo{source, 20, "Short branch would do", 2, warning.item}));
    EXPECT_EQ(Last(m_view), "Results: 1 Error(s), 1 Warning(s)");
    EXPECT_FALSE(fs::exists(Elf("debug")));
}

TEST_F(StandInBuildTest, LinkerErrorPointsAtTheCallingLine)
{
    ReplaceLine("main.c", 27, "\tpanel = panel_on();");
    COutputInfo error, warning;
    ASSERT_NO_FATAL_FAILURE(FailingBuild(&error, &warning));

    const std::string source = m_project + "/main.c";
    EXPECT_EQ(warning.file, source);
    EXPECT_EQ(warning.line, 27);
    EXPECT_EQ(error.file, source);
    EXPECT_EQ(error.line, 27);
    EXPECT_NE(error.text.find("undefined reference to"), std::string::npos) << error.text;
    EXPECT_EQ(Last(m_view), "Results: 1 Error(s), 1 Warning(s)");
}
