// Syntax colouring of makefiles.
#pragma once

#include "syntaxparser.h"

class CKeywordTable;

class CMakParser : public CSyntaxParser
{
  public:
    // Cookie bit used within a line: a conditional or include word has been seen.
    static constexpr uint32_t COOKIE_CONDITIONAL = 0x2;

    uint32_t ParseLine(uint32_t cookie, int line, TextBlockSink* sink) override;

    static const CKeywordTable& Directives();
    static const CKeywordTable& Functions();
    static const CKeywordTable& Conditionals();
    static const CKeywordTable& Variables();

  private:
    // Colours the word from start to end; returns the cookie bits that it sets.
    static uint32_t ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                                 int start, int end);
    struct Scan;
};
