// The build filter: the thirteen patterns, the records reported one recognised line late with
// their own line's index, the announced sources, the counters, the summary and the line
// splitting of the pipe.
#include "buildoutputfilter.h"
#include "buildtestsupport.h"
#include "outputfilter.h"
#include "waitcodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace buildtest;

namespace
{

// Runs the filters over text written into a real pipe and checks the lines shown, the records, the
// counters, the summary and the exit code. RunFilter does the whole sequence of start, write,
// close, wait and collect, and RunBuildFilter adds the build filter's two counters. The view is
// handed to the receiver in the tests that use both, and the expected records carry the index of
// their line in that view. One test drives the filter by hand instead, because it has to look at
// the records while the pipe is still open.
struct FilterRun {
    int exitCode = -2;
    std::string summary;
    uint32_t errors = 0;
    uint32_t warnings = 0;
};

// Repeats the write until the pipe has taken all the bytes. It returns nothing because ASSERT_GT
// needs a void function; a failed write therefore ends only this function, and the caller goes on.
void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

// Runs a filter over the bytes, written into a real pipe as a child would write them.
FilterRun RunFilter(COutputFilter& filter, const std::string& bytes, COutputLineSink* view,
                    COutputInfoReceiver* receiver)
{
    FilterRun run;
    int writeEnd = -1;
    EXPECT_TRUE(filter.StartFilter(writeEnd, receiver, view, false, THREAD_PRIORITY_BELOW_NORMAL));
    // EXPECT_TRUE does not stop the function, so a filter that gave no pipe is caught here. The
    // result keeps its exit code of -2, which none of the tests expects.
    if (writeEnd < 0)
        return run;
    WriteAll(writeEnd, bytes);
    ::close(writeEnd);
    // The write end has to be closed before this wait: a reader sees the end of a pipe only when
    // no writer is left, and the wait would otherwise run into its ten seconds.
    EXPECT_EQ(filter.Wait(10000), WAIT_OBJECT_0);
    // The exit code is fetched while the handle is still open; the summary is read after it is
    // closed.
    EXPECT_TRUE(filter.GetExitCode(run.exitCode));
    filter.CloseHandle();
    run.summary = filter.GetSummary();
    return run;
}

FilterRun RunBuildFilter(const std::string& bytes, CMemoryLineSink& view,
                         CRecordingReceiver& receiver)
{
    CBuildOutputFilter filter;
    FilterRun run = RunFilter(filter, bytes, &view, &receiver);
    // The counters belong to the build filter, not to its base class, so they are read here once
    // the run has ended.
    run.errors = filter.GetErrorCount();
    run.warnings = filter.GetWarningCount();
    return run;
}

// Sets up the mounts before each test, since file names in the output are translated through them
// before they reach a record.
class BuildOutputFilterTest : public ::testing::Test
{
  protected:
    void SetUp() override { SeedMounts(); }
};

} // namespace

// Uses the plain COutputFilter without a receiver: it only splits lines, so the exit code stays 0
// and the summary empty whatever the text says.
TEST(OutputFilterLines, SplitsThePipeIntoLinesWithoutEmptyOnes)
{
    const std::string longLine(10000, 'x'); // longer than one read of the pipe
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"CR alone", "one\rtwo\r", {"one", "two"}},
        {"blank lines vanish", "one\n\n\r\n\ntwo\n\n", {"one", "two"}},
        {"no final line end", "one\ntwo", {"one", "two"}},
        {"line end at the start gives one empty line", "\r\n\none\n", {"", "one"}},
        {"nothing", "", {}},
        {"long line", longLine + "\nend", {longLine, "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryLineSink view;
        COutputFilter filter;
        FilterRun run = RunFilter(filter, c.bytes, &view, nullptr);
        EXPECT_EQ(view.Lines(), c.lines);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.summary, "");
    }
}

