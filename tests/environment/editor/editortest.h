// Helpers of the editor tests: temporary folders, file bytes, a recording view and a parser
// harness that colours lines and spells the colours out one character per byte.
#pragma once

#include "colorindex.h"
#include "editcontext.h"
#include "keywordtable.h"
#include "syntaxparser.h"
#include "testsupport.h"
#include "textbuffer.h"
#include "textbufferlistener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace editortest
{

// The table holds exactly the words of the list (blank-separated): as many, each of them (in
// capitals too where the table ignores case), and not a word that differs from one of them.
inline void ExpectTableHolds(const CKeywordTable& table, const std::string& list, bool ignoreCase)
{
    std::vector<std::string> words;
    for (size_t pos = 0; pos < list.size();) {
        const size_t blank = std::min(list.find(' ', pos), list.size());
        if (blank > pos)
            words.push_back(list.substr(pos, blank - pos));
        pos = blank + 1;
    }
    EXPECT_EQ(table.GetSize(), static_cast<int>(words.size()));
    for (std::string word : words) {
        EXPECT_TRUE(table.Contains(word.data(), static_cast<int>(word.size()))) << word;
        std::string upper = word;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(table.Contains(upper.data(), static_cast<int>(upper.size())),
                  ignoreCase || upper == word)
            << upper;
        // A word that differs in its last character is not taken for it.
        word.back() = word.back() == '~' ? '#' : '~';
        EXPECT_FALSE(table.Contains(word.data(), static_cast<int>(word.size()))) << word;
    }
}

// A temporary folder that the test counts on having.
class TempDir : public testsupport::TempFolder
{
  public:
    TempDir() : TempFolder("editor") { EXPECT_FALSE(Path().empty()); }
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(testsupport::WriteWholeFile(path, bytes)) << path;
}

inline std::string ReadFile(const std::string& path)
{
    return testsupport::ReadWholeFile(path).value_or("");
}

// Compares byte strings, showing at most the neighbourhood of the first difference.
inline testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const size_t from = at > 8 ? at - 8 : 0;
    return testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << at << ": \"" << testing::PrintToString(actual.substr(from, 24)) << "\" vs \""
           << testing::PrintToString(expected.substr(from, 24)) << "\"";
}

inline std::vector<std::string> Lines(const CTextBuffer& buffer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < buffer.GetLineCount(); ++i)
        lines.emplace_back(buffer.GetLine(i));
    return lines;
}

// A buffer holding exactly these lines, with no history.
inline void Fill(CTextBuffer& buffer, const std::vector<std::string>& lines)
{
    buffer.Clear();
    ASSERT_TRUE(buffer.CreateEmpty(LineEndDos));
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    int endLine = 0;
    int endColumn = 0;
    ASSERT_TRUE(buffer.RawInsert(nullptr, 0, 0, text, endLine, endColumn));
    buffer.SetModified(false);
}

// A view that records what the buffer tells it and moves a caret with the contexts.
class RecordingView : public CTextBufferListener
{
  public:
    struct Update {
        CTextBufferListener* source;
        bool hasContext;
        TextPos start;
        TextPos end;
        unsigned hint;
        int line;
    };

    void OnBufferUpdate(CTextBufferListener* source, const EditContext* context, unsigned hint,
                        int line) override
    {
        Update update{source, context != nullptr, {}, {}, hint, line};
        if (context != nullptr) {
            update.start = context->GetStart();
            update.end = context->GetEnd();
            context->AdjustPosition(caret);
        }
        updates.push_back(update);
    }

    void OnEditAction(int action, const std::string& text) override
    {
        actions.emplace_back(action, text);
    }

    CTextBuffer* FindBuffer() override { return buffer; }

    CTextBuffer* buffer = nullptr;
    TextPos caret;
    std::vector<Update> updates;
    std::vector<std::pair<int, std::string>> actions;
};

// One character per colour index, so that a line's colours read as a string.
inline char ColourLetter(int index)
{
    switch (index) {
    case CI_NORMAL_TEXT:
        return '.';
    case CI_KEYWORD:
        return 'K';
    case CI_FUNCTION_NAME:
        return 'F';
    case CI_COMMENT:
        return 'C';
    case CI_NUMBER:
        return 'N';
    case CI_OPERATOR:
        return 'o';
    case CI_STRING:
        return 'S';
    case CI_PREPROCESSOR:
        return 'P';
    case CI_USER1:
        return 'U';
    default:
        return '?';
    }
}

// One line of a colour table: what it shows, the line, and its colours one letter per byte.
struct LineCase {
    const char* name;
    std::string line;
    std::string colours;
};

// Colours lines with a parser the way the view draws them: each line from the cookie of the line
// before, into a block array of three blocks per character that starts with normal text.
class ParserHarness
{
  public:
    explicit ParserHarness(CSyntaxParser& parser) : m_parser(parser)
    {
        m_view.buffer = &m_buffer;
        parser.SetView(&m_view);
    }
    ~ParserHarness() { m_parser.SetView(nullptr); }

    std::vector<std::string> Colour(const std::vector<std::string>& lines)
    {
        Fill(m_buffer, lines);
        cookies.clear();
        std::vector<std::string> result;
        uint32_t cookie = 0;
        for (int line = 0; line < m_buffer.GetLineCount(); ++line) {
            const int length = m_buffer.GetLineLength(line);
            std::vector<TextBlock> blocks(static_cast<size_t>(length) * 3 + 1);
            blocks[0] = TextBlock{0, CI_NORMAL_TEXT};
            int count = 1;
            TextBlockSink sink(blocks.data(), count, static_cast<int>(blocks.size()));
            const uint32_t withBlocks = m_parser.ParseLine(cookie, line, &sink);
            // Colouring and cookie-only parsing must agree on the state they hand on.
            EXPECT_EQ(withBlocks, m_parser.ParseLine(cookie, line, nullptr)) << "line " << line;
            std::string colours(static_cast<size_t>(length), '?');
            for (int b = 0; b < count; ++b) {
                EXPECT_TRUE(b == 0 || blocks[b].pos > blocks[b - 1].pos) << "blocks out of order";
                const int end = b + 1 < count ? blocks[b + 1].pos : length;
                for (int i = blocks[b].pos; i < end && i < length; ++i)
                    colours[static_cast<size_t>(i)] = ColourLetter(blocks[b].colorIndex);
            }
            result.push_back(colours);
            cookie = withBlocks;
            cookies.push_back(cookie);
        }
        return result;
    }

    std::string ColourOne(const std::string& line) { return Colour({line}).front(); }

    std::vector<uint32_t> cookies;

  private:
    CSyntaxParser& m_parser;
    CTextBuffer m_buffer;
    RecordingView m_view;
};

} // namespace editortest
