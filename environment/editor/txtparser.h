// The parser of plain text files: every character in the normal text colour.
#pragma once

#include "syntaxparser.h"

class CTxtParser : public CSyntaxParser
{
  public:
    uint32_t ParseLine(uint32_t cookie, int line, TextBlockSink* sink) override;
};
