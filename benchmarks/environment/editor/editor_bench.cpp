// Loads and saves a generated 100 MB C file of 2 million lines, colours every line through the
// cookie cache, types 100,000 characters and undoes them, and prints the times, the peak memory
// and the load time against cat reading the same file. Then colours a DSP assembler file and a
// makefile of a million lines each, pastes 1 million lines into an empty buffer, at line 1 and
// in the middle of a 2 million-line buffer, and loads files of very long lines, each in a
// process of its own so that its peak memory is its own.
// Usage: editor_bench [folder for the temporary files]
#include "asmparser.h"
#include "bigcsource.h"
#include "colorindex.h"
#include "cppparser.h"
#include "linecookiecache.h"
#include "makparser.h"
#include "textblocksink.h"
#include "textbuffer.h"
#include "textbufferlistener.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr long long kLines = benchsupport::kBigCLines;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long PeakBytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

double MiB(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

double TimeCat(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string file = path;
    char cat[] = "cat";
    char* argv[] = {cat, file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return Seconds(start);
}

class BufferView : public CTextBufferListener
{
  public:
    explicit BufferView(CTextBuffer* buffer) : m_buffer(buffer) {}
    void OnBufferUpdate(CTextBufferListener*, const EditContext*, unsigned hint, int line) override
    {
        cookies.OnBufferUpdate(hint, line, m_buffer->GetLineCount());
    }
    CTextBuffer* FindBuffer() override { return m_buffer; }
    CLineCookieCache cookies;

  private:
    CTextBuffer* m_buffer;
};

// Writes lines made from the templates (each printed with the line number) until the count.
void GenerateFrom(const std::string& path, const char* const* templates, int templateCount,
                  long long lines)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    char line[256];
    for (long long i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, templates[i % templateCount], i % 997);
        line[n] = '\n';
        std::fwrite(line, 1, static_cast<size_t>(n) + 1, file);
    }
    std::fclose(file);
}

// DSP56300 source as the kit's programs hold it: labels, moves with memory spaces and
// registers, directives, numbers of every radix, comments.
const char* const kAsmTemplates[] = {
    "; block %lld of the filter",
    "        org     p:$%lld",
    "loop_%lld  move    x:(r0)+,x0      y:(r4)+,y0   ; next pair",
    "        mac     x0,y0,a     x:(r0)+,x0  y:(r4)+,y0",
    "        macr    x0,y0,a     #>$%lld,b",
    "        jcc     done_%lld",
    "        include 'defines_%lld.asm'",
    "        dc      $FF,%%1010,`12,%lld.5E+2",
    "        movep   x:<<$FFFFEF,a1  ; host port",
    "        do      #%lld,end_loop",
    "        asl     a           b,y:(r1)+n1",
    "coef_%lld  equ     $7FFFFF",
    "        jsr     >process_sample",
    "",
};

// Makefile lines: variables, rules, functions after "$(", conditionals, comments.
const char* const kMakTemplates[] = {
    "# part %lld of the build",
    "SRC_%lld := $(wildcard src/*.c) main.c",
    "OBJ = $(patsubst %%.c,%%.o,$(SRC)) # objects",
    "ifeq ($(MAKECMDGOALS),debug_%lld)",
    "CFLAGS += -g -O0 -DLEVEL=%lld",
    "endif",
    ".PHONY: all clean rebuild",
    "all: $(TARGET).elf dsp_code.h",
    "\t$(CC) $(CFLAGS) -c $< -o $@ -I$(CURDIR)/include",
    "include /Ostrakine.sdk/make/rules_%lld.mak",
    "%%.o: %%.c $(HEADERS)",
    "\t@echo \"Compiling $<\" && $(MAKE) -C dsp",
    "",
};

