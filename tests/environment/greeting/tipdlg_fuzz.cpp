// Fuzzes the tip of the day's reading of the tips file: the first two bytes of the input are the
// stored place of the next tip, the rest is the file. Any file opens, gives tips of at most one
// line, wraps round at its end and leaves a stored place inside the file.
#include "options.h"
#include "scriptedpromptservice.h"
#include "testsupport.h"
#include "tipdlg.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utime.h>

namespace
{

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

struct Harness {
    testsupport::TempFolder folder{"tipdlg-fuzz"};
    CScriptedPromptService prompts;
};

Harness& Get()
{
    [[maybe_unused]] static const bool application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        testsupport::EnsureQApplication(nullptr);
        return true;
    }();
    // Destroyed at exit, which removes the folder.
    static Harness harness;
    return harness;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = Get();
    const int position = size >= 2 ? data[0] | data[1] << 8 : 0;
    const std::string bytes =
        size >= 2 ? std::string(reinterpret_cast<const char*>(data) + 2, size - 2) : std::string();
    const std::string path = harness.folder.File("Tips_english.txt");
    Check(testsupport::WriteWholeFile(path, bytes), "write the tips file");
    // One modification time for every run, so the stored place is taken as it is.
    utimbuf times{1700000000, 1700000000};
    Check(utime(path.c_str(), &times) == 0, "set the time");
    theOptions.m_FilePos = position;

    {
        CTipDlg tip(nullptr, harness.folder.Path());
        for (int i = 0; i < 8 && tip.HasTipsFile(); ++i) {
            Check(!tip.TipText().empty(), "a tip is never empty");
            Check(tip.TipText().size() <= CTipDlg::MAX_LINE, "a tip is one line");
            if (!tip.ReadNextTip())
                Check(!tip.HasTipsFile() && tip.TipText().empty(), "no tip closes the file");
        }
        if (size % 7 == 0)
            tip.grab();
    }
    if (theOptions.m_FilePos != position)
        Check(theOptions.m_FilePos >= 0 && size_t(theOptions.m_FilePos) <= bytes.size(),
              "the stored place lies inside the file");
    harness.prompts.Clear();
    return 0;
}
