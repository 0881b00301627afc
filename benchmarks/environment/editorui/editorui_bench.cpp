// Opens a generated 100 MB C file of 2 million lines in edit views (offscreen) and times what a
// user waits for: the first painted screen, a keystroke anywhere, Enter near the top, typing at
// the top while a second pane shows the end, the first Ctrl+End, a Find Next that finds nothing
// and a Replace All of about 140,000 hits. Each figure is printed with its ratio to the bare core
// operation underneath it.
// Usage: editorui_bench [folder for the temporary file]
#include "bigcsource.h"
#include "cppparser.h"
#include "editview.h"
#include "replacedialog.h"
#include "scriptedpromptservice.h"
#include "textbuffer.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr long long kLines = benchsupport::kBigCLines;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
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

// Runs the event loop until the view's idle parse has confirmed every row it drew from a guess;
// returns the longest pass of the loop, the longest the user waits for a key meanwhile.
double Settle(CTextView& view)
{
    double longest = 0;
    while (view.HasPendingParse()) {
        const auto start = Clock::now();
        QApplication::processEvents();
        longest = std::max(longest, Ms(start));
    }
    return longest;
}

// Whether the view shows what a view of the same size and place shows after parsing every line
// above its rows before drawing them.
bool SameAsFullParse(CEditView& view, CTextBuffer& buffer)
{
    CCppParser parser;
    CEditView full;
    full.resize(view.size());
    full.SetParser(&parser);
    full.SetSyncParseLimit(INT_MAX);
    full.show();
    full.BindBuffer(&buffer);
    full.SetCursorPos(view.GetCursorPos());
    full.EnsureVisible(view.GetCursorPos());
    full.ScrollToLine(view.GetTopLine());
    full.ScrollToColumn(view.GetFirstVisibleColumn());
    // The carets out of the pictures (the focus may be in either window).
    full.HideCursor();
    view.HideCursor();
    const bool same = full.GetTopLine() == view.GetTopLine() &&
                      full.viewport()->grab().toImage() == view.viewport()->grab().toImage();
    view.ShowCursor();
    full.UnbindBuffer();
    return same;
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
    benchsupport::WriteBigCSource(source);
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

    // First Ctrl+End: the last screen is drawn at once from a guessed parse state; the states of
    // every line are then parsed in slices while the program is idle, and the screen is drawn
    // again with its true colours.
    start = Clock::now();
    view.CaretTextEnd(false);
    Flush();
    const double ctrlEndMs = Ms(start);
    const double longestSliceMs = Settle(view);
    const double settledMs = Ms(start);
    // The core: the parser's states of all lines, cookie only.
    start = Clock::now();
    uint32_t cookie = 0;
    for (int line = 0; line < buffer.GetLineCount(); ++line)
        cookie = parser1.ParseLine(cookie, line, nullptr);
    std::printf("(last state %u)\n", cookie);
    const double parseAllMs = Ms(start);
    Row("first Ctrl+End", ctrlEndMs, parseAllMs, "parse states of all lines", "300 ms");
    Row("  ... until its colours are settled by the idle parse", settledMs, parseAllMs,
        "parse states of all lines", "-");
    std::printf("  (longest event-loop pass while settling %.3f ms; colours equal a full "
                "parse's: %s)\n",
                longestSliceMs, SameAsFullParse(view, buffer) ? "yes" : "NO");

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
    Settle(other); // the user types once the other pane shows its colours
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

    // The same, where each key changes the state of every line below: "/*" typed at the start of
    // a line opens a comment to the end of the file, Backspace closes it again. The other pane
    // parses a bounded number of lines per paint and shows guessed states until the idle parse
    // confirms them.
    times.clear();
    for (int i = 0; i < 10; ++i) {
        const TextPos at{0, 30 + i};
        view.SetCursorPos(at);
        view.SetSelection(at, at);
        view.EnsureVisible(at);
        view.viewport()->repaint();
        for (const auto& [key, text] : std::vector<std::pair<int, QString>>{
                 {0, "/"}, {0, "*"}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}}) {
            start = Clock::now();
            TypeKey(&view, key, text);
            Flush();
            times.push_back(Ms(start));
        }
    }
    Row("typing /* and deleting it at the top, other pane at the end (median)", Median(times),
        coreMs, "InsertString", "5 ms");
    std::printf("  (slowest of those keys %.3f ms)\n",
                *std::max_element(times.begin(), times.end()));
    start = Clock::now();
    Settle(other);
    std::printf("  (the other pane's colours settled %.3f ms after the last key; equal a full "
                "parse's: %s)\n",
                Ms(start), SameAsFullParse(other, buffer) ? "yes" : "NO");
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
