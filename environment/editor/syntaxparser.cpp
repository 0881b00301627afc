// The parser base and the scanning helpers that the colouring parsers share.
#include "syntaxparser.h"

#include "textbufferlistener.h"

#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeCharKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
            kinds[static_cast<size_t>(c)] = 1;
        else if (c >= '0' && c <= '9')
            kinds[static_cast<size_t>(c)] = 2;
    }
    return kinds;
}

constexpr std::array<unsigned char, 256> kKinds = MakeCharKinds();

} // namespace

const unsigned char CSyntaxParser::kCharKinds[256] = {
#define KIND(n) kKinds[n], kKinds[n + 1], kKinds[n + 2], kKinds[n + 3]
#define KIND16(n) KIND(n), KIND(n + 4), KIND(n + 8), KIND(n + 12)
    KIND16(0),   KIND16(16),  KIND16(32),  KIND16(48),  KIND16(64),  KIND16(80),
    KIND16(96),  KIND16(112), KIND16(128), KIND16(144), KIND16(160), KIND16(176),
    KIND16(192), KIND16(208), KIND16(224), KIND16(240)
#undef KIND16
#undef KIND
};

uint32_t CSyntaxParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    (void)cookie;
    (void)line;
    (void)sink;
    return 0;
}

CTextBuffer* CSyntaxParser::FindBuffer() const
{
    return m_view != nullptr ? m_view->FindBuffer() : nullptr;
}

bool CSyntaxParser::IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool CSyntaxParser::IsFollowedByParen(const unsigned char* text, int length, int index)
{
    while (index < length && IsSpace(text[index]))
        ++index;
    return index < length && text[index] == '(';
}

bool CSyntaxParser::ClosesLiteral(const unsigned char* text, int index)
{
    if (index == 0 || text[index - 1] != '\\')
        return true;
    return index >= 2 && text[index - 2] == '\\';
}
