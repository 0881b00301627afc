// Syntax colouring of DSP56300 assembler source.
#pragma once

#include "syntaxparser.h"

class CKeywordTable;

class CAsmParser : public CSyntaxParser
{
  public:
    // Cookie bits used within a line; nothing carries over to the next line.
    static constexpr uint32_t COOKIE_DIRECTIVE = 0x2;
    static constexpr uint32_t COOKIE_STRING = 0x4;
    static constexpr uint32_t COOKIE_CHAR = 0x8;

    uint32_t ParseLine(uint32_t cookie, int line, TextBlockSink* sink) override;

    static const CKeywordTable& Mnemonics();
    static const CKeywordTable& Directives();
    static const CKeywordTable& Registers();
    static bool IsNumber(const unsigned char* text, int length);

  private:
    static constexpr LiteralBits kLiterals = {COOKIE_STRING, COOKIE_CHAR};
    struct Scan;

    // Colours the word from start to end; returns the cookie bits that it sets.
    static uint32_t ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length,
                                 int start, int end);
};
