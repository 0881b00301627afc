// A newcomer's first day as an unprivileged user: the kit installed and the machine set up by
// `cmake --install`, the user's own set-up, osw on a private X server (first start, New Project
// wizard, main.c, F7 to "0 Error(s)", an error marked and found with F4), the application where
// the README says, and the toolkit with its labelled buttons; a second set-up changes nothing.
// The pictures of the day go into the build folder's screenshots.
#include "appimage.h"
#include "buildtestsupport.h"
#include "oswondisplay.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The unprivileged user of the day: no entry in the password database, a home of its own.
constexpr uid_t kUser = 23023;

std::string Read(const std::string& path)
{
    return testsupport::ReadWholeFile(path).value_or("");
}

class FirstDayTest : public OswOnDisplay
{
  protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup.sh installs it)";
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can install the kit and become another user with setpriv";
        m_setpriv = QStandardPaths::findExecutable("setpriv");
        if (m_setpriv.isEmpty())
            GTEST_SKIP() << "no setpriv on this machine";
        if (QStandardPaths::findExecutable("m68k-linux-gnu-gcc").isEmpty())
            GTEST_SKIP() << "the m68k cross compiler is not installed (scripts/setup.sh)";
        if (const std::string why = m_link.Clear(); !why.empty())
            GTEST_SKIP() << why;
        ::umask(022);
        ASSERT_EQ(::chmod(m_base.Path().c_str(), 0755), 0);
        for (const std::string& folder : {m_home, m_runtime}) {
            fs::create_directories(folder);
            ASSERT_EQ(::chown(folder.c_str(), kUser, kUser), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        }
        fs::create_directories(m_base.File("etc"));
    }
    void TearDown() override { m_link.Restore(); }

    // The environment of the user's programs: the machine's settings in the sandbox, everything
    // else where a user's programs look by default.
    QProcessEnvironment UserEnvironment() const
    {
        QProcessEnvironment env = x.Environment();
        env.remove("OSTRAKINE_HKCU");
        env.remove("OSTRAKINE_OUTPUT");
        env.remove("XDG_DATA_HOME");
        env.remove("XDG_CONFIG_HOME");
        env.insert("OSTRAKINE_HKLM", QString::fromStdString(m_machine));
        env.insert("HOME", QString::fromStdString(m_home));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_runtime));
        env.insert("LC_ALL", "C.UTF-8");
        return env;
    }
    // Starts a program of the installed kit as the user.
    QProcess& StartAsUser(const std::string& program, const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess& p = *processes.back();
        p.setProcessEnvironment(UserEnvironment());
        p.setWorkingDirectory(QString::fromStdString(m_home));
        const QString id = QString::number(kUser);
        p.start(m_setpriv, QStringList{"--reuid", id, "--regid", id, "--clear-groups",
                                       QString::fromStdString(m_prefix + "/bin/" + program)} +
                               arguments);
        EXPECT_TRUE(p.waitForStarted(10000)) << program;
        return p;
    }
    // Runs a program to its end; its exit code, and its output in out.
    int Run(QProcess& p, std::string& out, int timeoutMs = 120000)
    {
        const bool ended = p.waitForFinished(timeoutMs);
        out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
        EXPECT_TRUE(ended) << out;
        return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    int RunAsRoot(const QString& program, const QStringList& arguments, std::string& out)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess& p = *processes.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRAKINE_HKLM", QString::fromStdString(m_machine));
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForStarted(10000));
        return Run(p, out, 300000);
    }
    void Screenshot(const std::string& name) const
    {
        // What was asked for is painted after the next idle passes.
        QThread::msleep(1500);
        EXPECT_TRUE(x.Screenshot(OSTRAKINE_XSCREENSHOT,
                                 std::string(OSTRAKINE_SCREENSHOT_DIR) + "/" + name + ".png"))
            << name;
    }
    void Keys(unsigned long window, const QStringList& keys)
    {
        x.XdoTool({"windowfocus", "--sync", QString::number(window)});
        x.XdoTool(QStringList{"key", "--delay", "80"} + keys);
    }
    // The line of the file that holds text; empty when none does.
    static std::string LineWith(const std::string& path, const std::string& text)
    {
        const std::string all = Read(path);
        const size_t at = all.find(text);
        if (at == std::string::npos)
            return {};
        const size_t start = all.rfind('\n', at) == std::string::npos ? 0 : all.rfind('\n', at) + 1;
        return all.substr(start, all.find('\n', at) - start);
    }

    buildtest::CKitLink m_link;
    QString m_setpriv;
    testsupport::TempFolder m_base{"ostrakine-firstday"};
    std::string m_home = m_base.File("home");
    std::string m_runtime = m_base.File("run");
    std::string m_prefix = m_base.File("prefix");
    std::string m_machine = m_base.File("etc/machine.reg");
};