double ThreadCpuSeconds()
{
    struct timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Colours every line once with a parser, each line from the cookie of the line before; the
// million lines a second, and in cpuRate the million lines a second of processor time (the
// figure that other programs on a busy machine disturb least).
double ColourAll(CTextBuffer& buffer, CSyntaxParser& parser, BufferView& view, double* blocksALine,
                 double* cpuRate)
{
    parser.SetView(&view);
    std::vector<TextBlock> blocks(1024);
    long long blockCount = 0;
    const int lines = buffer.GetLineCount();
    uint32_t cookie = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    for (int line = 0; line < lines; ++line) {
        const size_t needed = static_cast<size_t>(buffer.GetLineLength(line)) * 3 + 1;
        if (blocks.size() < needed)
            blocks.resize(needed);
        blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
        int count = 1;
        TextBlockSink sink(blocks.data(), count, static_cast<int>(blocks.size()));
        cookie = parser.ParseLine(cookie, line, &sink);
        blockCount += count;
    }
    const double seconds = Seconds(start);
    const double cpu = ThreadCpuSeconds() - cpuStart;
    if (blocksALine)
        *blocksALine = static_cast<double>(blockCount) / lines;
    if (cpuRate)
        *cpuRate = std::max(*cpuRate, lines / cpu / 1e6);
    return lines / seconds / 1e6;
}

// The best of a few rounds: the figure that the machine's other load disturbed least.
template <typename Run> double BestOf(int rounds, Run run)
{
    double best = 0;
    for (int i = 0; i < rounds; ++i)
        best = std::max(best, run());
    return best;
}

// Pastes 1 million lines of text as the clipboard brings them into a buffer of the given line
// count at the given line; the seconds the paste took.
double TimePaste(int bufferLines, int atLine, const std::string& text)
{
    CTextBuffer buffer;
    buffer.CreateEmpty();
    if (bufferLines > 1) {
        std::string fill;
        fill.reserve(static_cast<size_t>(bufferLines) * 12);
        for (int i = 1; i < bufferLines; ++i)
            fill += "int x;    \r\n";
        int endLine = 0;
        int endColumn = 0;
        buffer.RawInsert(nullptr, 0, 0, fill, endLine, endColumn);
    }
    int endLine = 0;
    int endColumn = 0;
    const auto start = std::chrono::steady_clock::now();
    buffer.InsertString(nullptr, atLine, 0, text, endLine, endColumn, CTextBuffer::Paste);
    return Seconds(start);
}

// One load of a file of long lines, in a process of its own: prints the figures and returns 0
// when the load worked.
int LongLineChild(const std::string& path, long long lineCount)
{
    const long long size = static_cast<long long>(std::filesystem::file_size(path));
    CTextBuffer buffer;
    const auto start = std::chrono::steady_clock::now();
    if (!buffer.Load(path))
        return 1;
    const double seconds = Seconds(start);
    // The high-water mark of this program's own memory: the resource usage would still count
    // the parent's, whose memory the start borrowed until the program was replaced.
    long long peak = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char row[256];
        while (std::fgets(row, sizeof row, status))
            if (std::strncmp(row, "VmHWM:", 6) == 0)
                peak = std::atoll(row + 6) * 1024;
        std::fclose(status);
    }
    const long long budget = size + 48LL * lineCount + 16LL * 1024 * 1024;
    std::printf("        %.1f MB in %d lines: load %.3f s, peak %.1f MiB; budget file + "
                "48 B/line + 16 MiB = %.1f MiB (%s)\n",
                size / 1e6, buffer.GetLineCount(), seconds, MiB(peak), MiB(budget),
                peak <= budget ? "within" : "OVER");
    return 0;
}

// Writes a file of the given line lengths (bytes before each line feed; the last line has none).
void WriteLongLines(const std::string& path, const std::vector<long long>& lengths)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>('a' + i % 26);
    for (size_t line = 0; line < lengths.size(); ++line) {
        for (long long left = lengths[line]; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<long long>(left, chunk.size()));
            std::fwrite(chunk.data(), 1, n, file);
            left -= static_cast<long long>(n);
        }
        if (line + 1 < lengths.size())
            std::fputc('\n', file);
    }
    std::fclose(file);
}

