#include <stdio.h>
/* block
 comment */ int main(void) { return 0x1F; } // end
#define X \
  "str\"ing"