TEST_F(BuildOutputFilterTest, PatternsAsATable)
{
    // One line each, reported at the end of the run. kind -1: the line is not recognised.
    struct Case {
        // The line is followed by the record it must produce. The file, number and text of a row
        // with kind -1 are not compared.
        const char* line;
        int kind;
        const char* file;
        int lineNumber;
        const char* text;
    } cases[] = {
        // 1: "In file included from"
        {"In file included from main.c:11:", 3, "main.c", 11, ""},
        {"in file included from inc/a.h:007:", 3, "inc/a.h", 7, ""},
        {"In file included from main.c:11", -1, "", 0, ""},
        // 2 to 6: the makefiles' announcements
        {"Generating dependencies for \"main.c\"", 0, "main.c", 0, ""},
        {"Assembling \"start.S\"", 0, "start.S", 0, ""},
        {"Compiling \"main.c\"", 0, "main.c", 0, ""},
        {"COMPILING \"main.c\" now", 0, "main.c", 0, ""},
        {"DSP Assembling \"dsp/main.asm\"", 0, "dsp/main.asm", 0, ""},
        {"Generating \"dsp_code.h\"", 0, "dsp_code.h", 0, ""},
        {"  Compiling \"main.c\"", -1, "", 0, ""},
        {"Compiling main.c", -1, "", 0, ""},
        // 7: compiler warning, before the general pattern 9
        {"main.c:12: warning: unused variable 'x'", 2, "main.c", 12, "unused variable 'x'"},
        {"main.c:12: Warning: shouting", 2, "main.c", 12, "shouting"},
        // 8: assembler warning, before any announcement: an empty folder joined with the name
        {"**** 5 [main.asm 20]: WARNING --- Value out of range", 2, "\\main.asm", 20,
         "Value out of range"},
        {"*** 5 [main.asm 20]: WARNING --- three stars", -1, "", 0, ""},
        // 9: file, line, text
        {"main.c:14: expected ';' before '}' token", 1, "main.c", 14,
         "expected ';' before '}' token"},
        {"main.c:3: note: declared here", 1, "main.c", 3, "note: declared here"},
        {"main.c:14:", -1, "", 0, ""},
        {"main.c: In function 'work':", -1, "", 0, ""},
        // GNU make of today names the makefile and line in its failed-rule line.
        {"make: *** [makefile:8: dsp_code.h] Error 127", 1, "make: *** [makefile", 8,
         "dsp_code.h] Error 127"},
        // 10: assembler error
        {"**** 7 [main.asm 3]: ERROR --- Unrecognized mnemonic", 1, "\\main.asm", 3,
         "Unrecognized mnemonic"},
        {"**** 7 [main.asm 3]: ERROR --- ", 1, "\\main.asm", 3, ""},
        // 11 to 13: errors without a file
        {"Unresolved Externals:", 1, "", 0, ""},
        {"main.c:(.text+0x1a): undefined reference to `foo'", 1, "", 0, ""},
        {"make: *** No rule to make target 'x', needed by 'y'.  Stop.", 1, "", 0, ""},
        {"make[2]: *** No targets.  Stop.", 1, "", 0, ""},
        {"make: *** [all] Error 2", -1, "", 0, ""},
        {"make: Nothing to be done for 'all'.", -1, "", 0, ""},
        {"Cleaning \"debug\"", -1, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CMemoryLineSink view;
        CRecordingReceiver receiver(&view);
        // An unrecognised line goes first and takes index 0, so the record must carry index 1. A
        // filter that counted only recognised lines would report 0 and fail.
        FilterRun run = RunBuildFilter(std::string("first line\n") + c.line + "\n", view, receiver);
        std::vector<COutputInfo> records = receiver.Records();
        if (c.kind < 0) {
            EXPECT_TRUE(records.empty());
            EXPECT_EQ(run.summary, "Results: 0 Error(s), 0 Warning(s)");
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], (COutputInfo{c.file, c.lineNumber, c.text, c.kind, 1}));
        // Only kind 1 raises the error count and only kind 2 the warning count; announcements (0)
        // and include lines (3) change neither. The exit code follows the errors alone.
        EXPECT_EQ(run.errors, c.kind == 1 ? 1u : 0u);
        EXPECT_EQ(run.warnings, c.kind == 2 ? 1u : 0u);
        EXPECT_EQ(run.exitCode, c.kind == 1 ? 1 : 0);
    }
}

