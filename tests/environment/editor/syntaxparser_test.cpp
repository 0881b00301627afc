// Tests of what the parsers share: the block sink, the word-character rule, parsers without a
// buffer, every parser's output against a recorded file, and the view's cookie cache.
#include "asmparser.h"
#include "cppparser.h"
#include "editortest.h"
#include "linecookiecache.h"
#include "makparser.h"
#include "txtparser.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>

using namespace editortest;

namespace
{

TEST(TextBlockSink, AddBlockKeepsBlocksSortedAndRecolours)
{
    TextBlock blocks[4] = {{0, CI_NORMAL_TEXT}};
    int count = 1;
    TextBlockSink sink(blocks, count, 4);
    sink.AddBlock(5, CI_KEYWORD); // appended
    sink.AddBlock(0, CI_COMMENT); // same position: recoloured, not added
    sink.AddBlock(3, CI_STRING);  // inserted before 5
    ASSERT_EQ(count, 3);
    EXPECT_EQ(blocks[0].colorIndex, CI_COMMENT);
    EXPECT_EQ(blocks[1].pos, 3);
    EXPECT_EQ(blocks[1].colorIndex, CI_STRING);
    EXPECT_EQ(blocks[2].pos, 5);
    sink.AddBlock(9, CI_NUMBER);
    sink.AddBlock(12, CI_NUMBER);  // the array is full: dropped
    sink.AddBlock(9, CI_OPERATOR); // recolouring still works
    ASSERT_EQ(count, 4);
    EXPECT_EQ(blocks[3].pos, 9);
    EXPECT_EQ(blocks[3].colorIndex, CI_OPERATOR);
}

// Exposes the shared scanning rule.
class RuleProbe : public CSyntaxParser
{
  public:
    static std::string WordMask(const std::string& line)
    {
        std::string mask;
        const auto* text = reinterpret_cast<const unsigned char*>(line.data());
        for (int i = 0; i < static_cast<int>(line.size()); ++i)
            mask += IsWordChar(text, static_cast<int>(line.size()), i) ? 'w' : '-';
        return mask;
    }
};

TEST(SyntaxParser, WordCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a_1", "www"}, {"1.5", "www"},    {"x.y", "w-w"},     {".5", "-w"},       {"1.", "ww"},
        {"_.1", "w-w"}, {"\x80.1", "w-w"}, {"a-b c", "w-w-w"}, {"\xFF\xE4", "ww"}, {"(.)", "-w-"},
    };
    for (const auto& [line, mask] : cases)
        EXPECT_EQ(RuleProbe::WordMask(line), mask) << line;
}

TEST(SyntaxParser, WithoutABufferTheCookieComesBack)
{
    CSyntaxParser base;
    CTxtParser txt;
    CCppParser cpp;
    CAsmParser assembler;
    CMakParser mak;
    RecordingView noBuffer; // FindBuffer gives null
    const std::vector<CSyntaxParser*> parsers = {&cpp, &assembler, &mak};
    for (CSyntaxParser* parser : parsers) {
        EXPECT_EQ(parser->ParseLine(0x1234, 0, nullptr), 0x1234u) << "no view";
        parser->SetView(&noBuffer);
        EXPECT_EQ(parser->ParseLine(0x1234, 0, nullptr), 0x1234u) << "no buffer";
    }
    EXPECT_EQ(base.ParseLine(0x1234, 0, nullptr), 0u);
    EXPECT_EQ(txt.ParseLine(0x1234, 0, nullptr), 0u);
}

TEST(SyntaxParser, BaseParserAddsNothing)
{
    CSyntaxParser parser;
    ParserHarness harness(parser);
    EXPECT_EQ(harness.Colour({"int /* x", "y */"}), (std::vector<std::string>{"........", "...."}));
}

