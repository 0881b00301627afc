// Fuzz entry point of the editor core: any bytes load as lines, colour with every parser without
// leaving the line or the block array, read back through the line reader, and survive a series of
// edits undone again.
#include "asmparser.h"
#include "colorindex.h"
#include "cppparser.h"
#include "makparser.h"
#include "testsupport.h"
#include "textblocksink.h"
#include "textbuffer.h"
#include "textbufferlistener.h"
#include "textsourcefile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The least a parser needs as its view: it reaches the text through FindBuffer(), and update
// notices are ignored. The buffer is borrowed, so it has to outlive the parsing.
class View : public CTextBufferListener
{
  public:
    void OnBufferUpdate(CTextBufferListener*, const EditContext*, unsigned, int) override {}
    CTextBuffer* FindBuffer() override { return buffer; }
    CTextBuffer* buffer = nullptr;
};

// Aborts instead of returning an error, since a crash is what makes the fuzzer keep the input.
// Unlike assert(), it also works in builds with NDEBUG.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

const std::string& TempFile()
{
    // The folder lives as long as the fuzzer and is removed at its end.
    static const testsupport::TempFolder folder("editor-fuzz");
    // Set once, at the first call, so every input reuses the same file name. The folder is
    // declared first because the path is built from it.
    static const std::string path = [] {
        Check(!folder.Path().empty(), "mkdtemp");
        return folder.File("input");
    }();
    return path;
}

// Copies the text, so the result can be compared with the buffer after later edits have changed
// it.
std::vector<std::string> Lines(const CTextBuffer& buffer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < buffer.GetLineCount(); ++i)
        lines.emplace_back(buffer.GetLine(i));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* file = std::fopen(TempFile().c_str(), "wb");
    Check(file != nullptr, "create input");
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "write input");
    // Closing writes out what is still buffered; the load below opens the file by name and would
    // otherwise miss it.
    std::fclose(file);

    CTextBuffer buffer;
    Check(buffer.Load(TempFile()), "load");

    // The lines are the bytes split at LF, with every CR dropped.
    std::string joined;
    for (int i = 0; i < buffer.GetLineCount(); ++i) {
        // The LF goes between lines and not after the last, so "a", CR, LF, "b" joins to "a", LF,
        // "b". For "a" and LF the buffer must hold a second, empty line, or the LF would be
        // missing.
        if (i > 0)
            joined += '\n';
        joined.append(buffer.GetLine(i));
    }
    std::string expected;
    for (char c : bytes)
        if (c != '\r')
            expected += c;
    Check(joined == expected, "lines match the bytes");

    // Every parser stays inside the line and the block array.
    View view;
    view.buffer = &buffer;
    CCppParser cpp;
    CAsmParser assembler;
    CMakParser mak;
    CSyntaxParser* parsers[] = {&cpp, &assembler, &mak};
    for (CSyntaxParser* parser : parsers) {
        parser->SetView(&view);
        // The state starts at 0 for each parser and goes from line to line, so the lines have to
        // be parsed in order.
        uint32_t cookie = 0;
        for (int line = 0; line < buffer.GetLineCount(); ++line) {
            const int length = buffer.GetLineLength(line);
            // The array grows with the line and has at least one element, which the starting block
            // needs even on an empty line.
            std::vector<TextBlock> blocks(static_cast<size_t>(length) * 3 + 1);
            blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
            // The block at position 0 is already in the array, so counting starts at 1; the sink
            // raises this same variable as it adds blocks.
            int count = 1;
            TextBlockSink sink(blocks.data(), count, static_cast<int>(blocks.size()));
            const uint32_t next = parser->ParseLine(cookie, line, &sink);
            // A second pass without a sink must end in the same state, so that lines can be parsed
            // for their cookie alone.
            Check(next == parser->ParseLine(cookie, line, nullptr), "cookie without colours");
            for (int b = 0; b < count; ++b) {
                Check(blocks[b].pos >= 0 && blocks[b].pos <= length, "block inside the line");
                // Positions must rise strictly: two blocks at the same place would leave one of
                // them without a character.
                Check(b == 0 || blocks[b].pos > blocks[b - 1].pos, "blocks sorted");
                Check(blocks[b].colorIndex >= 0 && blocks[b].colorIndex < kColorIndexCount,
                      "colour index");
            }
            cookie = next;
        }
        parser->SetView(nullptr);
    }

    // The line reader hands out the same lines, a CR before LF dropped.
    CTextSourceFile reader;
    Check(reader.Open(TempFile()), "reader open");
    const char* text = nullptr;
    int length = 0;
    int count = 0;
    while (reader.GetNextLine(text, length))
        ++count;
    Check(!reader.ReadFailed(), "reader error");
    // Only an upper bound, and only the number is compared: after a final LF the buffer holds one
    // more, empty line.
    Check(count <= buffer.GetLineCount(), "reader line count");

    // Edits driven by the bytes, then undone.
    const std::vector<std::string> original = Lines(buffer);
    size_t at = 0;
    // Gives 0 once the bytes are used up, so an edit begun near the end is completed without
    // reading past the input.
    const auto take = [&]() -> unsigned { return at < size ? data[at++] : 0; };
    for (int step = 0; step < 8 && at < size; ++step) {
        const int line = static_cast<int>(take() % static_cast<unsigned>(buffer.GetLineCount()));
        // The added 1 allows the place after the last character and keeps the divisor above zero
        // on an empty line.
        const int column =
            static_cast<int>(take() % static_cast<unsigned>(buffer.GetLineLength(line) + 1));
        if (take() % 2 == 0) {
            // Limited to the bytes that are left, which may be none; inserting an empty string has
            // to succeed as well.
            const size_t n = std::min<size_t>(take() % 8, size - at);
            const std::string insert(reinterpret_cast<const char*>(data + at), n);
            at += n;
            int endLine = 0;
            int endColumn = 0;
            Check(buffer.InsertString(nullptr, line, column, insert, endLine, endColumn,
                                      CTextBuffer::Paste),
                  "insert");
        } else {
            const int endLine =
                std::min(line + static_cast<int>(take() % 3), buffer.GetLineCount() - 1);
            int endColumn =
                static_cast<int>(take() % static_cast<unsigned>(buffer.GetLineLength(endLine) + 1));
            // On a single line the end must not come before the start: with column 5 and a drawn
            // end of 2, the end becomes 5 and the deletion is empty.
            if (endLine == line && endColumn < column)
                endColumn = column;
            Check(
                buffer.DeleteRange(nullptr, line, column, endLine, endColumn, CTextBuffer::Delete),
                "delete");
        }
    }
    TextPos cursor;
    // Runs until nothing is left to undo instead of counting the edits, so it does not matter how
    // many undo steps an edit makes.
    while (buffer.CanUndo())
        Check(buffer.Undo(cursor), "undo");
    Check(Lines(buffer) == original, "undo restores the text");
    return 0;
}