TEST_F(BuildOutputFilterTest, FormFeedAndNulBytesMatchAsTheExpressionsSay)
{
    // A form feed starts a new line for "^"; "." takes a NUL byte like any other.
    struct Case {
        // A std::string rather than a char pointer, because two rows contain a NUL byte. They pass
        // their length explicitly, 20 and 48, or the literal would end at the NUL.
        std::string line;
        int kind;
        int lineNumber;
        std::string text;
    } cases[] = {
        {"junk\fIn file included from a.h:3:", 3, 3, ""},
        {"junk\fmake: *** No targets.  Stop.", 1, 0, ""},
        {"junk\fCompiling \"main.c\"", 0, 0, ""},
        {"junk\f**** 1 [a.asm 2]: ERROR --- e", 1, 2, "e"},
        {std::string("a\0b.c:12: warning: w", 20), 2, 12, "w"},
        {std::string("main.c\0:(.text+0x1a): undefined reference to `f'", 48), 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CMemoryLineSink view;
        CRecordingReceiver receiver(&view);
        FilterRun run = RunBuildFilter(c.line + "\n", view, receiver);
        ASSERT_EQ(receiver.Records().size(), 1u);
        const COutputInfo info = receiver.Records()[0];
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.line, c.lineNumber);
        EXPECT_EQ(info.text, c.text);
        EXPECT_EQ(info.item, 0);
        EXPECT_EQ(run.warnings, c.kind == 2 ? 1u : 0u);
    }
}

