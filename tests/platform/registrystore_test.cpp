// Tests of the file-backed registry store: the text form, typed values, keys, locking and crashes.
#include "registrystore.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Drives the registry store through its public calls and checks both what they return and the text
// they leave in the hive files. Each fixture test gets a sandbox of its own with the path of a
// user's hive and of a machine hive. A test either lets the store build the file or plants a text
// first, then sets, deletes or enumerates and reads back. Where the text form matters, RegHiveTree
// parses the file and formats it again, which must give the same text. Forked children stand in
// for other programs that write at once or die half way. The tests of hive paths at the end need
// no sandbox and work on environment variables and user ids.
class RegistryStoreTest : public ::testing::Test
{
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // sandbox path.
    void SetUp() override { ASSERT_FALSE(m_registry.Path().empty()); }

    // The user's hive sits in a folder that does not exist yet.
    testsupport::RegistrySandbox m_registry{"sub/user.reg"};
    // Members are initialised in the order they are declared, so the two paths must stay below the
    // sandbox they are taken from.
    fs::path m_user = m_registry.UserHive();
    fs::path m_machine = m_registry.MachineHive();
};

// The values go in under one spelling of the key and are asked for under another. Type and raw
// bytes are compared, not the text they stand for, so a terminator gained or lost on the way
// shows.
TEST_F(RegistryStoreTest, EveryValueTypeSurvivesTheFile)
{
    struct Case {
        const char* name;
        RegValue value;
    };
    // A zero, a carriage return and a line feed are among the bytes: written raw, they would break
    // up a file made of lines.
    const uint8_t bytes[] = {0x00, 0xff, 0x10, 0x0d, 0x0a};
    // The data is four bytes with a zero in the middle. A reader or writer that took it for a C
    // string would stop after 'a' and lose the 'b'.
    RegValue embeddedZero;
    embeddedZero.type = REG_SZ;
    embeddedZero.data = {'a', 0, 'b', 0};
    // Two bytes and no closing zero: the value must come back with two bytes, not with a
    // terminator added.
    RegValue noTerminator;
    noTerminator.type = REG_SZ;
    noTerminator.data = {'x', 'y'};
    RegValue expand;
    expand.type = REG_EXPAND_SZ;
    expand.data = {'%', 'H', '%', 0};
    // The type is a plain number to the store. One without a name here must come back as 0x12345
    // with its three bytes.
    RegValue odd;
    odd.type = 0x12345;
    odd.data = {1, 2, 3};
    // A dword is four bytes, so these two cannot be written as a number without changing their
    // length. The type must stay REG_DWORD and the data two bytes long.
    RegValue shortDword;
    shortDword.type = REG_DWORD;
    shortDword.data = {1, 2};
    const std::string longText(5000, 'q');
    const Case cases[] = {
        {"plain", RegValue::String("C:\\Ostrakine.sdk")},
        {"quotes \"and\" \\", RegValue::String("say \"hi\" \\\\server\\")},
        {"empty", RegValue::String("")},
        {"utf8", RegValue::String("Gr\xc3\xbc\xc3\x9f"
                                  "e \xe2\x82\xac")},
        {"line break", RegValue::String("one\r\ntwo")},
        {"long", RegValue::String(longText)},
        {"embedded zero", embeddedZero},
        {"no terminator", noTerminator},
        {"dword", RegValue::Dword(0xdeadbeef)},
        {"dword zero", RegValue::Dword(0)},
        {"short dword", shortDword},
        {"binary", RegValue::Binary(bytes, sizeof bytes)},
        {"empty binary", RegValue::Binary(nullptr, 0)},
        {"expand", expand},
        {"odd type", odd},
        {"", RegValue::String("the default value")},
    };
    // One edit stores all the values. The true it returns asks for the tree to be written; false
    // would drop the edit, and Update would return false.
    ASSERT_TRUE(registry::Update(RegHive::CurrentUser, [&](RegHiveTree& t) {
        RegKeyNode& key = t.Root().CreateKey("Software\\Pellwick\\Types");
        for (const Case& c : cases)
            key.SetValue(c.name, c.value);
        return true;
    }));
    for (const Case& c : cases) {
        // The result is asserted before it is dereferenced, so a missing value ends the test with
        // its name in the message.
        auto got = registry::GetValue(RegHive::CurrentUser, "software\\PELLWICK\\types", c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(got->type, c.value.type) << c.name;
        EXPECT_EQ(got->data, c.value.data) << c.name;
    }
    // The text form is written again unchanged after a parse.
    std::string text = ReadWholeFile(m_user).value_or("");
    // Parse returning true says more than that the tree was filled: with a line it cannot read it
    // returns false, even though that line is kept.
    RegHiveTree tree;
    ASSERT_TRUE(tree.Parse(text, "HKEY_CURRENT_USER"));
    EXPECT_EQ(tree.Format("HKEY_CURRENT_USER"), text);
}

// The whole file is compared, so the order of keys, the blank lines and the digits are all fixed
// by this test. The keys are made in another order than they are written: the one under "Cygnus
// Solutions" is set last and comes first.
TEST_F(RegistryStoreTest, WritesTheRegistryExportFormat)
{
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Version", "1.0"));
    ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser,
                                   "Software\\Pellwick\\Ostrakine Toolkit\\Settings", "port", 10));
    // Only a backslash parts keys. The slash in "/Ostrakine.sdk" belongs to the name and is
    // written as it is.
    const uint8_t b[] = {1, 0xab};
    ASSERT_TRUE(registry::SetValue(RegHive::CurrentUser,
                                   "Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk",
                                   "bin", RegValue::Binary(b, 2)));
    EXPECT_EQ(ReadWholeFile(m_user),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              // Keys made only as parents of others get no key line: reading the file makes
              // them again.
              "[HKEY_CURRENT_USER\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk]\n"
              "\"bin\"=hex:01,ab\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Pellwick]\n"
              "\"Version\"=\"1.0\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Pellwick\\Ostrakine Toolkit\\Settings]\n"
              "\"port\"=dword:0000000a\n"
              "\n");
    // The mask leaves the permission bits only. The user's hive is for its owner alone, whatever
    // the umask of the process that made it.
    struct stat st = {};
    ASSERT_EQ(stat(m_user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each line of the planted file tries another liberty: line ends with a carriage return, a
// comment, hex data continued after a backslash, and a dword with two digits in upper case.
TEST_F(RegistryStoreTest, ReadsHandWrittenFiles)
{
    ASSERT_TRUE(WriteWholeFile(m_machine, "Windows Registry Editor Version 5.00\r\n"
                                          "\r\n"
                                          "; a comment\r\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\Pellwick]\r\n"
                                          "\"Version\"=\"2.1\"\r\n"
                                          "\"Blob\"=hex:00,01,02,\\\r\n"
                                          "  03,04\r\n"
                                          "@=dword:1F\r\n"));
    EXPECT_EQ(registry::GetString(RegHive::LocalMachine, "Software\\Pellwick", "version"), "2.1");
    auto blob = registry::GetValue(RegHive::LocalMachine, "Software\\Pellwick", "Blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->data, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    // The value written as "@" is the key's default value and is asked for with an empty name.
    // "1F" without leading zeros is 0x1f, which is 31.
    EXPECT_EQ(registry::GetDword(RegHive::LocalMachine, "Software\\Pellwick", ""), 0x1fu);
    // The user's hive does not exist: it reads as empty.
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, "Software"));
    // Asking must not create the file either; only a write does.
    EXPECT_FALSE(fs::exists(m_user));
}

// Goes through the life of keys and values under changing case: make, list, overwrite, delete. The
// steps build on each other, so their order matters.
TEST_F(RegistryStoreTest, KeysIgnoreCaseKeepSlashesAndEnumerateSorted)
{
    const char* base = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";
    for (const char* mount : {"/usr/bin", "/", "/Ostrakine.sdk", "/gcc-m68k", "/A"})
        ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, std::string(base) + "\\" + mount,
                                        "native", std::string("x") + mount));
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, "Software\\Empty\\Deeper"));
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, "SOFTWARE\\empty\\deeper"));
    // A key without values gives an empty list. That is not the same as no result, which is what a
    // missing key gives further down.
    EXPECT_EQ(registry::EnumValues(RegHive::CurrentUser, "Software\\Empty\\Deeper"),
              std::vector<std::string>{});

    auto keys =
        registry::EnumKeys(RegHive::CurrentUser, "software\\cygnus solutions\\CYGWIN\\Mounts V2");
    ASSERT_TRUE(keys);
    // The order ignores case too: "/gcc-m68k" comes before "/Ostrakine.sdk", while a comparison of
    // bytes would put 'O' (0x4f) before 'g' (0x67).
    EXPECT_EQ(*keys,
              (std::vector<std::string>{"/", "/A", "/gcc-m68k", "/Ostrakine.sdk", "/usr/bin"}));
    EXPECT_EQ(
        registry::GetString(RegHive::CurrentUser, std::string(base) + "\\/OSTRAKINE.SDK", "NATIVE"),
        "x/Ostrakine.sdk");
    EXPECT_FALSE(registry::EnumKeys(RegHive::CurrentUser, "Software\\Missing"));

    // A value set under another case keeps the name it was made with.
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Empty", "MixedCase", "1"));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "software\\empty", "mixedcase", "2"));
    // One name in the list also shows that the second write changed the value and did not add
    // another beside it.
    EXPECT_EQ(registry::EnumValues(RegHive::CurrentUser, "Software\\Empty"),
              std::vector<std::string>{"MixedCase"});
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Empty", "MIXEDCASE"), "2");

    // Delete is recursive and reports a missing key.
    EXPECT_TRUE(registry::DeleteKey(RegHive::CurrentUser, "Software\\Cygnus Solutions"));
    EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, std::string(base) + "\\/"));
    EXPECT_FALSE(registry::DeleteKey(RegHive::CurrentUser, "Software\\Cygnus Solutions"));
    EXPECT_TRUE(registry::DeleteValue(RegHive::CurrentUser, "Software\\Empty", "mixedCASE"));
    EXPECT_FALSE(registry::DeleteValue(RegHive::CurrentUser, "Software\\Empty", "MixedCase"));
    // Deleting the last value leaves the key in place; only DeleteKey takes a key away.
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, "Software\\Empty"));
}

