// Tests of the child processes: standard input, both output streams in one pipe, the new
// session, the working directory, no inherited descriptors, argument splitting, waiting and
// ending a process group.
#include "childprocess.h"
#include "process.h"
#include "processcommand.h"
#include "processexception.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Reads a pipe to its end.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// True while the process runs (neither gone nor a zombie waiting for its new parent).
bool IsAlive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z' &&
           text[paren + 2] != 'X';
}

struct RunResult {
    bool started = false;
    int exitCode = -1;
    int lastError = 0;
    std::string output;
};

// Runs a command as the build does: output into a pipe, the write end closed after the start.
RunResult RunCommand(const std::string& program, const std::string& arguments,
                     const char* directory = nullptr, const char* project = nullptr)
{
    RunResult result;
    int readEnd = -1;
    int writeEnd = -1;
    EXPECT_TRUE(childprocess::CreatePipe(readEnd, writeEnd));
    CProcessCommand command;
    command.SetCommandLine(program, arguments);
    std::unique_ptr<CProcess> process = command.Run(writeEnd, directory, project, nullptr, -1);
    close(writeEnd);
    result.lastError = command.GetLastError();
    if (process) {
        result.started = true;
        result.output = ReadAll(readEnd);
        result.exitCode = process->Wait(INFINITE);
    }
    close(readEnd);
    return result;
}

} // namespace

TEST(Process, ChildGetsEofOnStdinBothStreamsItsOwnSessionAndNoOtherDescriptor)
{
    // A descriptor of ours that is not close-on-exec must not reach the child.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    const RunResult run = RunCommand(CHILDPROBE, "report exit=3", "/");
    close(stray);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.lastError, 0);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.output.find("stdin=eof\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("session=own\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("group=own\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cwd=/\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("extrafds=0\n"), std::string::npos) << run.output;
    // Standard error arrives in the same pipe, after what was flushed to standard output.
    EXPECT_NE(run.output.find("extrafds=0\nto stderr\n"), std::string::npos) << run.output;
}

TEST(Process, MissingProgramIsNotStartedAndKeepsTheError)
{
    const RunResult run = RunCommand("/nonexistent/folder/make.exe", "-r -R -s debug");
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.lastError, ENOENT);
    // A missing working directory is a failed start as well.
    const RunResult inMissing = RunCommand(CHILDPROBE, "report", "/nonexistent/folder");
    EXPECT_FALSE(inMissing.started);
    EXPECT_NE(inMissing.lastError, 0);
}

TEST(Process, ProgramPathWithBlanksIsNeverSplit)
{
    const testsupport::TempFolder dir("proc");
    ASSERT_FALSE(dir.Path().empty());
    const std::string link = dir.File("my probe");
    ASSERT_EQ(symlink(CHILDPROBE, link.c_str()), 0);
    const RunResult run = RunCommand(link, "args one \"two three\"");
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.output, "[one][two three]\n");
}

TEST(Process, ArgumentsExpandPlaceholdersBeforeTheStart)
{
    // The build passes an empty project path and no document: "%dm" gives nothing, "%pc" stays.
    const RunResult run = RunCommand(CHILDPROBE, "args x%dm %pc %l 100%%", nullptr, "");
    EXPECT_EQ(run.output, "[x][%pc][%l][100%]\n");
}