// Lines that mix what the parsers look for: literals, comments, continuations, keywords of each
// language, numbers in every notation, high bytes. The generator is std::mt19937, whose output
// the standard fixes, so the lines are the same on every machine.
std::vector<std::string> MixedLines()
{
    std::vector<std::string> lines = {
        "#include <stdio.h> /* a */ // b",
        "  #define MAX(a, b) ((a) > (b) ? (a) : (b)) \\",
        "      /* still the macro */ x",
        "int main(void) { return 0x1F + 10UL + 1.5f; }",
        "char c = '\\'', d = '\\\\'; const char* s = \"a\\\"b\\\\\";",
        "s = \"open \\",
        "still open\" x /* c",
        "*/ BOOL b = TRUE; rtems_main();",
        "/*/ not closed */ y */",
        "x = a.b + .5 + 1. + _.1;",
        "\tmove\tx:(r0)+,a\ta,y:(r4)+\t; comment \"here\"",
        "loop:\tdo\t#$FF,end_loop ; '$",
        "\tORG p:$100 ; origin",
        "\tdc 'ab',\"cd\";x",
        "\tifcc.u\tmove #%1010,b #`99,a",
        "\tbsle label (x) $fg %12 `9a",
        "all: main.o # build it",
        "OBJ = $(patsubst %.c,%.o,$(SRC)) $(shell ls) $(MAKE)",
        "ifeq ($(A),b) # conditional",
        ".PHONY: all clean \\",
        "define x  # directive",
        "don't \xE4int \xFF\x80 a\x7F b\x01",
    };
    const std::vector<std::string> pieces = {
        "/*",   "*/",     "//",   "/",     "*",      "\"",     "'",       "\\",       "\\\\",
        "#",    ";",      ":",    "$(",    ")",      "(",      "$",       "%",        "`",
        ".",    ",",      "+",    "=",     " ",      "  ",     "\t",      "\t\t",     "int",
        "if",   "BOOL",   "0x1F", "0x",    "10UL",   "1.5f",   "1e+5",    "42",       "move",
        "x:",   "p:",     "r0",   "a10",   "jcc",    "ifcc.u", "org",     "dc",       "$FF",
        "%101", "`99",    ".5",   "loop",  "define", "ifeq",   "include", "patsubst", "shell",
        "MAKE", "Define", "foo",  "don't", "a.b",    "\xE4",   "\xFF",    "_x1",      "#define",
    };
    std::mt19937 random(2718);
    for (int line = 0; line < 400; ++line) {
        std::string text;
        const unsigned count = random() % 14;
        for (unsigned i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        lines.push_back(text);
    }
    return lines;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

// One parse of a line into a block array of the given capacity that starts with normal text, as
// the view hands it over: the blocks as position and colour letter, then the state handed on.
std::string ParseToText(CSyntaxParser& parser, uint32_t cookie, int line, int capacity)
{
    std::vector<TextBlock> blocks(static_cast<size_t>(capacity));
    blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
    int count = 1;
    TextBlockSink sink(blocks.data(), count, capacity);
    const uint32_t next = parser.ParseLine(cookie, line, &sink);
    std::ostringstream out;
    for (int b = 0; b < count; ++b)
        out << blocks[static_cast<size_t>(b)].pos
            << ColourLetter(blocks[static_cast<size_t>(b)].colorIndex);
    out << '>' << std::hex << next;
    return out.str();
}

// Every parser over the mixed lines, one line of text per parser and line: the state before, the
// blocks and the state after (in a block array large enough for the line, as lines are drawn),
// then a digest of the parses that the view does less often but that must not change either:
// block arrays too small for the line, no array at all, and every other state to start from.
TEST(SyntaxParser, EveryParserGivesTheRecordedColoursAndStates)
{
    CCppParser cpp;
    CAsmParser assembler;
    CMakParser mak;
    const std::pair<const char*, CSyntaxParser*> parsers[] = {
        {"cpp", &cpp}, {"asm", &assembler}, {"mak", &mak}};
    const uint32_t starts[] = {0, 1, 2, 3, 4, 6, 8, 0xA, 0x10, 0x12, 0x1F, 0xFF, 0xFFFFFFFF};

    CTextBuffer buffer;
    const std::vector<std::string> lines = MixedLines();
    Fill(buffer, lines);
    ASSERT_EQ(buffer.GetLineCount(), static_cast<int>(lines.size()));
    RecordingView view;
    view.buffer = &buffer;
    // rows[line] holds the line and one row per parser.
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        rows.push_back('"' + Escaped(line) + "\"\n");
    for (const auto& [name, parser] : parsers) {
        parser->SetView(&view);
        uint32_t cookie = 0;
        for (int line = 0; line < buffer.GetLineCount(); ++line) {
            const int capacity = buffer.GetLineLength(line) * 3 + 1;
            uint64_t digest = 1469598103934665603ull;
            const auto mix = [&digest](const std::string& text) {
                for (const char c : text + '|')
                    digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            };
            for (const int small : {1, 2, 3, 5})
                mix(ParseToText(*parser, cookie, line, small));
            for (const uint32_t start : starts) {
                mix(ParseToText(*parser, start, line, capacity));
                mix(std::to_string(parser->ParseLine(start, line, nullptr)));
            }
            std::ostringstream row;
            row << name << ' ' << std::hex << cookie << '>'
                << ParseToText(*parser, cookie, line, capacity) << ' ' << (digest & 0xFFFFFFFFu)
                << '\n';
            rows[static_cast<size_t>(line)] += row.str();
            cookie = parser->ParseLine(cookie, line, nullptr);
        }
        parser->SetView(nullptr);
    }
    std::string actual = "# Written by syntaxparser_test: each line, then per parser the state "
                         "before it, its colour\n# blocks (position and colour letter), the state "
                         "after it and a digest of other parses.\n";
    for (const std::string& row : rows)
        actual += row;

    const std::string path = std::string(OSTRAKINE_TEST_DATA) + "/parser_colours.txt";
    const std::string expected = ReadFile(path);
    if (actual == expected)
        return;
    // Name the first lines that differ, and leave the whole output beside the test for a diff.
    const std::string written = "parser_colours.actual.txt";
    testsupport::WriteWholeFile(written, actual);
    const auto split = [](const std::string& text) {
        std::vector<std::string> parts;
        std::istringstream in(text);
        for (std::string part; std::getline(in, part);)
            parts.push_back(part);
        return parts;
    };
    const std::vector<std::string> got = split(actual);
    const std::vector<std::string> want = split(expected);
    int shown = 0;
    for (size_t row = 0; row < std::max(got.size(), want.size()) && shown < 5; ++row) {
        const std::string a = row < got.size() ? got[row] : "(nothing)";
        const std::string b = row < want.size() ? want[row] : "(nothing)";
        if (a != b) {
            ADD_FAILURE() << "row " << row + 1 << "\n  expected: " << b << "\n    actual: " << a;
            ++shown;
        }
    }
    FAIL() << "parser output differs from " << path << "; the whole output is in " << written;
}

TEST(LineCookieCache, ComputesOnceAndForgetsFromTheChangedLine)
{
    CLineCookieCache cache;
    std::vector<int> parsed;
    const auto parse = [&parsed](uint32_t cookie, int line) {
        parsed.push_back(line);
        return cookie + 1;
    };
    EXPECT_EQ(cache.LineCookie(-1, 1000, parse), 0u);
    EXPECT_EQ(cache.LineCookie(500, 1000, parse), 501u);
    EXPECT_EQ(parsed.size(), 501u);
    EXPECT_EQ(parsed.front(), 0);
    EXPECT_EQ(parsed.back(), 500);
    parsed.clear();
    EXPECT_EQ(cache.LineCookie(500, 1000, parse), 501u);
    EXPECT_TRUE(parsed.empty()) << "a second request is answered from the cache";

    // An edit inside line 10.
    cache.OnBufferUpdate(UPD_LINE_TEXT | UPD_ONE_LINE, 10, 1000);
    EXPECT_EQ(cache.Peek(9), 10u);
    EXPECT_EQ(cache.Peek(10), CLineCookieCache::kUnknown);
    EXPECT_EQ(cache.Peek(500), CLineCookieCache::kUnknown);
    EXPECT_EQ(cache.LineCookie(12, 1000, parse), 13u);
    EXPECT_EQ(parsed, (std::vector<int>{10, 11, 12}));

    // Lines removed below line 5: the cache takes the new count and keeps lines 0 to 4.
    cache.OnBufferUpdate(UPD_LINE_TEXT | UPD_LINES, 5, 990);
    EXPECT_EQ(cache.GetSize(), 990);
    EXPECT_EQ(cache.Peek(4), 5u);
    EXPECT_EQ(cache.Peek(5), CLineCookieCache::kUnknown);

    // Line -1 counts as line 0.
    cache.OnBufferUpdate(UPD_LINE_TEXT | UPD_LINES, -1, 991);
    EXPECT_EQ(cache.Peek(0), CLineCookieCache::kUnknown);

    // Drawing a line stores what it parsed, once the lines above it are known.
    cache.Store(3, 77);
    EXPECT_EQ(cache.Peek(3), CLineCookieCache::kUnknown);
    EXPECT_EQ(cache.LineCookie(2, 991, parse), 3u);
    cache.Store(3, 77);
    EXPECT_EQ(cache.Peek(3), 77u);

    cache.OnBufferUpdate(UPD_RESET, -1, 1);
    EXPECT_FALSE(cache.IsCreated());
}

TEST(LineCookieCache, DrivesTheCppParser)
{
    CTextBuffer buffer;
    Fill(buffer, {"int a; /* open", "still", "*/ x", "y"});
    RecordingView view;
    view.buffer = &buffer;
    CCppParser parser;
    parser.SetView(&view);
    CLineCookieCache cache;
    const auto parse = [&parser](uint32_t cookie, int line) {
        return parser.ParseLine(cookie, line, nullptr);
    };
    EXPECT_EQ(cache.LineCookie(1, buffer.GetLineCount(), parse), CCppParser::COOKIE_BLOCK_COMMENT);
    EXPECT_EQ(cache.LineCookie(3, buffer.GetLineCount(), parse), 0u);

    // Closing the comment earlier changes the state of the lines below it.
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.RawInsert(nullptr, 0, 14, " */", endLine, endColumn));
    cache.OnBufferUpdate(UPD_LINE_TEXT | UPD_ONE_LINE, 0, buffer.GetLineCount());
    EXPECT_EQ(cache.LineCookie(1, buffer.GetLineCount(), parse), 0u);
}

// A view that keeps a cookie cache up to date with every change, handing it the change's
// context, and counts the lines its parser reads.
class CachingView : public CTextBufferListener
{
  public:
    explicit CachingView(CTextBuffer& buffer) : m_buffer(buffer)
    {
        m_parser.SetView(this);
        buffer.AttachView(this);
    }
    ~CachingView() override { m_buffer.DetachView(this); }

    void OnBufferUpdate(CTextBufferListener*, const EditContext* context, unsigned hint,
                        int line) override
    {
        cache.OnBufferUpdate(hint, line, m_buffer.GetLineCount(), context);
    }
    CTextBuffer* FindBuffer() override { return &m_buffer; }

    uint32_t Cookie(int line)
    {
        return cache.LineCookie(line, m_buffer.GetLineCount(), [this](uint32_t cookie, int l) {
            ++parsed;
            return m_parser.ParseLine(cookie, l, nullptr);
        });
    }
    // At most maxLines lines parsed; false when the line was not reached.
    bool CookieWithin(int line, int maxLines, uint32_t& cookie)
    {
        int count = 0;
        const bool reached = cache.LineCookieWithin(
            line, m_buffer.GetLineCount(),
            [this](uint32_t before, int l) {
                ++parsed;
                return m_parser.ParseLine(before, l, nullptr);
            },
            maxLines, cookie, count);
        EXPECT_LE(count, maxLines);
        return reached;
    }
    // The cookies as a fresh parse from line 0 gives them.
    std::vector<uint32_t> Fresh()
    {
        std::vector<uint32_t> cookies;
        uint32_t cookie = 0;
        for (int line = 0; line < m_buffer.GetLineCount(); ++line)
            cookies.push_back(cookie = m_parser.ParseLine(cookie, line, nullptr));
        return cookies;
    }

    CLineCookieCache cache;
    long parsed = 0;

  private:
    CTextBuffer& m_buffer;
    CCppParser m_parser;
};

TEST(LineCookieCache, AfterAnEditOnlyTheLinesWhoseStateChangedAreParsedAgain)
{
    CTextBuffer buffer;
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back(i % 7 == 3 ? "char* s = \"text\"; // note" : "int value = f(2);");
    Fill(buffer, lines);
    CachingView view(buffer);
    view.Cookie(4999);
    int endLine = 0;
    int endColumn = 0;

    struct Step {
        const char* name;
        std::function<void()> edit;
        long mostParsed; // lines parsed to answer for the last line again
        uint32_t lastCookie;
    };
    const std::vector<Step> steps = {
        {"typing at the top", [&] { buffer.InsertString(nullptr, 0, 3, "x", endLine, endColumn); },
         2, 0},
        {"Enter at the top",
         [&] { buffer.InsertString(nullptr, 1, 2, "\r\n", endLine, endColumn); }, 3, 0},
        {"joining two lines", [&] { buffer.DeleteRange(nullptr, 1, 2, 2, 0); }, 3, 0},
        {"opening a comment changes every line below",
         [&] { buffer.InsertString(nullptr, 0, 0, "/*", endLine, endColumn); }, 5001,
         CCppParser::COOKIE_BLOCK_COMMENT},
        {"closing it again", [&] { buffer.DeleteRange(nullptr, 0, 0, 0, 2); }, 5001, 0},
        {"pasting lines in the middle",
         [&] { buffer.InsertString(nullptr, 2500, 0, "a\r\nb\r\nc\r\n", endLine, endColumn); }, 6,
         0},
    };
    for (const Step& step : steps) {
        step.edit();
        view.parsed = 0;
        EXPECT_EQ(view.Cookie(buffer.GetLineCount() - 1), step.lastCookie) << step.name;
        EXPECT_LE(view.parsed, step.mostParsed) << step.name;
    }
}

TEST(LineCookieCache, ParsingWithinALimitGoesOnWhereItStopped)
{
    CTextBuffer buffer;
    std::vector<std::string> lines(1000, "int value = f(2);");
    lines[0] = "/* opened";
    lines[998] = "closed */";
    Fill(buffer, lines);
    CachingView view(buffer);
    uint32_t cookie = 7;
    EXPECT_FALSE(view.CookieWithin(999, 400, cookie));
    EXPECT_EQ(view.parsed, 400);
    EXPECT_EQ(view.cache.GetKnownCount(), 400);
    EXPECT_FALSE(view.CookieWithin(999, 400, cookie));
    EXPECT_EQ(view.cache.GetKnownCount(), 800);
    EXPECT_TRUE(view.CookieWithin(997, 400, cookie));
    EXPECT_EQ(cookie, CCppParser::COOKIE_BLOCK_COMMENT);
    EXPECT_TRUE(view.CookieWithin(999, 2, cookie));
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(view.parsed, 1000) << "every line parsed once";
    EXPECT_TRUE(view.CookieWithin(999, 0, cookie)) << "a known line needs no parse";
    EXPECT_TRUE(view.CookieWithin(5000, 0, cookie)) << "no such line: nothing to parse";
    EXPECT_EQ(cookie, 0u);

    // Below an edit the old states are kept as guesses until the parse confirms or replaces
    // them; lines above the edit and lines never parsed have none.
    int endLine = 0;
    int endColumn = 0;
    buffer.InsertString(nullptr, 500, 0, "x", endLine, endColumn);
    EXPECT_EQ(view.cache.PeekKept(499), CLineCookieCache::kUnknown);
    EXPECT_EQ(view.cache.PeekKept(700), CCppParser::COOKIE_BLOCK_COMMENT);
    EXPECT_EQ(view.cache.PeekKept(999), 0u);
    // Closing the comment early changes the true states; the kept ones stay until replaced.
    buffer.InsertString(nullptr, 600, 0, "*/", endLine, endColumn);
    EXPECT_EQ(view.cache.PeekKept(700), CCppParser::COOKIE_BLOCK_COMMENT);
    EXPECT_FALSE(view.CookieWithin(999, 150, cookie));
    EXPECT_EQ(view.cache.PeekKept(640), CLineCookieCache::kUnknown) << "line 640 is known now";
    EXPECT_EQ(view.cache.Peek(640), 0u);
    EXPECT_EQ(view.cache.PeekKept(700), CCppParser::COOKIE_BLOCK_COMMENT);
    EXPECT_TRUE(view.CookieWithin(999, 1000, cookie));
    EXPECT_EQ(view.cache.PeekKept(700), CLineCookieCache::kUnknown);
    EXPECT_EQ(view.Fresh()[700], 0u);
    EXPECT_EQ(view.Cookie(700), 0u);
}

TEST(LineCookieCache, KeptCookiesAgreeWithAFreshParseAfterRandomEdits)
{
    const std::vector<std::string> pieces = {
        "/*", "*/", "x", "\"", "\r\n", "//", "\\", "'", "#define A \\", "\r\n\r\n", " "};
    CTextBuffer buffer;
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(i % 5 == 0 ? "/* c */ int a = \"s\";" : "x = y; // note");
    Fill(buffer, lines);
    CachingView view(buffer);
    std::mt19937 random(7);
    int endLine = 0;
    int endColumn = 0;
    for (int round = 0; round < 400; ++round) {
        const int line = static_cast<int>(random() % buffer.GetLineCount());
        const int column = static_cast<int>(random() % (buffer.GetLineLength(line) + 1));
        if (random() % 3 == 0 && line + 2 < buffer.GetLineCount()) {
            const int last = line + static_cast<int>(random() % 3);
            buffer.DeleteRange(nullptr, line, std::min(column, buffer.GetLineLength(line)), last,
                               std::min(column, buffer.GetLineLength(last)));
        } else {
            buffer.InsertString(nullptr, line, column, pieces[random() % pieces.size()], endLine,
                                endColumn);
        }
        // Ask for a few lines only now and then, so that several edits pile up unanswered; some
        // requests may parse only a few lines (as a paint and the idle parse do).
        if (random() % 3 == 0)
            view.Cookie(static_cast<int>(random() % buffer.GetLineCount()));
        uint32_t unused = 0;
        if (random() % 3 == 0)
            view.CookieWithin(static_cast<int>(random() % buffer.GetLineCount()),
                              static_cast<int>(random() % 20), unused);
        if (round % 10 == 9) {
            const std::vector<uint32_t> fresh = view.Fresh();
            for (int i = 0; i < buffer.GetLineCount(); ++i)
                ASSERT_EQ(view.Cookie(i), fresh[static_cast<size_t>(i)])
                    << "round " << round << ", line " << i;
        }
    }
}

} // namespace