// A write changes one value but stores the whole hive. If two processes read the same state and
// both wrote, the later would wipe out the other's value, so the file must be held from the read
// to the write. Six processes with 25 values each have to leave 150.
TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing)
{
    constexpr int kProcesses = 6;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            // The call stands before "&& ok" so that it is made even after an earlier failure; the
            // other way round the rest of the writes would be skipped.
            for (int v = 0; v < kValues; ++v) {
                ok = registry::SetDword(
                         RegHive::CurrentUser, "Software\\Race\\P" + std::to_string(p),
                         "V" + std::to_string(v), static_cast<uint32_t>(p * 1000 + v)) &&
                     ok;
            }
            // The child must leave here. Going on would run the rest of the test in it as well,
            // and a normal exit could clean up what the parent still uses.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children are waited for before the first value is read, since one still running may not
    // have written its values yet.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < kValues; ++v) {
            // The number tells which process and which round it came from: process 3 stores 3007
            // as its "V7".
            EXPECT_EQ(registry::GetDword(RegHive::CurrentUser,
                                         "Software\\Race\\P" + std::to_string(p),
                                         "V" + std::to_string(v)),
                      static_cast<uint32_t>(p * 1000 + v));
        }
    }
}

// First a write that fails in a controlled way, then real kills. After both, the hive has to be a
// whole file, old or new, and never a mixture.
TEST_F(RegistryStoreTest, ACrashDuringAWriteLeavesTheOldFile)
{
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Version", "old"));
    const std::string before = ReadWholeFile(m_user).value_or("");

    // A write that stops half way, as a crash would.
    registry::SetWriteFaultForTesting(20);
    // The failed write has to be reported, and both the bytes of the file and the value read from
    // it stay those from before.
    EXPECT_FALSE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Version", "new"));
    EXPECT_EQ(ReadWholeFile(m_user), before);
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Version"), "old");

    // A writer killed at arbitrary moments never leaves a torn hive behind.
    for (int round = 0; round < 20; ++round) {
        // The child writes without end, with values from 0 to 3999 characters long, so that the
        // size of the file keeps changing. It never leaves the loop by itself; the kill below ends
        // it.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i)
                registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Counter",
                                    std::string(static_cast<size_t>(i % 4000), 'z'));
        }
        // The wait grows from 2 ms in round 0 to 15.3 ms in round 19, so that the kill falls on
        // different moments of a write.
        usleep(static_cast<useconds_t>(2000 + round * 700));
        kill(pid, SIGKILL);
        // The child must be gone before the file is read, or it could still be writing during the
        // checks.
        waitpid(pid, nullptr, 0);
        RegHiveTree tree;
        // A hive cut off within a line would leave something Parse cannot read. The child touches
        // "Counter" only, so "Version" must still hold what was stored before the first kill.
        EXPECT_TRUE(tree.Parse(ReadWholeFile(m_user).value_or(""), "HKEY_CURRENT_USER"))
            << "round " << round;
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Version"),
                  "old");
    }
}

