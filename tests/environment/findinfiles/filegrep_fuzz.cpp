// Differential fuzzing of the find-in-files search: the first byte picks the flags, the bytes up
// to the first line feed are the text searched for, the rest the file. The engine's hit lines
// must be those of the expression library run on every line.
#include "filegrep.h"
#include "filegrephandler.h"
#include "linesearchreference.h"
#include "testsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

class Collector : public CFileGrepHandler
{
  public:
    void OnHit(CFileGrep*, const std::string&, int line, const std::string& text) override
    {
        hits.emplace_back(line, text);
    }
    void OnFileUnreadable(CFileGrep*, const std::string&) override { ++unreadable; }
    void OnFinished(CFileGrep*, int) override {}

    std::vector<std::pair<int, std::string>> hits;
    int unreadable = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static testsupport::TempFolder folder("filegrep-fuzz");
    const unsigned flags =
        data[0] & (CFileGrep::kWholeWord | CFileGrep::kMatchCase | CFileGrep::kRegularExpression);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = input.find('\n');
    const std::string text = input.substr(0, split);
    const std::string file = split == std::string::npos ? std::string() : input.substr(split + 1);
    if (!testsupport::WriteWholeFile(folder.Path() + "/a.txt", file))
        std::abort();

    boost::regex regex;
    bool compiles = true;
    try {
        regex = linesearchreference::Compile(text, flags);
    } catch (const std::exception&) {
        compiles = false;
    }
    Collector collector;
    // One engine for every input: it keeps its read buffer.
    static CFileGrep grep;
    const int started = grep.Start(&collector, text, "*.txt", folder.Path(), flags);
    if (started != (compiles ? 1 : 0)) {
        std::fprintf(stderr, "Start gave %d for a %s expression\n", started,
                     compiles ? "good" : "bad");
        std::abort();
    }
    if (!compiles)
        return 0;
    std::vector<std::pair<int, std::string>> expected;
    try {
        expected = linesearchreference::Hits(regex, file);
    } catch (const std::exception&) {
        return 0; // the library gave up on a line: the engine reports the file as unreadable
    }
    if (collector.unreadable != 0 || collector.hits != expected) {
        std::fprintf(stderr, "fast search %s: %zu hit lines, the library %zu\n",
                     grep.UsesFastSearch() ? "on" : "off", collector.hits.size(), expected.size());
        for (const auto& [line, content] : collector.hits)
            std::fprintf(stderr, "  engine %d\n", line);
        for (const auto& [line, content] : expected)
            std::fprintf(stderr, "  library %d\n", line);
        std::abort();
    }
    return 0;
}
