// The find-in-files engine: file sets, matching rules, odd files and names, and its thread.
#include "filegrep.h"
#include "filegrephandler.h"
#include "linesearchreference.h"
#include "regexcomments.h"
#include "regexliteral.h"
#include "sortarray.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

struct Hit {
    std::string path;
    int line;
    std::string text;
    bool operator==(const Hit&) const = default;
};

void PrintTo(const Hit& hit, std::ostream* os)
{
    *os << hit.path << ":" << hit.line << ":" << hit.text;
}

// Records every report; Finished waits (with a deadline) for the end of a threaded search.
class Recorder : public CFileGrepHandler
{
  public:
    void OnHit(CFileGrep*, const std::string& path, int line, const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        hits.push_back({Strip(path), line, text});
    }
    void OnFileUnreadable(CFileGrep*, const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        unreadable.push_back(Strip(path));
    }
    void OnFinished(CFileGrep*, int hitCount) override
    {
        std::lock_guard lock(m_mutex);
        ++finished;
        count = hitCount;
        m_done.notify_all();
    }
    bool WaitFinished()
    {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::seconds(60), [this] { return finished > 0; });
    }
    std::vector<std::string> HitPaths() const
    {
        std::vector<std::string> paths;
        for (const Hit& hit : hits)
            paths.push_back(hit.path);
        return paths;
    }

    std::string root;
    std::vector<Hit> hits;
    std::vector<std::string> unreadable;
    int finished = 0;
    int count = -1;

  private:
    std::string Strip(const std::string& path) const
    {
        return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
    }
    std::mutex m_mutex;
    std::condition_variable m_done;
};

class FileGrepTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_root = m_folder.Path() + "/";
        m_recorder.root = m_root;
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(m_root + name, bytes)) << name;
    }
    void MakeFolder(const std::string& name)
    {
        ASSERT_EQ(::mkdir((m_root + name).c_str(), 0700), 0);
    }
    void Link(const std::string& target, const std::string& name)
    {
        ASSERT_EQ(::symlink(target.c_str(), (m_root + name).c_str()), 0) << name;
    }
    // Runs a search on the caller's thread.
    int Search(const std::string& text, const std::string& types, unsigned flags)
    {
        return m_grep.Start(&m_recorder, text, types, m_folder.Path(), flags);
    }

    testsupport::TempFolder m_folder{"filegrep"};
    std::string m_root;
    Recorder m_recorder;
    CFileGrep m_grep;
};

TEST(SplitFileTypes, PiecesAndSeparators)
{
    const struct {
        const char* text;
        std::vector<std::string> patterns;
    } cases[] = {
        {"*.c; *.h,makefile", {"*.c", "*.h", "makefile"}},
        {" ;,\t*.c ,; ", {"*.c"}},
        {"*", {}},
        {"* ; a ; *.s", {"*.s"}},
        {"", {}},
        {"\t\t", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> patterns{"left over"};
        CFileGrep::SplitFileTypes(c.text, patterns);
        EXPECT_EQ(patterns, c.patterns) << c.text;
    }
}

TEST(SortArray, InsertSortedKeepsOrderAndRefusesDuplicates)
{
    CSortArray<std::string, const std::string&> array;
    const char* items[] = {"m", "b", "z", "B", "b", "a", "\xC3\xA9", "m"};
    std::vector<int> results;
    for (const char* item : items)
        results.push_back(array.InsertSorted(0, array.GetSize() - 1, item, true, false));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 2, 0, -1, 1, 5, -1}));
    std::vector<std::string> got(array.begin(), array.end());
    // Byte order: upper case before lower case, bytes above 0x7F last.
    EXPECT_EQ(got, (std::vector<std::string>{"B", "a", "b", "m", "z", "\xC3\xA9"}));
    EXPECT_EQ(array.InsertSorted(0, array.GetSize() - 1, "b", true, true), 2);

    CSortArray<std::string> descending;
    for (const char* item : {"b", "c", "a"})
        descending.InsertSorted(0, descending.GetSize() - 1, item, false, false);
    EXPECT_EQ(std::vector<std::string>(descending.begin(), descending.end()),
              (std::vector<std::string>{"c", "b", "a"}));

    // One sort gives the same set as the insertions.
    CSortArray<std::string> sorted;
    for (const char* item : items)
        sorted.Add(item);
    sorted.Sort(true, false);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()), got);
}