// Every text says the same two things, "Name" is "value" and "Count" is 7, in another spelling.
// One set of checks therefore serves for all of them.
TEST_F(RegistryStoreTest, HandEditedHivesAreReadAsTheExportToolsReadThem)
{
    struct Case {
        const char* what;
        std::string text;
    };
    std::string utf16 = "\xff\xfe";
    // In little-endian UTF-16 an ASCII character is its own byte followed by a zero: 'W' becomes
    // 57 00. The two bytes put in before the loop are the byte-order mark.
    for (char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Pellwick]\r\n"
                              "\"Name\"=\"value\"\r\n\"Count\"=dword:00000007\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Case cases[] = {
        {"byte-order mark", "\xef\xbb\xbfWindows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Pellwick]\n\"Name\"=\"value\"\n"
                            "\"Count\"=dword:00000007\n"},
        {"UTF-16 with its mark", utf16},
        {"blank lines with blanks", "Windows Registry Editor Version 5.00\n  \n\t\n"
                                    "[HKEY_CURRENT_USER\\Software\\Pellwick]\n \n"
                                    "\"Name\"=\"value\"\n\t \n\"Count\"=dword:00000007\n"},
        {"blanks around the equals sign", "Windows Registry Editor Version 5.00\n\n"
                                          "[HKEY_CURRENT_USER\\Software\\Pellwick]\n"
                                          "\"Name\" = \"value\"\n\"Count\"\t=\tdword:00000007\n"},
        {"blanks before and after lines", "Windows Registry Editor Version 5.00 \n\n"
                                          "  [HKEY_CURRENT_USER\\Software\\Pellwick]  \n"
                                          "  \"Name\"=\"value\"  \n\"Count\"=dword:00000007\t\n"},
        {"no header", "[HKEY_CURRENT_USER\\Software\\Pellwick]\r\n\"Name\"=\"value\"\r\n"
                      "\"Count\"=DWORD:7\r\n"},
        {"the older header", "REGEDIT4\n\n[hkey_current_user\\Software\\Pellwick]\n"
                             "\"Name\"=\"value\"\n\"Count\"=dword:7\n"},
    };
    fs::create_directories(m_user.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the whole file, so the value "New" from the case before is gone.
        ASSERT_TRUE(WriteWholeFile(m_user, c.text));
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Name"), "value");
        EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, "Software\\Pellwick", "Count"), 7u);
        // A later write keeps what was there.
        ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "New", "1"));
        // The write stores what was parsed, not the planted text. Anything the reader had passed
        // over would be missing now.
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Name"), "value");
        EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, "Software\\Pellwick", "Count"), 7u);
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "New"), "1");
    }
}

