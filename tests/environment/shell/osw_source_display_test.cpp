// Source files in osw as a user works with them, on a private X server driven with xdotool: a
// 100 MB file named on the command line is opened, edited at its end and saved, and the file on
// disk differs by exactly the typed byte; a file changed outside while osw is inactive is offered
// for reloading when osw becomes active again.
#include "oswondisplay.h"

#include <QThread>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace
{

long long FileSize(const std::string& path)
{
    struct stat st = {};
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

class OswSourceDisplayTest : public OswOnDisplay
{
  protected:
    void Start(const QStringList& arguments) { osw = &StartOsw(arguments); }
    // The visible windows of the program.
    std::vector<unsigned long> Windows() const
    {
        return VisibleWindows({"--pid", QString::number(osw->processId())});
    }
    void Keys(unsigned long window, const QStringList& keys)
    {
        x.XdoTool({"windowfocus", "--sync", QString::number(window)});
        QStringList arguments{"key", "--delay", "100"};
        arguments += keys;
        x.XdoTool(arguments, 60000);
    }

    QProcess* osw = nullptr;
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
    // osw marks the end of its start-up on standard error.
    testsupport::ScopedEnv markers("OSTRAKINE_MARKERS", "1");
    Start({"big.c"});
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 60000);
    ASSERT_NE(window, 0u) << osw->readAllStandardError().toStdString();
    // The window shows first and the document loads into it (keys meanwhile go nowhere): once
    // start-up is done, keys go to its view.
    std::string errors;
    ASSERT_TRUE(WaitUntil(
        [&] {
            osw->waitForReadyRead(50);
            errors += osw->readAllStandardError().toStdString();
            return errors.find("osw-marker: started") != std::string::npos;
        },
        120000))
        << errors;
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
    const unsigned long window = x.WaitForWindow(OSW_TITLE, 60000);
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
