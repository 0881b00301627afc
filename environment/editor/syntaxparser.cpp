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