TEST_F(RegistryStoreTest, LinesThatCannotBeReadSurviveEveryWriteInTheirKey)
{
    // The fifth entry is one value over two lines with a bad byte in the first, so the
    // continuation has to be kept along with it. The last two belong together: a key of another
    // hive and the value below it.
    const std::vector<std::string> odd = {
        "; my own notes",
        "this line is not registry text",
        "\"Broken\"=dword:xyz",
        "\"Removed\"=-",
        "\"Blob\"=hex:00,zz,\\\n  01,02",
        "[HKEY_LOCAL_MACHINE\\Software\\Other]",
        "\"Foreign\"=\"not ours\"",
    };
    const std::string text = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Pellwick]\n"
                             "\"Good\"=\"yes\"\n" +
                             odd[0] + "\n" + odd[1] + "\n" + odd[2] + "\n" + odd[3] + "\n" +
                             odd[4] + "\n\n" + odd[5] + "\n" + odd[6] +
                             "\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Pellwick\\Sub]\n"
                             "\"Deep\"=dword:00000001\n";
    fs::create_directories(m_user.parent_path());
    ASSERT_TRUE(WriteWholeFile(m_user, text));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Good"), "yes");
    // The lines below another hive's key are not taken for values of the key above them.
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, "Software\\Pellwick", "Foreign"));

    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Other", "1"));
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Good", "still"));
    // By now the key with the odd lines has been changed twice, once by a new value and once by a
    // new text for an old one.
    const std::string written = ReadWholeFile(m_user).value_or("");
    for (const std::string& line : odd)
        EXPECT_NE(written.find(line + "\n"), std::string::npos) << line;
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Good"), "still");
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Other"), "1");
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, "Software\\Pellwick\\Sub", "Deep"), 1u);
    EXPECT_FALSE(registry::GetValue(RegHive::CurrentUser, "Software\\Pellwick", "Foreign"));

    // Reading and writing again changes nothing more.
    RegHiveTree tree;
    // False means that some lines could not be read. The tree is filled all the same and carries
    // those lines, so Format can give back the text it came from.
    EXPECT_FALSE(tree.Parse(written, "HKEY_CURRENT_USER"));
    EXPECT_EQ(tree.Format("HKEY_CURRENT_USER"), written);

    // The kept lines go with their key.
    ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, "Software\\Pellwick"));
    EXPECT_EQ(ReadWholeFile(m_user).value_or("").find("Broken"), std::string::npos);
}

