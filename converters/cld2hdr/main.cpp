// cld2hdr: turns a DSP56300 absolute object file into a C/C++ header.
#include "cldconverter.h"

int main(int argc, char** argv)
{
    return RunCldConverter(argc, argv, stderr);
}