TEST_F(FileGrepTest, LiteralAndExpressionMatching)
{
    Write("a.c", "int x;\nprint y;\nINT z; int\n\tdot.(paren) caf\xC3\xA9\nabc\nfoo_int\n");
    const struct {
        const char* text;
        unsigned flags;
        std::vector<int> lines;
    } cases[] = {
        {"int", 0, {1, 2, 3, 6}},
        {"int", CFileGrep::kMatchCase, {1, 2, 3, 6}},
        {"INT", CFileGrep::kMatchCase, {3}},
        {"int", CFileGrep::kWholeWord, {1, 3}},
        {"\tdot.(", 0, {4}},
        {".(", 0, {4}},
        {"caf\xC3\xA9", 0, {4}},
        {"CAF\xC3\xA9", 0, {4}},
        {"CAF\xC3\xA9", CFileGrep::kMatchCase, {}},
        {"a|b", CFileGrep::kRegularExpression, {4, 5}},
        // The word bounds hold around the whole alternation, not its first and last branches.
        {"a|b", CFileGrep::kRegularExpression | CFileGrep::kWholeWord, {}},
        {"abc|y", CFileGrep::kRegularExpression | CFileGrep::kWholeWord, {2, 5}},
        {"^i.t", CFileGrep::kRegularExpression, {1, 3}},
        {"^i.t", CFileGrep::kRegularExpression | CFileGrep::kMatchCase, {1}},
        {"", 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        m_recorder.hits.clear();
        ASSERT_EQ(Search(c.text, "*.c", c.flags), 1) << c.text;
        std::vector<int> lines;
        for (const Hit& hit : m_recorder.hits)
            lines.push_back(hit.line);
        EXPECT_EQ(lines, c.lines) << c.text << " flags " << c.flags;
        EXPECT_EQ(m_recorder.count, static_cast<int>(c.lines.size())) << c.text;
    }
}

TEST(RequiredRegexLiteral, OnlyTextThatEveryMatchHolds)
{
    const struct {
        const char* expression;
        const char* literal;
    } cases[] = {
        {"static inline [a-z_]+ \\*?[a-z_]+\\(", "static inline "},
        {"abc", "abc"},
        {"ab*c", "a"},         // b may be missing: "a" and "c" apart
        {"abc?de", "ab"},      // runs either side of an optional character
        {"xabc+d", "xabc"},    // at least one c
        {"abcd{0,2}e", "abc"}, // a count from zero
        {"abcd{2}e", "abcd"},  // a count of two keeps one d in the run
        {"ab+?c", "ab"},       // a lazy repeat
        {"a.b.cde", "cde"},
        {"^int [a-z]+$", "int "},
        {"(abc|x)yz", "yz"}, // an alternation inside a group is skipped whole
        {"abc|xyz", ""},     // either branch may match
        {"a[|]bc", "bc"},    // a class is one character of any kind
        {"[]x]yz", "yz"},
        {"[^]x]yz", "yz"},
        {"[[:alpha:]]yz", "yz"},
        {"a\\.b\\(c", "a.b(c"},
        {"\\bword\\b", "word"},
        {"\\<word\\>", "word"},
        {"\\d+ items", " items"},
        {"\\x41BC", ""}, // an escape that names a character: not read
        {"\\Qa|b\\E", ""},
        {"(a\\Q)b(\\Ec)?", ""}, // the quote holds ")b(": the whole is one optional group
        {"\\1abc", ""},
        {"(?i)abc", ""}, // options change how the rest is read
        {"(?#c)abc", ""},
        {"(?:ab)cde", "cde"},
        {"(?=ab)cde", "cde"},
        {"x(a(b)c)*yz", "yz"},
        {"a{,2}bc", ""}, // not a count in this syntax: not read
        {"ab\\", ""},
        {"(ab", ""},
        {"ab)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequiredRegexLiteral(c.expression), c.literal) << c.expression;
}

TEST(WithoutStallingComments, DropsOnlyCommentsAfterPossessiveRepeats)
{
    const struct {
        const char* expression;
        const char* handed;
    } cases[] = {
        {"a?+(?#x)b", "a?+b"},
        {"(?:a*+(?#x))", "(?:a*+)"},
        {"\\<(?:[a-z]++(?#word)(?#more))\\>", "\\<(?:[a-z]++)\\>"},
        {"a{2}+(?#x)b", "a{2}+b"},
        {"a+?+(?#x)b", "a+?+b"},       // lazy and possessive
        {"a{2,}+ (?#x)b", "a{2,}+ b"}, // blanks, which "(?x)" skips
        {"a?+(?#x\\)b)c", "a?+b)c"},   // the comment ends at its first ")"
        {"a?+(?#open", "a?+"},
        {"(?#x)a(?#y)?+b(?#z)", "(?#x)a(?#y)?+b(?#z)"}, // comments elsewhere stay
        {"a*?(?#x)b", "a*?(?#x)b"},                     // a lazy repeat
        {"\\?+(?#x)b", "\\?+(?#x)b"},                   // an escaped "?" repeated, not possessive
        {"a{,2}+(?#x)b", "a{,2}+(?#x)b"},               // "{,2}" is no count: "+" repeats the "}"
        {"[?+](?#x)b", "[?+](?#x)b"},
        {"\\Q?+(?#x)\\Eb", "\\Q?+(?#x)\\Eb"},
        {"a?+b(?#x)", "a?+b(?#x)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutStallingComments(c.expression), c.handed) << c.expression;
}

TEST_F(FileGrepTest, CommentsAfterPossessiveRepeatsSearchLikeTheExpressionWithout)
{
    // The library's parser never came back from these, so the search hung on them: in a child
    // process with a deadline, each must give the hit lines of the expression without comments.
    Write("a.c", "int x;\nintx\nbool b;\nint  y\n");
    const struct {
        const char* text;
        const char* without;
    } cases[] = {
        {"in?+(?#x)t", "in?+t"},
        {"(?:int ++(?#blanks)[a-z])", "(?:int ++[a-z])"},
        {"[a-z]{3}+(?#three) ", "[a-z]{3}+ "},
        {"b?+(?#x)ool|y", "b?+ool|y"},
        {"int?+(?#open", "int?+"}, // the word bounds stay outside the open comment
    };
    const int code = testsupport::RunWithDeadline(
        [&] {
            bool ok = true;
            for (const auto& c : cases) {
                for (const unsigned flags : {0u, unsigned(CFileGrep::kWholeWord)}) {
                    m_recorder.hits.clear();
                    ok = ok && Search(c.without, "*.c", flags | CFileGrep::kRegularExpression) == 1;
                    const std::vector<Hit> expected = m_recorder.hits;
                    m_recorder.hits.clear();
                    ok = ok && Search(c.text, "*.c", flags | CFileGrep::kRegularExpression) == 1;
                    ok = ok && (flags != 0 || !expected.empty()) && m_recorder.hits == expected;
                }
            }
            return ok ? 0 : 1;
        },
        std::chrono::seconds(30));
    ASSERT_NE(code, -1) << "a search did not end";
    EXPECT_EQ(code, 0) << "hit lines differ";
}

TEST_F(FileGrepTest, ExpressionHitsEqualALineByLineSearch)
{
    // Every line through the expression, with no filter: what the engine must report.
    const std::string text =
        "static inline int f(void);\nstatic  inline int g(void);\nSTATIC INLINE int *h(x)\n"
        "static inline unsigned *p(\r\nxabccd\nxabd\nint x;\nint\tx\n"
        "word words sword\na.b(c a.b(c\nab|cd\ncafe CAFE\n\nlast static inline q r(";
    Write("a.c", text);
    const char* expressions[] = {
        "static inline [a-z_]+ \\*?[a-z_]+\\(",
        "xabc+d",
        "xab?c*d",
        "^int [a-z]+$",
        "\\bword\\b",
        "a\\.b\\(c",
        "ab\\|cd|cafe",
        "(?i)cafe",
        "int\\sx",
        "inline [a-z]+ \\*",
        "q r\\($",
        "(a\\Q)b(\\Ec)?",
    };
    for (const char* expression : expressions) {
        for (const unsigned flags :
             {0u, unsigned(CFileGrep::kMatchCase), unsigned(CFileGrep::kWholeWord)}) {
            const boost::regex regex =
                linesearchreference::Compile(expression, flags | CFileGrep::kRegularExpression);
            std::vector<Hit> expected;
            for (const auto& [line, content] : linesearchreference::Hits(regex, text))
                expected.push_back({"a.c", line, content});
            m_recorder.hits.clear();
            ASSERT_EQ(Search(expression, "*.c", flags | CFileGrep::kRegularExpression), 1);
            EXPECT_EQ(m_recorder.hits, expected) << expression << " flags " << flags;
            EXPECT_TRUE(m_recorder.unreadable.empty());
        }
    }
}

TEST_F(FileGrepTest, FastSearchAgreesWithTheLibraryOnTrickyPatterns)
{
    // Text in a Western code page (bytes above 0x7F for accented letters), CR LF and bare CR,
    // form feeds, tabs, empty lines, words glued to punctuation, and a last line without LF.
    const std::string text = "Caf\xE9 CAF\xC9 caf\xe9s na\xEFve\r\n"
                             "int x; print(int); int_t y;\r\n"
                             "\r\n"
                             "\n"
                             "  #  include <sys/types.h>\n"
                             "#include <stdio.h>\r\n"
                             "tab\there\fform feed\n"
                             "x\ry$ mid CR\n"
                             "deadBEEF0123 0x1F a1B2c3\n"
                             "word-word_word 42\n"
                             "ab\n"
                             "\xC0\xFF\xE0 end\r";
    Write("a.txt", text);
    const unsigned re = CFileGrep::kRegularExpression;
    const unsigned exact = CFileGrep::kMatchCase;
    const unsigned word = CFileGrep::kWholeWord;
    struct Case {
        const char* text;
        unsigned flags;
        bool fast; // taken by the automaton search
    };
    const Case cases[] = {
        // Case folding: ASCII letters only, accented bytes match themselves alone. A byte above
        // 0x7F standing alone stays with the library: the automaton's byte mode found nothing
        // for alternatives sharing a prefix that holds one.
        {"caf\xE9", re, false},
        {"CAF\xE9", re, false},
        {"\xE9s|\xE9z", re | exact, false},
        {"caf[\xE9]|cafe", re | exact, false},
        {"[a-z\xE9]+s", re, true},
        {"[\xC0-\xFF]", re, false}, // a range of high bytes stays with the library
        {"[[:alpha:]]{4}", re, true},
        {"[[:upper:]]+", re | exact, true},
        {"[[:upper:]]+", re, false},
        {"[^a-z ]{3}", re, true},
        {"[A-z]", re, false},
        {"\\w+\\s\\d", re | exact, true},
        {"\\W\\S\\D", re, true},
        {"[\\w-]+", re | exact, true},
        // Word bounds, whole words.
        {"int", exact | word, true},
        {"INT", word, true},
        {"int;", exact | word, false},
        {"\\bint\\b", re | exact, true},
        {"\\Bnt\\B", re | exact, false}, // the library's \B fails at both ends of a line
        {"x*\\B", re, false},
        {"word", re | exact | word, false},
        // Anchors, line ends, CR inside a line, dots.
        {"^#[ \t]*include <sys/", re | exact, true},
        {"^$", re, true},
        {"h>$", re, true},
        {"^y", re, true},
        {"y\\$", re, true},
        {"x.y", re, true},
        {"^.b$", re, true},
        {"end.$", re, true},
        {"\\s$", re, true},
        {"here.form", re, true},
        // Empty matches and empty branches.
        {"", re, true},
        {"x*", re, true},
        {"(|zz)q", re, true},
        {"zz|", re, true},
        {"()", re, true},
        // Repeats and alternation.
        {"[0-9A-F]{8,}", re | exact, true},
        {"[a-z][0-9][A-Z]", re | exact, true},
        {"a{1,2}b|c+?3", re, true},
        {"uint8_t|int_t|print", re | exact, true},
        {"(?:x|y)\\(?int", re, true},
        {"\\x41\\x42", re, true},
        // What only the library reads.
        {"(a)\\1", re, false},
        {"\\<int\\>", re, false},
        {"(?i)CAF", re | exact, false},
        {"a++", re, false},
        {"(?=i)int", re, false},
        {"\\Aint", re, false},
        {"\\`int", re, false},
        {"x\\'", re, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
        std::vector<Hit> expected;
        for (auto& [line, content] :
             linesearchreference::Hits(linesearchreference::Compile(c.text, c.flags), text))
            expected.push_back({"a.txt", line, content});
        m_recorder.hits.clear();
        ASSERT_EQ(Search(c.text, "*.txt", c.flags), 1);
        EXPECT_EQ(m_recorder.hits, expected);
        EXPECT_EQ(m_grep.UsesFastSearch(), c.fast);
        EXPECT_TRUE(m_recorder.unreadable.empty());
    }
}

TEST_F(FileGrepTest, LinesAreThoseOfTheLineReader)
{
    // CR before LF belongs to the line end; a CR at the very end stays; no last line end needed.
    Write("crlf.c", "one hit\r\nno\r\nhit hit twice\rmid\r\nlast hit\r");
    Write("noeol.c", "hit");
    Write("empty.c", "");
    Write("blank.c", "\n\n\nhit\n");
    ASSERT_EQ(Search("hit", "*.c", 0), 1);
    EXPECT_EQ(m_recorder.hits, (std::vector<Hit>{{"blank.c", 4, "hit"},
                                                 {"crlf.c", 1, "one hit"},
                                                 {"crlf.c", 3, "hit hit twice\rmid"},
                                                 {"crlf.c", 4, "last hit\r"},
                                                 {"noeol.c", 1, "hit"}}));
    EXPECT_EQ(m_recorder.count, 5);
    // An expression sees the same lines ("$" also stands before a CR that ends a line).
    m_recorder.hits.clear();
    ASSERT_EQ(Search("t$", "crlf.c", CFileGrep::kRegularExpression), 1);
    EXPECT_EQ(m_recorder.hits,
              (std::vector<Hit>{{"crlf.c", 1, "one hit"}, {"crlf.c", 4, "last hit\r"}}));
    // A line end in a literal text never matches inside a line.
    m_recorder.hits.clear();
    ASSERT_EQ(Search("hit\r", "*.c", 0), 1);
    EXPECT_EQ(m_recorder.hits, (std::vector<Hit>{{"crlf.c", 4, "last hit\r"}}));
    m_recorder.hits.clear();
    ASSERT_EQ(Search("no\nhit", "*.c", 0), 1);
    EXPECT_TRUE(m_recorder.hits.empty());
}

TEST_F(FileGrepTest, FileSetOrderLinksPipesAndOddNames)
{
    MakeFolder("dsp");
    MakeFolder("dsp/deep");
    Write("main.c", "x\n");
    Write("Main.c", "x\n");
    Write("dsp/main.asm", "x\n");
    Write("dsp/deep/a.c", "x\n");
    Write("note.txt", "x\n");
    // A name that holds a backslash and wildcard characters is a file of its own.
    Write("we\\ird*?[1].c", "x\n");
    Write("ird*?[1].c", "x\n");
    MakeFolder("dir.c");
    // Two link loops and a link to a folder seen elsewhere: every folder is searched once.
    Link("..", "dsp/up");
    Link(".", "dsp/deep/self");
    Link("dsp", "dsplink");
    Link("main.c", "alias.c");
    Link("missing.c", "dangling.c");
    ASSERT_EQ(::mkfifo((m_root + "pipe.c").c_str(), 0600), 0);

    ASSERT_EQ(Search("x", "*.c;*.*;*.asm", CFileGrep::kSubfolders), 1);
    const std::vector<std::string> all = m_recorder.HitPaths();
    const std::vector<std::string> expected = {"Main.c",       "alias.c",       "dsp/deep/a.c",
                                               "dsp/main.asm", "ird*?[1].c",    "main.c",
                                               "note.txt",     "we\\ird*?[1].c"};
    // Which path a folder is listed under depends on the order in which links are met.
    ASSERT_EQ(all.size(), expected.size()) << ::testing::PrintToString(all);
    for (const char* name :
         {"Main.c", "alias.c", "ird*?[1].c", "main.c", "note.txt", "we\\ird*?[1].c"})
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_TRUE(m_recorder.unreadable.empty()) << ::testing::PrintToString(m_recorder.unreadable);
    EXPECT_EQ(m_recorder.finished, 1);

    // Without subfolders; the folder "dir.c" and the pipe never count as files.
    m_recorder.hits.clear();
    ASSERT_EQ(Search("x", "*.c", 0), 1);
    EXPECT_EQ(m_recorder.HitPaths(), (std::vector<std::string>{"Main.c", "alias.c", "ird*?[1].c",
                                                               "main.c", "we\\ird*?[1].c"}));

    // A lone asterisk is no pattern: nothing is searched.
    m_recorder.hits.clear();
    m_recorder.finished = 0;
    ASSERT_EQ(Search("x", " * ", CFileGrep::kSubfolders), 1);
    EXPECT_TRUE(m_recorder.hits.empty());
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(m_recorder.count, 0);
}

TEST_F(FileGrepTest, PathOrderAcrossFolders)
{
    MakeFolder("dsp");
    Write("main.c", "x\n");
    Write("dsp/main.asm", "x\n");
    ASSERT_EQ(Search("x", "*.c *.asm", CFileGrep::kSubfolders), 1);
    EXPECT_EQ(m_recorder.HitPaths(), (std::vector<std::string>{"dsp/main.asm", "main.c"}));
}

TEST_F(FileGrepTest, UnreadableFilesAndThrowingExpressions)
{
    Write("a.c", "ax\n");
    // The long line holds the x that every match needs, so the expression runs on it.
    Write("b.c", "x" + std::string(5000, 'a') + "\nyx\n");
    Write("c.c", "zx\n");
    Write("locked.c", "x\n");
    ASSERT_EQ(::chmod((m_root + "locked.c").c_str(), 0), 0);
    const bool root = ::geteuid() == 0;
    // The long line of b.c makes the library give up; that file is reported, the rest searched.
    // (The look-ahead keeps the expression from the automaton search, which never gives up.)
    ASSERT_EQ(Search("(?=[a-z]).*.*.*x$", "*.c", CFileGrep::kRegularExpression), 1);
    EXPECT_FALSE(m_grep.UsesFastSearch());
    // The superuser reads a file without permissions.
    if (root) {
        EXPECT_EQ(m_recorder.HitPaths(), (std::vector<std::string>{"a.c", "c.c", "locked.c"}));
        EXPECT_EQ(m_recorder.unreadable, (std::vector<std::string>{"b.c"}));
    } else {
        EXPECT_EQ(m_recorder.HitPaths(), (std::vector<std::string>{"a.c", "c.c"}));
        EXPECT_EQ(m_recorder.unreadable, (std::vector<std::string>{"b.c", "locked.c"}));
    }
    EXPECT_EQ(m_recorder.count, static_cast<int>(m_recorder.hits.size()));
    EXPECT_EQ(m_recorder.finished, 1);
    // The automaton search reads the whole of b.c.
    m_recorder.hits.clear();
    m_recorder.unreadable.clear();
    ASSERT_EQ(Search(".*.*.*x$", "b.c", CFileGrep::kRegularExpression), 1);
    EXPECT_TRUE(m_grep.UsesFastSearch());
    EXPECT_EQ(m_recorder.hits, (std::vector<Hit>{{"b.c", 2, "yx"}}));
    EXPECT_TRUE(m_recorder.unreadable.empty());
}

TEST_F(FileGrepTest, BadExpressionRefusesAndNextSearchRuns)
{
    Write("a.c", "(x\n");
    EXPECT_EQ(Search("(x", "*.c", CFileGrep::kRegularExpression), 0);
    EXPECT_EQ(m_recorder.finished, 0);
    EXPECT_FALSE(m_grep.IsBusy());
    EXPECT_EQ(Search("(x", "*.c", 0), 1);
    EXPECT_EQ(m_recorder.hits, (std::vector<Hit>{{"a.c", 1, "(x"}}));
    EXPECT_EQ(m_grep.Start(nullptr, "x", "*.c", m_folder.Path(), 0), 0);
}

// Holds the search inside its first report until released.
class Blocker : public Recorder
{
  public:
    void OnHit(CFileGrep* grep, const std::string& path, int line, const std::string& text) override
    {
        Recorder::OnHit(grep, path, line, text);
        std::unique_lock lock(m_gate);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
    }
    bool WaitEntered()
    {
        std::unique_lock lock(m_gate);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_entered; });
    }
    void Open()
    {
        std::lock_guard lock(m_gate);
        m_open = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_gate;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

TEST_F(FileGrepTest, ThreadedSearchRefusesSecondStartAndStops)
{
    for (int i = 0; i < 20; ++i)
        Write("f" + std::to_string(100 + i) + ".c", "x\n");
    Blocker blocker;
    blocker.root = m_root;
    ASSERT_EQ(m_grep.Start(&blocker, "x", "*.c", m_folder.Path(), CFileGrep::kThread), 1);
    ASSERT_TRUE(blocker.WaitEntered());
    EXPECT_TRUE(m_grep.IsBusy());
    // A second search is refused and changes nothing of the running one.
    EXPECT_EQ(m_grep.Start(&m_recorder, "y", "*.h", m_folder.Path(), CFileGrep::kThread), 0);
    m_grep.RequestStop();
    blocker.Open();
    ASSERT_TRUE(blocker.WaitFinished());
    m_grep.Wait();
    EXPECT_FALSE(m_grep.IsBusy());
    EXPECT_EQ(blocker.finished, 1);
    EXPECT_LT(blocker.hits.size(), 20u);
    EXPECT_EQ(blocker.count, static_cast<int>(blocker.hits.size()));
    EXPECT_EQ(m_recorder.finished, 0);

    // The next search runs in full.
    ASSERT_EQ(m_grep.Start(&m_recorder, "x", "*.c", m_folder.Path(), CFileGrep::kThread), 1);
    ASSERT_TRUE(m_recorder.WaitFinished());
    m_grep.Wait();
    EXPECT_EQ(m_recorder.count, 20);
}

TEST_F(FileGrepTest, DestroyingWhileRunningStopsAndJoins)
{
    for (int i = 0; i < 5; ++i)
        Write("f" + std::to_string(i) + ".c", "x\n");
    Blocker blocker;
    std::thread opener;
    {
        CFileGrep grep;
        ASSERT_EQ(grep.Start(&blocker, "x", "*.c", m_folder.Path(), CFileGrep::kThread), 1);
        ASSERT_TRUE(blocker.WaitEntered());
        opener = std::thread([&blocker] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            blocker.Open();
        });
    }
    opener.join();
    // The destructor returned only after the search had reported its end.
    EXPECT_EQ(blocker.finished, 1);
    EXPECT_LT(blocker.hits.size(), 5u);
}

} // namespace

TEST_F(FileGrepTest, LongFilesAndLinesAreReadInBoundedPieces)
{
    // Lines across the edges of the pieces keep their numbers and their CR LF ends; a hit on
    // the last line, which has no line end, is found.
    std::string text;
    std::vector<Hit> expected;
    int line = 1;
    while (text.size() < 3 * CFileGrep::kReadPiece) {
        const bool hit = line % 5000 == 0;
        const std::string body = (hit ? "needle " : "hay ") + std::to_string(line);
        if (hit)
            expected.push_back({"long.c", line, body});
        text += body + (line % 2 ? "\r\n" : "\n");
        ++line;
    }
    text += "needle last\r";
    expected.push_back({"long.c", line, "needle last\r"});
    Write("long.c", text);
    for (const unsigned flags : {0u, unsigned(CFileGrep::kRegularExpression)}) {
        m_recorder.hits.clear();
        ASSERT_EQ(Search(flags ? "ne+dle" : "needle", "*.c", flags), 1);
        EXPECT_EQ(m_recorder.hits, expected) << flags;
    }

    // A line longer than the cap is matched on its first kMaxMatchedLine bytes only; the lines
    // after it keep their numbers, whether it ends in the same piece or far later.
    const size_t cap = CFileGrep::kMaxMatchedLine;
    const std::string early = "a" + std::string(cap - 10, 'x') + "seen" + std::string(cap, 'y');
    const std::string late = std::string(cap + 10, 'x') + "hidden" + std::string(3 * cap, 'z');
    Write("cut.c", "seen 1\n" + early + "\n" + late + "\nseen 4\nhidden 5\n");
    m_recorder.hits.clear();
    ASSERT_EQ(Search("seen|hidden", "cut.c", CFileGrep::kRegularExpression), 1);
    ASSERT_EQ(m_recorder.hits.size(), 4u);
    EXPECT_EQ(m_recorder.hits[0], (Hit{"cut.c", 1, "seen 1"}));
    EXPECT_EQ(m_recorder.hits[1].line, 2);
    EXPECT_EQ(m_recorder.hits[1].text, early.substr(0, cap));
    EXPECT_EQ(m_recorder.hits[2], (Hit{"cut.c", 4, "seen 4"}));
    EXPECT_EQ(m_recorder.hits[3], (Hit{"cut.c", 5, "hidden 5"}));
}

TEST_F(FileGrepTest, LinksIntoTheSystemsTreesAreNotFollowed)
{
    // /proc/sys/kernel/ostype holds the system's name; through a link it stays unseen.
    if (::access("/proc/sys/kernel/ostype", R_OK) != 0)
        GTEST_SKIP() << "no /proc/sys/kernel/ostype";
    MakeFolder("src");
    Write("src/ostype", "Linux here\n");
    Link("/proc/sys/kernel", "src/kernel");
    Link("/dev", "devices");
    Link("/sys", "system");
    ASSERT_EQ(Search("Linux", "ostype", CFileGrep::kSubfolders), 1);
    EXPECT_EQ(m_recorder.HitPaths(), std::vector<std::string>{"src/ostype"});
    EXPECT_TRUE(m_recorder.unreadable.empty()) << ::testing::PrintToString(m_recorder.unreadable);

    // Chosen on purpose, such a folder is searched.
    CFileGrep grep;
    Recorder recorder;
    ASSERT_EQ(grep.Start(&recorder, "Linux", "ostype", "/proc/sys/kernel", 0), 1);
    EXPECT_EQ(recorder.HitPaths(), std::vector<std::string>{"/proc/sys/kernel/ostype"});
}

TEST_F(FileGrepTest, AFolderThatCannotBeListedIsReportedAsUnreadable)
{
    // As an ordinary user (root lists every folder), in a child process.
    MakeFolder("closed");
    MakeFolder("open");
    Write("open/a.c", "x\n");
    Write("closed/b.c", "x\n");
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_root + "open").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_root + "open/a.c").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((m_root + "closed").c_str(), 0), 0);
    if (::geteuid() != 0 && ::access((m_root + "closed").c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user can list any folder";
    const int code = testsupport::RunWithDeadline(
        [&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 10;
            if (::access((m_root + "open/a.c").c_str(), R_OK) != 0)
                return 11;
            Search("x", "*.c", CFileGrep::kSubfolders);
            const bool ok = m_recorder.HitPaths() == std::vector<std::string>{"open/a.c"} &&
                            m_recorder.unreadable == std::vector<std::string>{"closed"} &&
                            m_recorder.finished == 1;
            return ok ? 0 : 1;
        },
        std::chrono::seconds(30));
    ::chmod((m_root + "closed").c_str(), 0700);
    ASSERT_NE(code, -1) << "the search did not end";
    ASSERT_GE(code, 0) << "the child did not end normally";
    if (code == 11)
        GTEST_SKIP() << "the ordinary user cannot reach the temporary folder";
    EXPECT_EQ(code, 0) << "1: hits or reports differ; 10: no ordinary user";
}
