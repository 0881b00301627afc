// Splitting command lines, starting programs without a shell and the desktop opener's status.
#include "shellopen.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Runs ShellOpen and SpawnDetached against small shell scripts written into a temporary folder, so
// that no desktop opener of the machine is started. The scripts that record their arguments write
// them to a file with "|" after each, and the tests read it back to see that every argument
// arrived whole. PATH and OPEN_STATUS belong to the whole process, so the opener test changes them
// step by step and puts PATH back as its last act.
class TempFolder
{
  public:
    TempFolder()
    {
        char pattern[] = "/tmp/shellopen_test_XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempFolder() { (void)!std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// The stream is a temporary, closed at the end of its statement. Linux refuses to execute a file
// that is still open for writing, so this must come before the script is run.
std::string WriteScript(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ShellOpen, GivesTheOpenersExitStatusAndNeverUsesAShell)
{
    TempFolder folder;
    const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder comes first so that its xdg-open is found before an installed one; the old
    // entries stay behind it because the later script needs sleep.
    setenv("PATH", (folder.Path() + ":" + old).c_str(), 1);
    WriteScript(folder.Path() + "/xdg-open",
                "printf '%s|' \"$@\" > \"" + folder.Path() + "/args\"\nexit ${OPEN_STATUS:-0}");

    const CShellResult ok = ShellOpen("https://x.example/a b;$(rm -rf /)");
    EXPECT_TRUE(ok.Succeeded());
    EXPECT_EQ(ReadFile(folder.Path() + "/args"), "https://x.example/a b;$(rm -rf /)|");

    setenv("OPEN_STATUS", "3", 1);
    const CShellResult refused = ShellOpen("mailto:x@example.org");
    EXPECT_TRUE(refused.started);
    EXPECT_EQ(refused.exitStatus, 3);
    EXPECT_FALSE(refused.Succeeded());
    unsetenv("OPEN_STATUS");

    // An opener that stays with what it started has taken the target over.
    WriteScript(folder.Path() + "/xdg-open", "sleep 2");
    const CShellResult staying = ShellOpen("file:///tmp", 100);
    EXPECT_TRUE(staying.Succeeded());

    // With the folder as the only entry, removing the script leaves no opener to find, even on a
    // machine that has one installed.
    setenv("PATH", folder.Path().c_str(), 1);
    unlink((folder.Path() + "/xdg-open").c_str());
    const CShellResult missing = ShellOpen("https://x.example/");
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.errorNumber, 0);
    setenv("PATH", old.c_str(), 1);
}

TEST(SpawnDetached, StartsTheProgramByItsPathWithEachArgumentWhole)
{
    TempFolder folder;
    // The output name comes from $0, so the file appears where the test looks only if the path
    // with its blank arrived whole. The "stdin:" line is written last and so marks the end of the
    // output.
    const std::string program = WriteScript(folder.Path() + "/prog with blank",
                                            "printf '%s|' \"$@\" > \"$0.out\"; "
                                            "read line; echo \"stdin:$line\" >> \"$0.out\"");
    EXPECT_GT(SpawnDetached({program, "one two", "\"three\"", "$HOME"}), 0);
    const std::string out = program + ".out";
    // Up to ten seconds: a loaded machine may start the script late.
    for (int i = 0; i < 1000 && ReadFile(out).find("stdin:") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Standard input is /dev/null: the read ends at once with nothing.
    EXPECT_EQ(ReadFile(out), "one two|\"three\"|$HOME|stdin:\n");

    int error = 0;
    EXPECT_EQ(SpawnDetached({folder.Path() + "/missing"}, &error), -1);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(SpawnDetached({}, &error), -1);
}
