// Loads and saves a generated 100 MB C file of 2 million lines, colours every line through the
// cookie cache, types 100,000 characters and undoes them, and prints the times, the peak memory
// and the load time against cat reading the same file.
// Usage: editor_bench [folder for the temporary files]
#include "colorindex.h"
#include "cppparser.h"
#include "linecookiecache.h"
#include "textblocksink.h"
#include "textbuffer.h"
#include "textbufferlistener.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long long kLines = 2000000;
constexpr long long kFileSize = 100LL * 1000 * 1000;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long PeakBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

double MiB(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// C source of every kind the parser knows, in lines of 30 to 75 bytes: the file averages 50 bytes
// a line with its line feed.
const char* const kTemplates[] = {
    "#include \"module_%07lld.h\"",
    "/* Block comment number %lld opens here and",
    "   continues on this line and ends here */",
    "static int counter_%lld = 0x%llX; // a line comment",
    "int function_%lld(int a, char* b)",
    "{",
    "    if (a > %lld && b[0] == 'x') return sizeof(long);",
    "    printf(\"value %%d of %lld\\n\", a * 1.5f);",
    "    for (unsigned i = 0; i < %lldUL; ++i) a += i;",
    "}",
    "#define MACRO_%lld(x) ((x) * 2 + \\",
    "    1)",
    "typedef struct { BOOL flag; DWORD size_%lld; } rec_t;",
    "",
};

void Generate(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<char> out;
    out.reserve(1 << 20);
    long long written = 0;
    char line[256];
    const int templates = static_cast<int>(std::size(kTemplates));
    for (long long i = 0; i < kLines; ++i) {
        int n = std::snprintf(line, sizeof line, kTemplates[i % templates], i, i);
        // Pad the line so that the file comes out at its planned size.
        const long long remaining = kFileSize - written;
        const long long target = remaining / (kLines - i) - 1;
        while (n < target && n < 200 && n > 1)
            line[n++] = ' ';
        line[n++] = '\n';
        out.insert(out.end(), line, line + n);
        written += n;
        if (out.size() > (1 << 20) - 256) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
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

class BufferView : public CTextBufferListener {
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

} // namespace

int main(int argc, char** argv)
{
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
    Generate(source);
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

    std::filesystem::remove_all(dir);
    return 0;
}
