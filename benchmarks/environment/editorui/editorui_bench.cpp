// Opens a generated 100 MB C file of 2 million lines in edit views (offscreen) and times what a
// user waits for: the first painted screen, a keystroke anywhere, Enter near the top, typing at
// the top while a second pane shows the end, the first Ctrl+End, a Find Next that finds nothing
// and a Replace All of about 140,000 hits. Each figure is printed with its ratio to the bare core
// operation underneath it.
// Usage: editorui_bench [folder for the temporary file]
#include "cppparser.h"
#include "editview.h"
#include "replacedialog.h"
#include "scriptedpromptservice.h"
#include "textbuffer.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr long long kLines = 2000000;
constexpr long long kFileSize = 100LL * 1000 * 1000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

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
    long long written = 0;
    char line[256];
    const int templates = static_cast<int>(std::size(kTemplates));
    for (long long i = 0; i < kLines; ++i) {
        int n = std::snprintf(line, sizeof line, kTemplates[i % templates], i, i);
        const long long target = (kFileSize - written) / (kLines - i) - 1;
        while (n < target && n < 200 && n > 1)
            line[n++] = ' ';
        line[n++] = '\n';
        out.insert(out.end(), line, line + n);
        written += n;
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

void Row(const char* action, double ms, double coreMs, const char* core, const char* target)
{
    std::printf("%-58s %9.3f ms   core %9.3f ms (%s)   ratio %7.1f   target %s\n", action, ms,
                coreMs, core, coreMs > 0 ? ms / coreMs : 0.0, target);
}

void TypeKey(QWidget* view, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
}

// Paints what the last action marked for painting, as the event loop would next.
void Flush()
{
    QApplication::processEvents();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    CScriptedPromptService prompts; // answers the count message of Replace All

    std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/editorui-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = pattern + "/big.c";
    Generate(source);
    std::printf("file: %.1f MB, %lld lines\n\n", std::filesystem::file_size(source) / 1e6, kLines);

    // Open to the first painted screen; the core operation is the load alone.
    CTextBuffer buffer;
    CCppParser parser1;
    CCppParser parser2;
    CEditView view;
    view.resize(1000, 700);
    view.SetParser(&parser1);
    view.show();
    QApplication::processEvents();
    auto start = Clock::now();
    if (!buffer.Load(source)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    const double loadMs = Ms(start);
    view.BindBuffer(&buffer);
    view.viewport()->repaint();
    const double openMs = Ms(start);
    Row("open to first painted screen", openMs, loadMs, "Load", "1000 ms");

    // A full-screen paint, for scale.
    Flush();
    start = Clock::now();
    view.viewport()->repaint();
    const double paintMs = Ms(start);
    std::printf("%-58s %9.3f ms\n", "full-screen paint", paintMs);

    // First Ctrl+End: the parse states of every line are computed once.
    start = Clock::now();
    view.CaretTextEnd(false);
    Flush();
    const double ctrlEndMs = Ms(start);
    // The core: the parser's states of all lines, cookie only.
    start = Clock::now();
    uint32_t cookie = 0;
    for (int line = 0; line < buffer.GetLineCount(); ++line)
        cookie = parser1.ParseLine(cookie, line, nullptr);
    std::printf("(last state %u)\n", cookie);
    const double parseAllMs = Ms(start);
    Row("first Ctrl+End", ctrlEndMs, parseAllMs, "parse states of all lines", "300 ms");

    // A keystroke to the painted screen, anywhere in the file.
    const auto keystroke = [&](int line, int key, const QString& text, double& coreMs) {
        std::vector<double> times;
        std::vector<double> cores;
        for (int i = 0; i < 30; ++i) {
            const TextPos at{std::min(4, buffer.GetLineLength(line + i)), line + i};
            view.SetCursorPos(at);
            view.SetSelection(at, at);
            view.EnsureVisible(at);
            view.viewport()->repaint();
            start = Clock::now();
            TypeKey(&view, key, text);
            Flush();
            times.push_back(Ms(start));
            // The same change by the core alone, with no view attached, then taken back.
            buffer.DetachView(&view);
            int endLine = 0;
            int endColumn = 0;
            const std::string bytes = key == Qt::Key_Return ? "\r\n" : "x";
            const TextPos here{std::min(4, buffer.GetLineLength(line + i + 50)), line + i + 50};
            start = Clock::now();
            buffer.InsertString(nullptr, here.y, here.x, bytes, endLine, endColumn);
            cores.push_back(Ms(start));
            buffer.DeleteRange(nullptr, here.y, here.x, endLine, endColumn);
            buffer.AttachView(&view);
        }
        coreMs = Median(cores);
        return Median(times);
    };
    double coreMs = 0;
    double ms = keystroke(1000000, 0, "x", coreMs);
    view.EnsureVisible(view.GetCursorPos());
    Row("keystroke to painted screen, line 1,000,000 (median)", ms, coreMs, "InsertString", "5 ms");
    ms = keystroke(1999000, 0, "y", coreMs);
    Row("keystroke to painted screen, near the end (median)", ms, coreMs, "InsertString", "5 ms");
    view.CaretTextStart(false);
    ms = keystroke(10, Qt::Key_Return, "\r", coreMs);
    Row("Enter near the top of the file (median)", ms, coreMs, "InsertString", "5 ms");

    // Typing at the top while the other pane shows the end.
    CEditView other;
    other.resize(1000, 350);
    other.SetParser(&parser2);
    other.show();
    other.BindBuffer(&buffer);
    other.CaretTextEnd(false);
    other.viewport()->repaint();
    view.resize(1000, 350);
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        const TextPos at{std::min(2, buffer.GetLineLength(20 + i)), 20 + i};
        view.SetCursorPos(at);
        view.SetSelection(at, at);
        view.EnsureVisible(at);
        view.viewport()->repaint();
        start = Clock::now();
        TypeKey(&view, 0, "/"); // opens a comment on some lines: the states below may change
        Flush();
        times.push_back(Ms(start));
    }
    Row("typing at the top, other pane at the end (median)", Median(times), coreMs, "InsertString",
        "5 ms");
    other.UnbindBuffer();

    // Find Next that finds nothing, ignoring case.
    view.SetCursorPos({0, 0});
    start = Clock::now();
    TextPos found;
    const bool hit = view.LocateText("no such text here", {0, 0}, 0, true, found);
    const double findMs = Ms(start);
    start = Clock::now();
    long long hits = 0;
    for (int line = 0; line < buffer.GetLineCount(); ++line)
        hits += buffer.GetLine(line).find("no such text here") != std::string_view::npos;
    const double scanMs = Ms(start);
    Row(hit ? "Find Next that finds nothing (FOUND ONE?)"
            : "Find Next that finds nothing, any case",
        findMs, scanMs, "case-sensitive scan of all lines", "300 ms");
    std::printf("  (%lld lines hold the text)\n", hits);

    // Replace All through the Replace dialog.
    CReplaceDialog dialog(&view);
    dialog.m_sText = "sizeof";
    dialog.m_sNewText = "SIZEOF";
    dialog.m_nScope = 1;
    dialog.m_bEnableScopeSelection = false;
    dialog.m_bMatchCase = true;
    dialog.m_ptCurrentPos = TextPos{0, 0};
    dialog.show();
    QApplication::processEvents();
    dialog.m_sText = "sizeof";
    start = Clock::now();
    dialog.OnReplaceAll();
    Flush();
    const double replaceMs = Ms(start);
    const auto boxes = prompts.MessageBoxes();
    std::string report = boxes.empty() ? "" : boxes.back().text;
    for (char& c : report)
        if (c == '\n')
            c = ' ';
    dialog.hide();
    // The core: the same replacements back, by the buffer alone.
    view.UnbindBuffer();
    std::vector<TextPos> positions;
    for (int line = 0; line < buffer.GetLineCount(); ++line) {
        const size_t at = buffer.GetLine(line).find("SIZEOF");
        if (at != std::string_view::npos)
            positions.push_back({static_cast<int>(at), line});
    }
    start = Clock::now();
    for (const TextPos& p : positions) {
        int endLine = 0;
        int endColumn = 0;
        buffer.DeleteRange(nullptr, p.y, p.x, p.y, p.x + 6, CTextBuffer::Replace);
        buffer.InsertString(nullptr, p.y, p.x, "sizeof", endLine, endColumn, CTextBuffer::Replace);
    }
    const double coreReplaceMs = Ms(start);
    char label[128];
    std::snprintf(label, sizeof label, "Replace All of %zu hits", positions.size());
    Row(label, replaceMs, coreReplaceMs, "DeleteRange + InsertString", "3000 ms");
    std::printf("  (the dialog reported: %s)\n", report.c_str());

    std::filesystem::remove_all(pattern);
    return 0;
}
