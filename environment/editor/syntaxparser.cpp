// The parser base and the scanning helpers that the colouring parsers share.
#include "syntaxparser.h"

#include "textbufferlistener.h"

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

bool CSyntaxParser::ScanOpenLiteral(uint32_t& state, LiteralBits bits, const unsigned char* text,
                                    int index, bool& closed)
{
    const unsigned char c = text[index];
    if (state & bits.string) {
        if (c == '"' && ClosesLiteral(text, index)) {
            state &= ~bits.string;
            closed = true;
        }
        return true;
    }
    if (state & bits.character) {
        if (c == '\'' && ClosesLiteral(text, index)) {
            state &= ~bits.character;
            closed = true;
        }
        return true;
    }
    return false;
}

bool CSyntaxParser::OpenLiteral(uint32_t& state, LiteralBits bits, TextBlockSink* sink,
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

bool CSyntaxParser::ClosesLiteral(const unsigned char* text, int index)
{
    if (index == 0 || text[index - 1] != '\\')
        return true;
    return index >= 2 && text[index - 2] == '\\';
}
