// The parser base and the scanning helpers that the colouring parsers share.
#include "syntaxparser.h"

#include "textbufferlistener.h"

namespace {

bool IsLetterLike(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

} // namespace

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

bool CSyntaxParser::IsWordChar(const unsigned char* text, int length, int index)
{
    const unsigned char c = text[index];
    if (IsLetterLike(c) || (c >= '0' && c <= '9'))
        return true;
    if (c != '.' || index == 0)
        return false;
    if (IsLetterLike(text[index - 1]))
        return false;
    return index + 1 >= length || !IsLetterLike(text[index + 1]);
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
