// The plain text parser.
#include "txtparser.h"

uint32_t CTxtParser::ParseLine(uint32_t cookie, int line, TextBlockSink* sink)
{
    (void)cookie;
    (void)line;
    (void)sink;
    return 0;
}
