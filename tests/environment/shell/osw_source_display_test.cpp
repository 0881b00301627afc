// Source files in osw as a user works with them, on a private X server driven with xdotool: a
// 100 MB file named on the command line is opened, edited at its end and saved, and the file on
// disk differs by exactly the typed byte; a file changed outside while osw is inactive is offered
// for reloading when osw becomes active again.
#include "registrystore.h"
#include "testsupport.h"
#include "xvfbsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr const char* TITLE = "Ostrakine Development Environment";

// Waits for condition, at most timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

long long FileSize(const std::string& path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// 2,000,000 lines of C, 50 bytes each with its line feed: 100,000,000 bytes.
std::string BigSource()
{
    std::string text;
    text.reserve(100'000'000);
    char line[64];
    for (int i = 0; i < 2'000'000; ++i) {
        std::snprintf(line, sizeof line, "int v%07d = %7d; /* item %014d */\n", i, i % 9973, i);
        text += line;
    }
    return text;
}

class OswSourceDisplayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup.sh installs it)";
        // The kit is installed: start-up asks nothing.
        testsupport::WriteWholeFile(
            registry.MachineHive(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2]\r\n"
            "\"cygdrive prefix\"=\"/cygdrive\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/]\r\n"
            "\"native\"=\"/\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts "
            "v2\\/Ostrakine.sdk]\r\n"
            "\"native\"=\"" +
                folder.Path() + "\"\r\n\r\n");
        // Neither the splash window nor the tip of the day: they would take the first keys.
        const std::string options = "Software\\Pellwick\\Ostrakine Development Environment\\";
        ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, options + "Settings\\Options",
                                       "ShowSplash", RegValue::Dword(0)));
        ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser, options + "Tip", "StartUp",
                                       RegValue::Dword(0)));
    }
    ~OswSourceDisplayTest() override
    {
        if (osw && osw->state() != QProcess::NotRunning) {
            osw->kill();
            osw->waitForFinished(5000);
        }
    }

    void Start(const QStringList& arguments)
    {
        osw = std::make_unique<QProcess>();
        QProcessEnvironment env = x.Environment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        env.insert("HOME", QString::fromStdString(runtime.Path()));
        osw->setProcessEnvironment(env);
        osw->setWorkingDirectory(QString::fromStdString(folder.Path()));
        osw->start(OSTRAKINE_BIN_DIR "/osw", arguments);
        ASSERT_TRUE(osw->waitForStarted(10000));
    }
    // The visible windows of the program.
    std::vector<unsigned long> Windows() const
    {
        const std::string found =
            x.XdoTool({"search", "--onlyvisible", "--pid", QString::number(osw->processId())});
        std::vector<unsigned long> ids;
        size_t start = 0;
        while (start < found.size()) {
            const size_t end = found.find('\n', start);
            const std::string id = found.substr(start, end - start);
            if (!id.empty())
                ids.push_back(std::stoul(id));
            start = end == std::string::npos ? found.size() : end + 1;
        }
        return ids;
    }
    void Keys(unsigned long window, const QStringList& keys)
    {
        x.XdoTool({"windowfocus", "--sync", QString::number(window)});
        QStringList arguments{"key", "--delay", "100"};
        arguments += keys;
        x.XdoTool(arguments, 60000);
    }

    int argc = 0;
    QCoreApplication qt{argc, nullptr};
    testsupport::RegistrySandbox registry;
    testsupport::TempFolder folder;
    testsupport::TempFolder runtime;
    CXvfbSession x;
    std::unique_ptr<QProcess> osw;
};

} // namespace

TEST_F(OswSourceDisplayTest, HundredMegabyteFileGetsOneByteAtItsEnd)
{
    const std::string path = folder.File("big.c");
    {
        const std::string text = BigSource();
        ASSERT_EQ(text.size(), 100'000'000u);
        ASSERT_TRUE(testsupport::WriteWholeFile(path, text));
    }
    Start({"big.c"});
    const unsigned long window = x.WaitForWindow(TITLE, 60000);
    ASSERT_NE(window, 0u) << osw->readAllStandardError().toStdString();
    // The document was loaded before the window showed: keys go to its view.
    Keys(window, {"ctrl+End", "x", "ctrl+s"});
    ASSERT_TRUE(WaitUntil([&] { return FileSize(path) == 100'000'001; }, 120000))
        << FileSize(path) << " " << osw->readAllStandardError().toStdString();

    // Everything before the new byte is as it was.
    const std::string expected = BigSource() + "x";
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    size_t at = 0;
    size_t firstDifference = std::string::npos;
    while (in && firstDifference == std::string::npos) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        for (size_t i = 0; i < got; ++i)
            if (at + i >= expected.size() || chunk[i] != expected[at + i]) {
                firstDifference = at + i;
                break;
            }
        at += got;
    }
    EXPECT_EQ(firstDifference, std::string::npos) << "first difference at byte " << firstDifference;
    EXPECT_EQ(at, expected.size());
}

TEST_F(OswSourceDisplayTest, FileChangedWhileInactiveIsOfferedOnActivation)
{
    const std::string path = folder.File("watched.c");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "int before;\n"));
    Start({"watched.c"});
    const unsigned long window = x.WaitForWindow(TITLE, 60000);
    ASSERT_NE(window, 0u) << osw->readAllStandardError().toStdString();
    x.XdoTool({"windowfocus", "--sync", QString::number(window)});
    QThread::msleep(500);

    // osw loses the focus to the root window; the file changes meanwhile.
    const std::string root = x.XdoTool({"search", "--maxdepth", "0", "--name", ""});
    ASSERT_FALSE(root.empty());
    x.XdoTool({"windowfocus", QString::fromStdString(root.substr(0, root.find('\n')))});
    QThread::msleep(500);
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "int after, longer;\n"));
    ASSERT_EQ(Windows().size(), 1u);

    // Active again: the question comes up, once.
    x.XdoTool({"windowfocus", "--sync", QString::number(window)});
    ASSERT_TRUE(WaitUntil([&] { return Windows().size() == 2; }, 30000))
        << "no reload question on activation";
    unsigned long box = 0;
    for (unsigned long id : Windows())
        if (id != window)
            box = id;
    ASSERT_NE(box, 0u);
    Keys(box, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Windows().size() == 1; }, 30000));

    // The reloaded text is what the next save writes (less its last line end).
    Keys(window, {"ctrl+End", "BackSpace", "ctrl+s"});
    ASSERT_TRUE(WaitUntil(
        [&] { return testsupport::ReadWholeFile(path).value_or("") == "int after, longer;"; },
        30000))
        << testsupport::ReadWholeFile(path).value_or("");
    EXPECT_EQ(Windows().size(), 1u) << "the save asked nothing more";
}
