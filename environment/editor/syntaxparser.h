// The base of the syntax parsers: colours one line at a time, carrying its state from line to
// line in a 32-bit cookie.
#pragma once

#include "colorindex.h"
#include "textblocksink.h"
#include "textbuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

class CTextBufferListener;

namespace parserchars
{
// Letters, the underscore and bytes of 0x80 or above are 1, digits 2, everything else 0.
constexpr std::array<unsigned char, 256> MakeKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
            kinds[static_cast<std::size_t>(c)] = 1;
        else if (c >= '0' && c <= '9')
            kinds[static_cast<std::size_t>(c)] = 2;
    }
    return kinds;
}

inline constexpr std::array<unsigned char, 256> kKinds = MakeKinds();
} // namespace parserchars

class CSyntaxParser
{
  public:
    virtual ~CSyntaxParser() = default;

    // The view that the parser serves; the view sets it when it attaches the parser.
    void SetView(CTextBufferListener* view) { m_view = view; }
    CTextBufferListener* GetView() const { return m_view; }

    // Colours the line (when a sink is given) starting from the cookie left by the line before,
    // and returns the cookie for the next line. The base colours nothing and returns 0.
    virtual uint32_t ParseLine(uint32_t cookie, int line, TextBlockSink* sink);

  protected:
    // The buffer that the view shows, or null.
    CTextBuffer* FindBuffer() const;
    // The bytes and length of a line of that buffer; false without a buffer.
    bool GetLineBytes(int line, const unsigned char*& text, int& length) const
    {
        const CTextBuffer* buffer = FindBuffer();
        if (buffer == nullptr)
            return false;
        length = buffer->GetLineLength(line);
        text = length > 0 ? reinterpret_cast<const unsigned char*>(buffer->GetLineText(line))
                          : nullptr;
        return true;
    }

    // One line as the shared scan hands it to a parser: the bytes, where the colours go (null
    // when only the state is wanted), the state bits and whether the next character opens a
    // colour run. A parser's own scan derives from it and adds what it needs.
    struct LineScan {
        const unsigned char* text;
        int length;
        TextBlockSink* sink;
        uint32_t state = 0;
        bool newBlock = true;
    };
    // The scan of a parser whose state lasts one line: it starts at 0 and hands on 0, and a
    // parse without a sink has nothing to do.
    struct OneLineScan : LineScan {
        static constexpr bool kStateEndsWithLine = true;
        OneLineScan(const LineScan& line, uint32_t) : LineScan(line) {}
        uint32_t EndCookie() const { return 0; }
    };
    // The line loop that the colouring parsers share. A character is taken in this order: a run
    // that the state keeps open (a comment, a literal, a directive's rest), a word, a run of
    // blanks (one operator run), then any other character. Scan is the parser's own scan, a
    // LineScan with:
    //   static constexpr bool kStateEndsWithLine: nothing carries over to the next line, so a
    //       parse without a sink stops at once and hands on 0;
    //   Scan(const LineScan& line, uint32_t cookie): takes the state from the line before;
    //   bool OpenRun(int index): opens the colour run that begins at index: the open comment's,
    //       literal's or directive's, else as OpenPlainRun does; returns whether the next
    //       character opens a run again;
    //   bool ContinueRun(int& index): false when the state keeps no run open, else moves index
    //       past the run;
    //   void Word(int start, int end): colours the word and updates the state;
    //   int Other(int index): takes a character that is neither word nor blank and returns the
    //       index of the next one;
    //   uint32_t EndCookie() const: the state handed on to the next line.
    // A step that leaves nothing more to scan on the line gives the line's length as the index.
    // The steps run for every character and are meant to be inlined into the loop: a step too
    // large for the compiler to inline by itself is marked [[gnu::always_inline]].
    template <class Scan> uint32_t ScanLine(uint32_t cookie, int line, TextBlockSink* sink) const
    {
        LineScan bytes{nullptr, 0, sink};
        if (!GetLineBytes(line, bytes.text, bytes.length))
            return cookie;
        if (Scan::kStateEndsWithLine && sink == nullptr)
            return 0;
        Scan scan(bytes, cookie);
        const unsigned char* text = bytes.text;
        const int length = bytes.length;
        int i = 0;
        while (i < length) {
            if (scan.newBlock)
                scan.newBlock = scan.OpenRun(i);
            if (scan.ContinueRun(i))
                continue;
            if (IsWordChar(text, length, i)) {
                const int end = ScanWordRun(text, length, i);
                scan.Word(i, end);
                i = end;
            } else if (text[i] == ' ' || text[i] == '\t') {
                i = SkipBlanks(text, length, i + 1);
            } else {
                i = scan.Other(i);
            }
        }
        return scan.EndCookie();
    }