TEST(Process, SplitArgumentsFollowsTheCRunTimeRules)
{
    struct Case {
        const char* input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"-r -R -s debug rebuild", {"-r", "-R", "-s", "debug", "rebuild"}},
        {"a\t\tb", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a\\\\b", {"a\\\\b"}},          // backslashes not before a quote are literal
        {"a\\\"b", {"a\"b"}},            // 2n+1 backslashes: n and a literal quote
        {"a\\\\\"b c\"", {"a\\b c"}},    // 2n backslashes: n, the quote groups
        {"\"a\"\"b\" c", {"a\"b", "c"}}, // a doubled quote inside quotes is one quote
        {"\"unterminated arg", {"unterminated arg"}},
        {"C:\\dir\\ file", {"C:\\dir\\", "file"}},
        {"\"C:\\Program Files\\x.exe\" -new", {"C:\\Program Files\\x.exe", "-new"}},
        {"  trailing  ", {"trailing"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(childprocess::SplitArguments(c.input), c.expected) << c.input;
}

TEST(Process, SplitSearchPathKeepsEveryEntryInOrder)
{
    struct Case {
        const char* input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {""}},
        {"/usr/bin", {"/usr/bin"}},
        {"/usr/bin:/bin", {"/usr/bin", "/bin"}},
        {":/bin", {"", "/bin"}},
        {"/bin:", {"/bin", ""}},
        {"/a::b", {"/a", "", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(childprocess::SplitSearchPath(c.input), c.expected) << c.input;
}

TEST(Process, WaitThatTimesOutThrowsWithCodeZeroAndTerminateEndsTheGroup)
{
    int readEnd = -1;
    int writeEnd = -1;
    ASSERT_TRUE(childprocess::CreatePipe(readEnd, writeEnd));
    CProcess process;
    ASSERT_TRUE(process.CreateWithStdHandles(CHILDPROBE, "grandchild sleep=30000", -1, writeEnd,
                                             writeEnd, 0, nullptr));
    close(writeEnd);
    // The grandchild reports its pid first.
    std::string line;
    char c;
    while (read(readEnd, &c, 1) == 1 && c != '\n')
        line += c;
    ASSERT_EQ(line.rfind("grandchild=", 0), 0u) << line;
    const pid_t grandchild = std::atoi(line.c_str() + 11);

    try {
        process.Wait(50);
        ADD_FAILURE() << "the wait did not throw";
    } catch (const CProcessException& e) {
        EXPECT_EQ(e.m_error, 0u);
        std::string message = "unchanged";
        EXPECT_FALSE(e.GetErrorMessage(message));
        EXPECT_EQ(message, "unchanged");
    }
    EXPECT_EQ(process.GetExitCode(), STILL_ACTIVE);

    // Ending the build's make ends every program that it started: nobody keeps the pipe open.
    EXPECT_TRUE(process.Terminate());
    EXPECT_EQ(process.Wait(INFINITE), 128 + SIGKILL);
    EXPECT_EQ(ReadAll(readEnd), "");
    close(readEnd);
    for (int i = 0; i < 500 && IsAlive(grandchild); ++i)
        usleep(2000);
    EXPECT_FALSE(IsAlive(grandchild));

    // Until the object goes the child stays unreaped, so waiting again is safe and agrees.
    EXPECT_EQ(process.Wait(0), 128 + SIGKILL);
    EXPECT_TRUE(process.Terminate());
}

TEST(Process, NeverCreatedProcessHasNothingToWaitFor)
{
    CProcess process;
    EXPECT_FALSE(process.IsCreated());
    EXPECT_FALSE(process.CreateWithStdHandles(nullptr, "x", -1, -1, -1, 0, nullptr));
    EXPECT_FALSE(process.Terminate());
    EXPECT_THROW(process.Wait(0), CProcessException);
    EXPECT_THROW(process.GetExitCode(), CProcessException);
    CProcess failed;
    EXPECT_FALSE(failed.Create("/nonexistent/program", "", -1, -1, 0, nullptr));
    EXPECT_EQ(failed.GetLastError(), ENOENT);
    // Destroying both releases nothing.
}

TEST(Process, ExitCodeOfAFinishedChild)
{
    CProcess process;
    ASSERT_TRUE(process.Create(CHILDPROBE, "exit=42", -1, -1, 0, nullptr));
    EXPECT_EQ(process.Wait(INFINITE), 42);
    EXPECT_EQ(process.GetExitCode(), 42);
}

TEST(Process, RelativeProgramPathCountsFromOurFolderNotTheChilds)
{
    // "./probe" names the probe beside us; the child's own folder ("/") must not change that.
    const testsupport::TempFolder dir("proc");
    ASSERT_FALSE(dir.Path().empty());
    const std::string link = dir.File("probe");
    ASSERT_EQ(symlink(CHILDPROBE, link.c_str()), 0);
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const RunResult run = RunCommand("./probe", "report", "/");
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_TRUE(run.started) << run.lastError;
    EXPECT_NE(run.output.find("cwd=/\n"), std::string::npos) << run.output;
}

TEST(Process, ProgramAndFolderInTheWindowsFormReachTheSystemNatively)
{
    // A program path and a working folder written with backslashes, as settings and project
    // files hold them, are the same paths on this system.
    const testsupport::TempFolder dir("proc");
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(symlink(CHILDPROBE, dir.File("probe").c_str()), 0);
    std::string program = dir.File("probe");
    std::string folder = dir.Path();
    for (std::string* path : {&program, &folder})
        for (char& c : *path)
            if (c == '/')
                c = '\\';
    const RunResult run = RunCommand(program, "report", folder.c_str());
    ASSERT_TRUE(run.started) << run.lastError;
    EXPECT_NE(run.output.find("cwd=" + dir.Path() + "\n"), std::string::npos) << run.output;

    CProcess process;
    ASSERT_TRUE(process.Create("\\bin\\true", "", -1, -1, 0, "\\tmp"));
    EXPECT_EQ(process.Wait(INFINITE), 0);
}