int RunChild(const char* self, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    copies.insert(copies.begin(), self);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--long-line-load") == 0)
        return LongLineChild(argv[2], std::atoll(argv[3]));
    std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/editor-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    const std::string source = dir + "/big.c";
    const std::string saved = dir + "/saved.c";

    auto start = std::chrono::steady_clock::now();
    benchsupport::WriteBigCSource(source);
    const long long size = static_cast<long long>(std::filesystem::file_size(source));
    std::printf("generated %s: %.1f MB, %lld lines, in %.2f s\n", "big.c", size / 1e6, kLines,
                Seconds(start));

    TimeCat(source); // the first reading brings the file into the page cache for both
    const double catSeconds = TimeCat(source);

    CTextBuffer buffer;
    start = std::chrono::steady_clock::now();
    const double cpuBefore = CpuSeconds();
    if (!buffer.Load(source)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    const double loadSeconds = Seconds(start);
    const double loadCpu = CpuSeconds() - cpuBefore;
    const long long peakAfterLoad = PeakBytes();
    std::printf("load:   %.3f s (%.3f s of processor time; %d lines; target 1 s); cat: %.3f s; "
                "load/cat = %.1f\n",
                loadSeconds, loadCpu, buffer.GetLineCount(), catSeconds,
                catSeconds > 0 ? loadSeconds / catSeconds : 0.0);

    start = std::chrono::steady_clock::now();
    if (!buffer.Save(saved)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    std::printf("save:   %.3f s (written, flushed to disk and renamed over the target)\n",
                Seconds(start));
    std::filesystem::remove(saved);

    BufferView view(&buffer);
    buffer.AttachView(&view);
    CCppParser parser;
    parser.SetView(&view);
    const auto parse = [&parser](uint32_t cookie, int line) {
        return parser.ParseLine(cookie, line, nullptr);
    };
    std::vector<TextBlock> blocks(1024);
    long long blockCount = 0;
    start = std::chrono::steady_clock::now();
    const int lines = buffer.GetLineCount();
    for (int line = 0; line < lines; ++line) {
        const size_t needed = static_cast<size_t>(buffer.GetLineLength(line)) * 3 + 1;
        if (blocks.size() < needed)
            blocks.resize(needed);
        blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
        int count = 1;
        TextBlockSink sink(blocks.data(), count, static_cast<int>(blocks.size()));
        const uint32_t before = view.cookies.LineCookie(line - 1, lines, parse);
        view.cookies.Store(line, parser.ParseLine(before, line, &sink));
        blockCount += count;
    }
    const double colourSeconds = Seconds(start);
    std::printf("colour: %.3f s, %.2f million lines/s (target 2), %.1f blocks a line\n",
                colourSeconds, lines / colourSeconds / 1e6,
                static_cast<double>(blockCount) / lines);

    // Typing in the middle of the file as the edit view does: a word merges into one undo step,
    // a blank starts the next, Enter is a step of its own.
    const std::string words = "count += value * 2; ";
    TextPos caret{0, lines / 2};
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i) {
        const bool enter = i % 80 == 79;
        const char c = words[static_cast<size_t>(i) % words.size()];
        buffer.OpenUndoGroup(!enter && c != ' ');
        int endLine = 0;
        int endColumn = 0;
        buffer.InsertString(&view, caret.y, caret.x,
                            enter ? std::string("\r\n") : std::string(1, c), endLine, endColumn,
                            CTextBuffer::Typing);
        caret = {endColumn, endLine};
        buffer.CloseUndoGroup(&view);
    }
    const double typeSeconds = Seconds(start);
    const int records = buffer.GetUndoRecordCount();
    start = std::chrono::steady_clock::now();
    int steps = 0;
    TextPos cursor;
    while (buffer.CanUndo() && buffer.Undo(cursor))
        ++steps;
    const double undoSeconds = Seconds(start);
    std::printf("type:   100000 characters in %.3f s; undo: %d steps over the %d records the "
                "history keeps, %.3f s\n",
                typeSeconds, steps, records, undoSeconds);
    buffer.DetachView(&view);

    const long long peak = PeakBytes();
    const long long budget = size + 48LL * lines + 16LL * 1024 * 1024;
    std::printf("memory: peak %.1f MiB after load, %.1f MiB overall; budget file + 48 B/line + "
                "16 MiB = %.1f MiB (%s)\n",
                MiB(peakAfterLoad), MiB(peak), MiB(budget), peak <= budget ? "within" : "OVER");

    // The other parsers on a million lines each (the best of three rounds).
    const std::string assembler = dir + "/filter.asm";
    const std::string makefile = dir + "/makefile";
    GenerateFrom(assembler, kAsmTemplates, static_cast<int>(std::size(kAsmTemplates)), 1000000);
    GenerateFrom(makefile, kMakTemplates, static_cast<int>(std::size(kMakTemplates)), 1000000);
    struct Other {
        const char* name;
        std::string path;
        CSyntaxParser* parser;
        const char* target;
    };
    CAsmParser asmParser;
    CMakParser makParser;
    CCppParser cppAgain;
    const Other others[] = {{"C", source, &cppAgain, "target 2"},
                            {"assembler", assembler, &asmParser, "target 2"},
                            {"makefile", makefile, &makParser, "no target of its own"}};
    for (const Other& other : others) {
        CTextBuffer text;
        if (!text.Load(other.path)) {
            std::fprintf(stderr, "load of %s failed\n", other.path.c_str());
            return 1;
        }
        BufferView otherView(&text);
        double blocksALine = 0;
        double cpuRate = 0;
        const double rate = BestOf(
            3, [&] { return ColourAll(text, *other.parser, otherView, &blocksALine, &cpuRate); });
        std::printf("colour %-9s (best of 3, sequential lines): %.2f million lines/s, %.2f per "
                    "second of processor time (%s), %.1f blocks a line\n",
                    other.name, rate, cpuRate, other.target, blocksALine);
    }

    // Pasting a million lines: into an empty buffer, at line 1 and in the middle of a buffer of
    // two million lines.
    std::string paste;
    paste.reserve(1000000 * 22);
    for (int i = 0; i < 1000000; ++i)
        paste += "    value = value * 3;\r\n";
    const double empty = TimePaste(1, 0, paste);
    const double atStart = TimePaste(2000000, 1, paste);
    const double middle = TimePaste(2000000, 1000000, paste);
    const double worst = std::max(atStart, middle);
    std::printf("paste:  1 M lines into an empty buffer %.3f s; into 2 M lines at line 1 %.3f s, "
                "in the middle %.3f s; worst/empty = %.1f (target 3)\n",
                empty, atStart, middle, empty > 0 ? worst / empty : 0.0);

    // Long lines, each load in a process of its own.
    std::printf("long lines:\n");
    const std::string longFile = dir + "/long.txt";
    const struct {
        std::vector<long long> lengths;
    } shapes[] = {{{100LL * 1000 * 1000}}, {{40LL * 1000 * 1000, 40LL * 1000 * 1000}}};
    for (const auto& shape : shapes) {
        WriteLongLines(longFile, shape.lengths);
        std::fflush(stdout);
        if (RunChild(argv[0],
                     {"--long-line-load", longFile, std::to_string(shape.lengths.size())}) != 0)
            std::printf("        the load of %zu long lines failed\n", shape.lengths.size());
        std::filesystem::remove(longFile);
    }

    std::filesystem::remove_all(dir);
    return 0;
}
