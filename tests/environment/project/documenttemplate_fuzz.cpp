// Fuzzes the document template reader: any bytes read without harm, a header read is one the
// rules accept, and a file made from the template holds only whole lines ending in a line feed.
#include "documenttemplatefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{

// One folder for the whole run, holding the template and the file made from it.
const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/documenttemplate-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/t.ost";
    const std::string target = Folder() + "/made.c";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    CDocumentTemplateFile file;
    if (!file.Read(path))
        return 0;
    // The first line is exact; the header lies within its bound.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("%TEMPLATE: Document", 0) != 0)
        std::abort();
    if (file.GetTitle().size() + file.GetDescription().size() + file.GetExtension().size() >
        CDocumentTemplateFile::kMaxHeaderBytes)
        std::abort();
    ::unlink(target.c_str());
    if (!file.Create(target))
        std::abort();
    std::ifstream in(target, std::ios::binary);
    const std::string made((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!made.empty() && made.back() != '\n')
        std::abort();
    // A second creation over the file made is refused.
    if (file.Create(target))
        std::abort();
    ::unlink(target.c_str());
    return 0;
}
