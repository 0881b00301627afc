// Generator of the editor benchmarks' large C file.
#include "bigcsource.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace benchsupport
{

namespace
{

// C source of every kind the parser knows, in lines of 30 to 75 bytes: the file averages 50 bytes
// a line with its line feed.
const char* const kTemplates[] = {
    "#include \"module_%07lld.h\"",
    "/* Block comment number %lld opens here and",
    "   continues on this line and ends here */",
    "static int counter_%lld = 0x%llX; // a line comment",
    "int function_%lld(int a, char* b)",
    "{",
    "    if (a > %lld && b[0] == 'x') return sizeof(long);",
    "    printf(\"value %%d of %lld\\n\", a * 1.5f);",
    "    for (unsigned i = 0; i < %lldUL; ++i) a += i;",
    "}",
    "#define MACRO_%lld(x) ((x) * 2 + \\",
    "    1)",
    "typedef struct { BOOL flag; DWORD size_%lld; } rec_t;",
    "",
};

} // namespace

void WriteBigCSource(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<char> out;
    out.reserve(1 << 20);
    long long written = 0;
    char line[256];
    const int templates = static_cast<int>(std::size(kTemplates));
    bool failed = false;
    for (long long i = 0; i < kBigCLines; ++i) {
        int n = std::snprintf(line, sizeof line, kTemplates[i % templates], i, i);
        // Pad the line so that the file comes out at its planned size.
        const long long remaining = kBigCFileSize - written;
        const long long target = remaining / (kBigCLines - i) - 1;
        while (n < target && n < 200 && n > 1)
            line[n++] = ' ';
        line[n++] = '\n';
        out.insert(out.end(), line, line + n);
        written += n;
        if (out.size() > (1 << 20) - 256) {
            failed |= std::fwrite(out.data(), 1, out.size(), file) != out.size();
            out.clear();
        }
    }
    failed |= std::fwrite(out.data(), 1, out.size(), file) != out.size();
    failed |= std::fclose(file) != 0;
    if (failed) {
        std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
        std::exit(1);
    }
}

} // namespace benchsupport