TEST_F(BuildOutputFilterTest, FileNamesGoThroughTheMounts)
{
    testsupport::TempFolder dir;
    // The file is really created, because a translated absolute name depends on whether the file
    // exists: this one comes back unchanged, while "gone.c" in the same folder comes back empty.
    const std::string source = dir.File("main.c");
    WriteFile(source, "int x;\n");
    struct Case {
        std::string line;
        std::string file;
    } cases[] = {
        {source + ":3: warning: w", source},
        // An absolute name that names no file translates to nothing.
        {dir.File("gone.c") + ":3: warning: w", ""},
        // A drive below the cygdrive prefix, whether or not the file exists.
        {"/cygdrive/c/work/main.c:3: warning: w", "c:\\work\\main.c"},
        {"/CYGDRIVE/d/x.c:3: warning: w", "d:\\x.c"},
        {"Compiling \"" + source + "\"", source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CMemoryLineSink view;
        CRecordingReceiver receiver(&view);
        RunBuildFilter(c.line + "\n", view, receiver);
        ASSERT_EQ(receiver.Records().size(), 1u);
        EXPECT_EQ(receiver.Records()[0].file, c.file);
    }
}

TEST_F(BuildOutputFilterTest, WholeRun)
{
    testsupport::TempFolder dir;
    const std::string source = dir.File("main.c");
    const std::string dspSource = dir.File("dsp/main.asm");
    WriteFile(source, "int x;\n");
    WriteFile(dspSource, "\tnop\n");
    const std::string output = "Generating dependencies for \"" + source + "\"\n" +  // line 0
                               "Compiling \"" + source + "\"\r\n" +                  // 1
                               source + ":12: warning: unused variable 'x'\n" +      // 2
                               source + ":14: expected ';' before '}' token\n\n\n" + // 3
                               "DSP Assembling \"" + dspSource + "\"\n" +            // 4
                               "**** 20 [main.asm 20]: ERROR --- Unrecognized mnemonic\n" + // 5
                               "make[1]: *** [all] Error 1\n" +                             // 6
                               "make: *** No rule to make target 'x'.  Stop."; // 7, no line end

    CMemoryLineSink view;
    CRecordingReceiver receiver(&view);
    FilterRun run = RunBuildFilter(output, view, receiver);

    EXPECT_EQ(view.Lines().size(), 8u);
    const std::vector<COutputInfo> expected = {
        {source, 0, "", 0, 0},
        {source, 0, "", 0, 1},
        {source, 12, "unused variable 'x'", 2, 2},
        {source, 14, "expected ';' before '}' token", 1, 3},
        {dspSource, 0, "", 0, 4},
        {dspSource, 20, "Unrecognized mnemonic", 1, 5},
        {"", 0, "", 1, 7},
    };
    EXPECT_EQ(receiver.Records(), expected);
    EXPECT_EQ(view.Images(), (std::vector<int>{0, 0, 2, 1, 0, 1, -1, 1}));
    EXPECT_EQ(run.errors, 3u);
    EXPECT_EQ(run.warnings, 1u);
    EXPECT_EQ(run.summary, "Results: 3 Error(s), 1 Warning(s)");
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(BuildOutputFilterTest, WarningsAloneSucceed)
{
    CMemoryLineSink view;
    CRecordingReceiver receiver(&view);
    // Two warnings and no error: the exit code must stay 0, so warnings do not make a build fail.
    FilterRun run = RunBuildFilter("a.c:1: warning: one\nb.c:2: warning: two\n", view, receiver);
    EXPECT_EQ(run.summary, "Results: 0 Error(s), 2 Warning(s)");
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(BuildOutputFilterTest, RecordIsReportedWhenTheNextRecognisedLineArrives)
{
    CMemoryLineSink view;
    CRecordingReceiver receiver(&view);
    // Driven without RunFilter, which would close the pipe before the records could be looked at.
    CBuildOutputFilter filter;
    int writeEnd = -1;
    ASSERT_TRUE(filter.StartFilter(writeEnd, &receiver, &view, false, THREAD_PRIORITY_NORMAL));

    WriteAll(writeEnd, "a.c:12: warning: first\nplain make line\n");
    // Once the second line is in the view, the warning before it has been handled too. The empty
    // list below then shows that the record is being held back, not that the filter is slow.
    ASSERT_TRUE(view.WaitForLine("plain make line", std::chrono::seconds(10)));
    EXPECT_TRUE(receiver.Records().empty());

    WriteAll(writeEnd, "a.c:13: second\n");
    ASSERT_TRUE(view.WaitForLine("second", std::chrono::seconds(10)));
    // Seeing the line in the view does not prove that the record has arrived, so this polls for up
    // to 1000 sleeps of a millisecond.
    for (int i = 0; i < 1000 && receiver.Records().empty(); ++i)
        ::usleep(1000);
    ASSERT_EQ(receiver.Records().size(), 1u);
    EXPECT_EQ(receiver.Records()[0], (COutputInfo{"a.c", 12, "first", 2, 0}));

    ::close(writeEnd);
    ASSERT_EQ(filter.Wait(10000), WAIT_OBJECT_0);
    filter.CloseHandle();
    // The end of the input releases the last record. Its index is 2, because the plain make line
    // took index 1 without giving a record.
    ASSERT_EQ(receiver.Records().size(), 2u);
    EXPECT_EQ(receiver.Records()[1], (COutputInfo{"a.c", 13, "second", 1, 2}));
}

TEST_F(BuildOutputFilterTest, AssemblerMessagesTakeTheFolderOfTheLastAnnouncement)
{
    CMemoryLineSink view;
    CRecordingReceiver receiver(&view);
    // The assembler names only the file, so its folder comes from the latest announcement of any
    // kind. "Compiling" replaces "dsp/one" with "src", which gives "src\b.asm" for the third line.
    RunBuildFilter("DSP Assembling \"dsp/one/a.asm\"\n"
                   "Compiling \"src/main.c\"\n"
                   "**** 1 [b.asm 9]: WARNING --- w\n"
                   "Generating \"x.h\"\n"
                   "**** 2 [c.asm 4]: ERROR --- e\n",
                   view, receiver);
    std::vector<COutputInfo> records = receiver.Records();
    // ASSERT, because the indexes 2 and 4 below need all five records.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[2].file, "src\\b.asm");
    // An announcement without a folder leaves an empty folder: a separator and the name.
    EXPECT_EQ(records[4].file, "\\c.asm");
}

TEST_F(BuildOutputFilterTest, WithoutViewOrReceiver)
{
    CBuildOutputFilter filter;
    // Both pointers are null: there is nowhere to show lines or report records, yet the counters,
    // the summary and the exit code must still come out right.
    FilterRun run = RunFilter(filter, "a.c:1: error\nb.c:2: warning: w\n", nullptr, nullptr);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.summary, "Results: 1 Error(s), 1 Warning(s)");
}

TEST_F(BuildOutputFilterTest, HugeLinesAreClassifiedWithoutEndingTheRun)
{
    // Three lines of hundreds of thousands of characters that start out like a match again and
    // again, the kind of text on which a backtracking search can give up with an exception.
    std::string colons;
    for (int i = 0; i < 200000; ++i)
        colons += ":1";
    std::string assembler = "**** 1 [";
    for (int i = 0; i < 50000; ++i)
        assembler += " 1]: WARNING";
    const std::string output = colons + "\n" + assembler + "\n" + "make" +
                               std::string(500000, '.') + "\nlast.c:2: warning: w\n";
    CMemoryLineSink view;
    CRecordingReceiver receiver(&view);
    FilterRun run = RunBuildFilter(output, view, receiver);
    ASSERT_EQ(view.Lines().size(), 4u);
    EXPECT_EQ(view.Lines()[0], colons);
    // How the three huge lines are classified is left open. What counts is the last record: index
    // 3 shows that they passed as one line each and that the filter still recognised the ordinary
    // warning after them.
    ASSERT_FALSE(receiver.Records().empty());
    EXPECT_EQ(receiver.Records().back(), (COutputInfo{"last.c", 2, "w", 2, 3}));
}