// Names stand in the file as text within a line, so a line break in one could be read back as a
// line of its own. Each refusal has to leave the file as it was.
TEST_F(RegistryStoreTest, NamesWithControlCharactersAreRefused)
{
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Version", "1"));
    const std::string before = ReadWholeFile(m_user).value_or("");
    // The string with a zero needs its length of 5 given; without it the constructor would stop at
    // the zero and make the harmless name "nul".
    for (const std::string& bad :
         std::vector<std::string>{"a\nb", "a\rb", "tab\there", std::string("nul\0x", 5), "\x7f"}) {
        SCOPED_TRACE(bad);
        // The same text is tried as the name of a value, as the last part of a key and as a part
        // in the middle.
        EXPECT_FALSE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", bad, "x"));
        EXPECT_FALSE(registry::SetDword(RegHive::CurrentUser, "Software\\" + bad, "v", 1));
        EXPECT_FALSE(registry::CreateKey(RegHive::CurrentUser, "Software\\" + bad + "\\Deeper"));
    }
    // Names with a line break made through the tree are refused as a whole.
    EXPECT_FALSE(registry::Update(RegHive::CurrentUser, [](RegHiveTree& t) {
        t.Root()
            .CreateKey("Software\\Pellwick")
            .SetValue("Injected\n[HKEY_CURRENT_USER\\X]", RegValue::String("x"));
        return true;
    }));
    EXPECT_FALSE(registry::Update(RegHive::CurrentUser, [](RegHiveTree& t) {
        t.Root().CreateKey("Software\\line\nbreak");
        return true;
    }));
    // Covers all the refused calls above at once: not even the good part of a path, such as
    // "Software\\Pellwick", may have changed the file.
    EXPECT_EQ(ReadWholeFile(m_user), before);

    // Text with line breaks is kept in the export format's hex form and reads back unchanged.
    const std::string text = "first\r\nsecond\nthird\r";
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Lines", text));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Lines"), text);
    const std::string written = ReadWholeFile(m_user).value_or("");
    // The 1 in brackets is the type, REG_SZ, and the bytes spell "first" (66 69 72 73 74) followed
    // by the carriage return and line feed.
    EXPECT_NE(written.find("\"Lines\"=hex(1):66,69,72,73,74,0d,0a,"), std::string::npos);
    EXPECT_EQ(written.find('\r'), std::string::npos);
}

// Three ways for a key to come about: made by name, made by name and later a parent, and made only
// on the way to another. The first two have a line in the file, the third has none.
TEST_F(RegistryStoreTest, KeysMadeForThemselvesStayWhileEmptyTheirParentsNeedNoLine)
{
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, "Software\\Pellwick\\Empty"));
    ASSERT_TRUE(registry::CreateKey(RegHive::CurrentUser, "Software\\Pellwick\\Named"));
    const char* leaf = "Software\\Pellwick\\Named\\A\\B";
    ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser, leaf, "v", 1));
    // With its only value gone, "B" is empty but was asked for by name, so it keeps a line. "A"
    // above it was only passed through and has none.
    ASSERT_TRUE(registry::DeleteValue(RegHive::CurrentUser, leaf, "v"));
    EXPECT_EQ(ReadWholeFile(m_user), "Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Pellwick\\Empty]\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Pellwick\\Named]\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Pellwick\\Named\\A\\B]\n\n");
    // Every key along the way exists, the empty ones included.
    for (const char* key : {"Software", "Software\\Pellwick", "Software\\Pellwick\\Empty",
                            "Software\\Pellwick\\Named\\A", "Software\\Pellwick\\Named\\A\\B"})
        EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, key)) << key;
    EXPECT_EQ(registry::EnumKeys(RegHive::CurrentUser, "Software\\Pellwick"),
              (std::vector<std::string>{"Empty", "Named"}));
    // A parent whose last sub-key goes stays as an empty key.
    ASSERT_TRUE(registry::DeleteKey(RegHive::CurrentUser, "Software\\Pellwick\\Named\\A\\B"));
    // While "B" had a line, reading it brought "A" back as well. With that line gone nothing else
    // in the file implies "A", yet it must still be found.
    EXPECT_TRUE(registry::KeyExists(RegHive::CurrentUser, "Software\\Pellwick\\Named\\A"));
    EXPECT_EQ(registry::EnumKeys(RegHive::CurrentUser, "Software\\Pellwick\\Named\\A"),
              std::vector<std::string>{});
}