    // Letters, digits, the underscore and every byte of 0x80 or above are word characters; a
    // period is one inside a number-like run (not first on the line, no letter, underscore or
    // high byte on either side).
    static bool IsWordChar(const unsigned char* text, int length, int index)
    {
        const unsigned char kind = kCharKinds[text[index]];
        if (kind != 0)
            return true;
        if (text[index] != '.' || index == 0 || kCharKinds[text[index - 1]] == kLetter)
            return false;
        return index + 1 >= length || kCharKinds[text[index + 1]] != kLetter;
    }
    static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // The end of the run of blanks and tabs that begins at index.
    static int SkipBlanks(const unsigned char* text, int length, int index)
    {
        while (index < length && (text[index] == ' ' || text[index] == '\t'))
            ++index;
        return index;
    }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool IsHexDigit(unsigned char c)
    {
        return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // The first character that is not white space at or after index is an opening parenthesis.
    static bool IsFollowedByParen(const unsigned char* text, int length, int index)
    {
        while (index < length && IsSpace(text[index]))
            ++index;
        return index < length && text[index] == '(';
    }
    // The end of the run of word characters that begins at index.
    static int ScanWordRun(const unsigned char* text, int length, int index)
    {
        int end = index + 1;
        while (end < length && IsWordChar(text, length, end))
            ++end;
        return end;
    }
    // A quote at index closes a literal unless a backslash escapes it; an escaped backslash
    // before it does not.
    static bool ClosesLiteral(const unsigned char* text, int index)
    {
        if (index == 0 || text[index - 1] != '\\')
            return true;
        return index >= 2 && text[index - 2] == '\\';
    }
    // The quote that closes a literal, searched from index on; length when the line ends
    // inside the literal.
    static int FindLiteralClose(const unsigned char* text, int length, int index,
                                unsigned char quote)
    {
        while (index < length) {
            const void* found =
                std::memchr(text + index, quote, static_cast<std::size_t>(length - index));
            if (found == nullptr)
                break;
            const int at = static_cast<int>(static_cast<const unsigned char*>(found) - text);
            if (ClosesLiteral(text, at))
                return at;
            index = at + 1;
        }
        return length;
    }
    static void AddBlock(TextBlockSink* sink, int pos, int colorIndex)
    {
        if (sink != nullptr)
            sink->AddBlock(pos, colorIndex);
    }
    // The rest of a line from index on keeps the colour it has up to the first marker, which
    // opens a comment.
    static void AddCommentFrom(TextBlockSink* sink, const unsigned char* text, int length,
                               int index, unsigned char marker)
    {
        const void* found =
            std::memchr(text + index, marker, static_cast<std::size_t>(length - index));
        if (found != nullptr)
            AddBlock(sink, static_cast<int>(static_cast<const unsigned char*>(found) - text),
                     CI_COMMENT);
    }
    // Opens the colour run of a character that is in no literal, comment or directive: a word
    // character begins normal text, any other character is an operator run of its own. Returns
    // whether the next character opens a run again.
    static bool OpenPlainRun(TextBlockSink* sink, const unsigned char* text, int length, int index)
    {
        if (IsWordChar(text, length, index)) {
            AddBlock(sink, index, CI_NORMAL_TEXT);
            return false;
        }
        AddBlock(sink, index, CI_OPERATOR);
        return true;
    }

    // The cookie bits by which a parser remembers an open string ('"') or character ('\'')
    // literal.
    struct LiteralBits {
        uint32_t string;
        uint32_t character;
    };
    // Inside an open literal, the characters from index on belong to it up to its closing quote
    // (not escaped), which clears the literal's bit and sets closed. Returns the index after the
    // run (the line's length when the literal goes on), or -1 when no literal is open.
    static int ScanOpenLiteralRun(uint32_t& state, LiteralBits bits, const unsigned char* text,
                                  int length, int index, bool& closed)
    {
        uint32_t bit;
        unsigned char quote;
        if (state & bits.string) {
            bit = bits.string;
            quote = '"';
        } else if (state & bits.character) {
            bit = bits.character;
            quote = '\'';
        } else {
            return -1;
        }
        const int close = FindLiteralClose(text, length, index, quote);
        if (close >= length)
            return length;
        state &= ~bit;
        closed = true;
        return close + 1;
    }
    // Outside a literal: a double quote at index opens a string, a single quote that does not
    // follow a word character opens a character literal; either gets the string colour and its
    // bit in state. True when one was opened.
    static bool OpenLiteral(uint32_t& state, LiteralBits bits, TextBlockSink* sink,
                            const unsigned char* text, int length, int index)
    {
        const unsigned char c = text[index];
        if (c == '"') {
            AddBlock(sink, index, CI_STRING);
            state |= bits.string;
            return true;
        }
        if (c == '\'' && (index == 0 || !IsWordChar(text, length, index - 1))) {
            AddBlock(sink, index, CI_STRING);
            state |= bits.character;
            return true;
        }
        return false;
    }

  private:
    static constexpr unsigned char kLetter = 1;
    static constexpr unsigned char kDigit = 2;
    static constexpr const std::array<unsigned char, 256>& kCharKinds = parserchars::kKinds;

    CTextBufferListener* m_view = nullptr;
};
