// The base of the syntax parsers: colours one line at a time, carrying its state from line to
// line in a 32-bit cookie.
#pragma once

#include "colorindex.h"
#include "textblocksink.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CTextBuffer;
class CTextBufferListener;

namespace parserchars {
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

class CSyntaxParser {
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
    static bool IsSpace(unsigned char c);
    // The first character that is not white space at or after index is an opening parenthesis.
    static bool IsFollowedByParen(const unsigned char* text, int length, int index);
    // A quote at index closes a literal unless a backslash escapes it; an escaped backslash
    // before it does not.
    static bool ClosesLiteral(const unsigned char* text, int index);
    static void AddBlock(TextBlockSink* sink, int pos, int colorIndex)
    {
        if (sink != nullptr)
            sink->AddBlock(pos, colorIndex);
    }

private:
    static constexpr unsigned char kLetter = 1;
    static constexpr unsigned char kDigit = 2;
    static constexpr const std::array<unsigned char, 256>& kCharKinds = parserchars::kKinds;

    CTextBufferListener* m_view = nullptr;
};