// Keys nested too deeply are not built as a tree but carried along as text, so that one damaged
// entry neither hides its neighbours nor grows the file. The last part takes the limit itself and
// then the release of a very deep tree.
TEST_F(RegistryStoreTest, ADeeplyNestedKeyIsKeptAsALineAndNeverStopsTheStore)
{
    // A damaged hive: one key hundreds of thousands of levels deep, with a value, between keys
    // of the program.
    fs::create_directories(m_user.parent_path());
    for (const size_t depth : {size_t{10000}, size_t{300000}}) {
        SCOPED_TRACE(depth);
        std::string path = "HKEY_CURRENT_USER";
        // Each level adds two characters, so the key line of the deeper case is about 600,000
        // bytes long.
        for (size_t i = 0; i < depth; ++i)
            path += "\\k";
        const std::string deep = "[" + path + "]\n\"deep\"=\"value\"\n";
        ASSERT_TRUE(WriteWholeFile(m_user, "Windows Registry Editor Version 5.00\n\n"
                                           "[HKEY_CURRENT_USER\\Software\\Pellwick]\n"
                                           "\"Version\"=\"1\"\n\n" +
                                               deep +
                                               "\n[HKEY_CURRENT_USER\\Software\\Zeta]\n"
                                               "\"z\"=dword:00000002\n\n"));
        // One key stands before the deep one and one after it, which shows that reading goes on
        // past it.
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Version"), "1");
        EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, "Software\\Zeta", "z"), 2u);
        // Not even the first level of the deep key is made.
        EXPECT_FALSE(registry::KeyExists(RegHive::CurrentUser, "k"));
        ASSERT_TRUE(
            registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "Version", "2"));
        // The deep key's lines are written back as they were, once.
        const std::string text = ReadWholeFile(m_user).value_or("");
        // All the other lines together fit into the 200 bytes. A second copy of the deep key, at
        // least 20,000 bytes, would go well past the limit.
        EXPECT_LT(text.size(), deep.size() + 200);
        EXPECT_NE(text.find(deep), std::string::npos);
        EXPECT_EQ(registry::GetString(RegHive::CurrentUser, "Software\\Pellwick", "Version"), "2");
    }

    // As deep as a key may be, it is read and written with its own line only; one level deeper
    // is refused.
    std::string key;
    // The first level gets no backslash before it, so the path has exactly kMaxDepth parts.
    for (size_t i = 0; i < RegKeyNode::kMaxDepth; ++i)
        key += i ? "\\level" : "level";
    // Empties the hive, so that the count of key lines below sees this key alone.
    ASSERT_TRUE(WriteWholeFile(m_user, ""));
    ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "v", 7));
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, key, "v"), 7u);
    const std::string text = ReadWholeFile(m_user).value_or("");
    // The names hold no bracket, so each '[' is a key line. With a line for every parent the size
    // of the file would grow with the square of the depth.
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), 1);
    EXPECT_FALSE(registry::SetDword(RegHive::CurrentUser, key + "\\deeper", "v", 7));
    EXPECT_FALSE(registry::CreateKey(RegHive::CurrentUser, key + "\\deeper"));

    // A tree that deep in memory goes without exhausting the stack.
    {
        // The nodes are linked one at a time from the last one made, a million levels in all. The
        // root ends with this block, and releasing its children by plain recursion would need a
        // nest of calls just as deep.
        RegKeyNode root;
        RegKeyNode* node = &root;
        for (int i = 0; i < 1000000; ++i)
            node = &node->CreateKey("k");
    }
}

