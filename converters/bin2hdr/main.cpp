// bin2hdr: turns any file into a C/C++ header.
#include "binconverter.h"

int main(int argc, char** argv)
{
    return RunBinConverter(argc, argv, stderr);
}
