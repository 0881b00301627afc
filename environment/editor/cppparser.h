// Syntax colouring of C and C++ source.
#pragma once

#include "syntaxparser.h"

class CKeywordTable;

class CCppParser : public CSyntaxParser
{
  public:
    // Cookie bits. Block comments, and whatever a line-ending backslash continues, carry over.
    static constexpr uint32_t COOKIE_LINE_COMMENT = 0x1;
    static constexpr uint32_t COOKIE_PREPROCESSOR = 0x2;
    static constexpr uint32_t COOKIE_BLOCK_COMMENT = 0x4;
    static constexpr uint32_t COOKIE_STRING = 0x8;
    static constexpr uint32_t COOKIE_CHAR = 0x10;

    uint32_t ParseLine(uint32_t cookie, int line, TextBlockSink* sink) override;

    static const CKeywordTable& Keywords();
    static const CKeywordTable& SecondList();
    static bool IsNumber(const unsigned char* word, int length);

  private:
    static constexpr LiteralBits kLiterals = {COOKIE_STRING, COOKIE_CHAR};
    struct Scan;

    static void ClassifyWord(TextBlockSink* sink, const unsigned char* text, int length, int start,
                             int end);
    // The "/" that ends a block comment, searched from index on; -1 when the line ends inside
    // the comment. The asterisk of the "/*" that opened it does not count.
    static int FindCommentClose(const unsigned char* text, int length, int index, int openingStar);
};