// The hive does not exist at the start, so a file found afterwards could only come from a write
// made in spite of the false.
TEST_F(RegistryStoreTest, AnEditThatDeclinesWritesNothing)
{
    EXPECT_FALSE(registry::Update(RegHive::CurrentUser, [](RegHiveTree&) { return false; }));
    EXPECT_FALSE(fs::exists(m_user));
}

namespace
{

// The file as it stands: which file it is, when it was last written, its mode.
struct FileState {
    ino_t inode;
    timespec mtime;
    mode_t mode;
};

// When stat fails, the expectation marks the test as failed and the state returned is all zeros,
// since the struct starts out cleared.
FileState StateOf(const fs::path& path)
{
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return {st.st_ino, st.st_mtim, static_cast<mode_t>(st.st_mode & 07777)};
}

// A file put in place of the old one has another inode, and one rewritten in place has a later
// time, so the two together show either kind of write. The mode is left out because it is checked
// by itself.
bool SameFile(const FileState& a, const FileState& b)
{
    return a.inode == b.inode && a.mtime.tv_sec == b.mtime.tv_sec &&
           a.mtime.tv_nsec == b.mtime.tv_nsec;
}

} // namespace

// Goes back and forth between writes that change nothing and writes that do. The second kind shows
// that SameFile can tell the difference at all.
TEST_F(RegistryStoreTest, WritingWhatIsStoredLeavesTheFileAlone)
{
    const std::string big(1 << 20, 'b');
    const char* key = "Software\\Pellwick\\Settings";
    ASSERT_TRUE(registry::SetString(RegHive::CurrentUser, key, "Long", big));
    ASSERT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "Port", 10));
    ASSERT_TRUE(registry::SetDword(RegHive::LocalMachine, key, "Port", 10));
    const auto text = ReadWholeFile(m_user);
    ASSERT_TRUE(text);
    const FileState before = StateOf(m_user);
    const FileState machineBefore = StateOf(m_machine);

    // Values (type and bytes) and keys that are already there: the same file, never rewritten.
    EXPECT_TRUE(registry::SetString(RegHive::CurrentUser, key, "Long", big));
    // "port" names the stored value "Port", so this is no change, and the spelling in the file
    // stays too.
    EXPECT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "port", 10));
    EXPECT_TRUE(registry::CreateKey(RegHive::CurrentUser, key));
    EXPECT_TRUE(registry::SetDword(RegHive::LocalMachine, key, "Port", 10));
    EXPECT_TRUE(SameFile(StateOf(m_user), before));
    EXPECT_TRUE(SameFile(StateOf(m_machine), machineBefore));
    EXPECT_EQ(ReadWholeFile(m_user), text);

    // The same bytes under another type are a change.
    EXPECT_TRUE(registry::SetValue(RegHive::CurrentUser, key, "Port",
                                   RegValue::Binary(RegValue::Dword(10).data.data(), 4)));
    // Four bytes of binary data equal to those of the number 10 are still another value, as the
    // type has changed from REG_DWORD to REG_BINARY.
    EXPECT_FALSE(SameFile(StateOf(m_user), before));
    EXPECT_EQ(registry::GetValue(RegHive::CurrentUser, key, "Port")->type, REG_BINARY);

    // A hive that another program wrote in its own way (line ends, blanks) stays as it is while
    // what is written is stored already; a change writes it out in the store's form, and the
    // other program's values stay.
    WriteWholeFile(m_user, "Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Pellwick\\Settings]\r\n"
                           "\"Port\" = dword:0000000a\r\n\"Other\"=\"x\"\r\n");
    ::chmod(m_user.c_str(), 0600);
    // The planted text has carriage returns and blanks around an equals sign, which the store does
    // not write itself. Any rewriting, even of equal values, would therefore alter it.
    const FileState foreign = StateOf(m_user);
    EXPECT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "Port", 10));
    EXPECT_TRUE(SameFile(StateOf(m_user), foreign));
    EXPECT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "Port", 11));
    EXPECT_FALSE(SameFile(StateOf(m_user), foreign));
    EXPECT_EQ(registry::GetString(RegHive::CurrentUser, key, "Other"), "x");
    // The fallback is a carriage return on purpose: if the file could not be read, the check fails
    // instead of passing on an empty text.
    EXPECT_EQ(ReadWholeFile(m_user).value_or("\r").find('\r'), std::string::npos);

    // The user's hive is private: a write of a stored value still takes back a mode it lost.
    ::chmod(m_user.c_str(), 0644);
    // The value 11 is stored already, so the contents give no reason to write. The mode has to go
    // from 0644 back to 0600 all the same.
    EXPECT_TRUE(registry::SetDword(RegHive::CurrentUser, key, "Port", 11));
    EXPECT_EQ(StateOf(m_user).mode, 0600u);
}