TEST_F(FirstDayTest, InstalledKitSetUpForAUserBuildsTheStarterProjectAndTheToolkitTakesIt)
{
    // The install lays out the kit and sets the machine up: the link and the machine's settings.
    std::string out;
    ASSERT_EQ(
        RunAsRoot(OSTRAKINE_CMAKE,
                  {"--install", OSTRAKINE_BUILD_DIR, "--prefix", QString::fromStdString(m_prefix)},
                  out),
        0)
        << out;
    const std::string kit = m_prefix + "/share/ostrakine/Ostrakine.sdk";
    EXPECT_NE(out.find("Made \"/Ostrakine.sdk\" a link to the kit \"" + kit + "\"."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Added to the machine's settings \"" + m_machine + "\""), std::string::npos)
        << out;
    EXPECT_EQ(fs::read_symlink("/Ostrakine.sdk").string(), kit);
    EXPECT_TRUE(fs::is_regular_file(kit + "/bin/coldfire/make.exe"));
    EXPECT_TRUE(fs::is_regular_file(kit + "/bin/cld2hdr")) << "the link leads to the installed one";

    // The user's own set-up, said once; a second set-up of the machine and the user is silent
    // and changes nothing.
    ASSERT_EQ(Run(StartAsUser("ostrasetup", {}), out), 0) << out;
    const std::string userHive = m_home + "/.config/pellwick/user.reg";
    EXPECT_EQ(out, "Brought the user's settings \"" + userHive + "\" up to date with the kit.\n");
    const std::string products = m_home + "/.local/share/ostrakine";
    EXPECT_NE(Read(userHive).find("\"apppath\"=\"" + products + "\""), std::string::npos);
    const std::string machineBefore = Read(m_machine), userBefore = Read(userHive);
    EXPECT_EQ(RunAsRoot(QString::fromStdString(m_prefix + "/bin/ostrasetup"),
                        {"--machine", "--kit", QString::fromStdString(kit)}, out),
              0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Run(StartAsUser("ostrasetup", {}), out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Read(m_machine), machineBefore);
    EXPECT_EQ(Read(userHive), userBefore);
    EXPECT_EQ(fs::read_symlink("/Ostrakine.sdk").string(), kit);

    // Document windows open maximised, as the user's option says.
    {
        testsupport::ScopedEnv hive("OSTRAKINE_HKCU", userHive);
        ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser,
                                       std::string("Software\\Pellwick\\") + OSW_TITLE +
                                           "\\Settings\\Options",
                                       "OpenDocWndMaximized", 1));
    }
    ASSERT_EQ(::chown(userHive.c_str(), kUser, kUser), 0);

    // The first start: the splash window and the tip of the day greet the user.
    QProcess& osw = StartAsUser("osw", {});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 60000);
    ASSERT_NE(window, 0u) << osw.readAllStandardError().toStdString();
    const unsigned long tip = x.WaitForWindow("Tip of the day", 20000);
    Screenshot("firstday-1-first-start");
    // Close, as the user does (the splash window may still take the first key).
    const auto tipShown = [&] { return !VisibleWindows({"--name", "Tip of the day"}).empty(); };
    for (int attempt = 0; tip != 0 && attempt < 10 && tipShown(); ++attempt) {
        Keys(tip, {"alt+c"});
        WaitUntil([&] { return !tipShown(); }, 2000);
    }
    ASSERT_FALSE(tipShown());

    // Project, New Project: the wizard, the name "hello" in the default folder.
    Keys(window, {"alt+p"});
    QThread::msleep(500);
    x.XdoTool({"key", "Return"});
    const unsigned long wizard = x.WaitForWindow("New Project", 20000);
    ASSERT_NE(wizard, 0u);
    Keys(wizard, {"alt+n"});
    x.XdoTool({"type", "hello"});
    Screenshot("firstday-2-wizard");
    x.XdoTool({"key", "Return"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return VisibleWindows({"--name", "New Project"}).empty();
        },
        20000));
    std::string project;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(m_home, error);
                 it != fs::recursive_directory_iterator(); it.increment(error))
                if (it->path().filename() == "hello.osp")
                    project = it->path().string();
            return !project.empty();
        },
        20000));
    const std::string mainC = (fs::path(project).parent_path().parent_path() / "main.c").string();
    ASSERT_TRUE(fs::is_regular_file(mainC)) << mainC;

    // main.c in its window, maximised.
    std::string handed;
    EXPECT_EQ(
        Run(StartAsUser("osw", {"-ddecmd", QString::fromStdString("[goto('" + mainC + "','1')]")}),
            handed, 20000),
        0)
        << handed;
    Screenshot("firstday-3-main-c");

    // F7 builds it with the kit's configuration: the application lands in the user's output
    // folder, where the README says, and the toolkit's code takes its image.
    const std::string elf = products + "/myprojects/hello/debug/hello.elf";
    Keys(window, {"F7"});
    ASSERT_TRUE(WaitUntil([&] { return fs::is_regular_file(elf); }, 180000)) << "no " << elf;
    QThread::msleep(1000);
    Screenshot("firstday-4-build");
    struct stat st = {};
    ASSERT_EQ(::stat(elf.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    CAppImage image{};
    InitAppImage(image);
    EXPECT_TRUE(LoadAppFile(elf, image, MidiFiles::Refused));
    EXPECT_TRUE(CheckAppImage(image));
    FreeAppImage(image);

    // An error at the end of main.c: F7 saves and builds, the Build view marks it, and F4 takes
    // the caret to its line, where a mark typed there lands.
    Keys(window, {"ctrl+End", "Return"});
    x.XdoTool({"type", "int broken(void) { return undefined_name; }"});
    Keys(window, {"Return", "F7"});
    ASSERT_TRUE(WaitUntil([&] { return !LineWith(mainC, "undefined_name").empty(); }, 20000))
        << "the build saved main.c";
    QThread::msleep(8000);
    Screenshot("firstday-5-build-error");
    Keys(window, {"F4"});
    QThread::msleep(1000);
    Screenshot("firstday-6-f4");
    x.XdoTool({"type", "/*F4*/"});
    Keys(window, {"ctrl+s"});
    EXPECT_TRUE(WaitUntil(
        [&] { return LineWith(mainC, "undefined_name").find("/*F4*/") != std::string::npos; },
        20000))
        << Read(mainC);

    // The toolkit: its buttons with their names; Debug finds the application in the output
    // folder.
    QProcess& toolkit = StartAsUser("toolkit", {});
    const unsigned long toolkitWindow = x.WaitForWindow("Ostrakine toolkit", 60000);
    ASSERT_NE(toolkitWindow, 0u) << toolkit.readAllStandardError().toStdString();
    QThread::msleep(3000);
    Screenshot("firstday-7-toolkit");
    toolkit.kill();
    osw.kill();
}

} // namespace