TEST_F(RegistryStoreTest, HexDataContinuedOverManyLinesIsReadWhole)
{
    // As the export tools write long binary data: about 25 bytes a line, each line but the last
    // ending in a backslash, the lines below indented.
    std::vector<uint8_t> bytes(200000);
    // The second term shifts the pattern after every 256 bytes: byte 0 is 0 and byte 256 is 1.
    // Without it the data would repeat, and some lost or doubled pieces would not show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Pellwick]\r\n\"Blob\"=hex:";
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        // The last byte gets neither comma nor continuation. Without this test it would, as 199999
        // % 25 is 24, and the line of "After" would be drawn into the hex data.
        if (i + 1 < bytes.size()) {
            text += ',';
            if (i % 25 == 24)
                text += "\\\r\n  ";
        }
    }
    text += "\r\n\"After\"=dword:00000002\r\n";
    fs::create_directories(m_user.parent_path());
    ASSERT_TRUE(WriteWholeFile(m_user, text));
    auto value = registry::GetValue(RegHive::CurrentUser, "Software\\Pellwick", "Blob");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, REG_BINARY);
    // Compared inside EXPECT_TRUE, so that a failure does not print both vectors.
    EXPECT_TRUE(value->data == bytes);
    // The value after the long one shows that the reader found where the continued data ends.
    EXPECT_EQ(registry::GetDword(RegHive::CurrentUser, "Software\\Pellwick", "After"), 2u);
}

// Takes the sources of the path in order of rank: the hive's own variable, the configuration
// folder, HOME, and last the password entry. Each step removes or spoils the one before it.
TEST(RegistryHivePath, FollowsTheEnvironment)
{
    testsupport::ScopedEnv user("OSTRAKINE_HKCU", std::nullopt);
    testsupport::ScopedEnv machine("OSTRAKINE_HKLM", std::nullopt);
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    testsupport::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(registry::HivePath(RegHive::CurrentUser), "/cfg/pellwick/user.reg");
    config.Set(std::nullopt);
    EXPECT_EQ(registry::HivePath(RegHive::CurrentUser), "/home/someone/.config/pellwick/user.reg");
    EXPECT_EQ(registry::HivePath(RegHive::LocalMachine), "/etc/pellwick/machine.reg");
    machine.Set("/x/m.reg");
    EXPECT_EQ(registry::HivePath(RegHive::LocalMachine), "/x/m.reg");

    // Without the variables (or with relative ones) the home folder is the user's own entry.
    const struct passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // The text is copied before HivePath is called again, because getpwuid returns storage that a
    // later call may overwrite.
    const std::string own = std::string(entry->pw_dir) + "/.config/pellwick/user.reg";
    home.Set(std::nullopt);
    EXPECT_EQ(registry::HivePath(RegHive::CurrentUser), own);
    // A relative path would depend on the current folder, so both variables are passed over as if
    // they were not set.
    home.Set("relative/home");
    config.Set("relative/config");
    EXPECT_EQ(registry::HivePath(RegHive::CurrentUser), own);
}

// With no variables and no password entry there is nothing to build a path from. The path is then
// empty, and both writing and loading must fail instead of using some other place.
TEST(RegistryHivePath, AUserWithoutHomeHasNoHive)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can become a user without a password entry";
    // Counts up from a high number until it meets a user id that has no password entry on this
    // machine.
    uid_t stranger = 61234;
    while (getpwuid(stranger))
        ++stranger;
    // Giving up root cannot be undone within a process, so a child does it and the tests that
    // follow keep their rights.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("OSTRAKINE_HKCU");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group. The exit codes from 10 to 13 tell the parent which step went wrong.
        if (setgid(stranger) != 0 || setuid(stranger) != 0)
            _exit(10);
        if (!registry::HivePath(RegHive::CurrentUser).empty())
            _exit(11);
        if (registry::SetString(RegHive::CurrentUser, "Software\\Pellwick", "V", "1"))
            _exit(12);
        if (registry::Load(RegHive::CurrentUser))
            _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
