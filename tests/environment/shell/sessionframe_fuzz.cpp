// Fuzzes the restoring of a session's windows: the input is a session file whose frame sections
// name "doc.c" (a file of the run's folder, the current folder) or anything else; the source
// windows and their panes are made from it as a project opening does, then every document is
// closed again.
#include "app.h"
#include "inifile.h"
#include "mainframe.h"
#include "projectfileio.h"
#include "shelltestsupport.h"
#include "testsupport.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

struct Harness : RunningOsw {
    Harness() : RunningOsw(SourceDocuments())
    {
        Check(Start(), "start the application");
        frame->resize(1000, 800);
    }
    using RunningOsw::app;
    using RunningOsw::folder;
    using RunningOsw::prompts;

    // The application stays up to the end of the process; its folders go then all the same.
    void RemoveFolders()
    {
        std::error_code ignored;
        for (const std::string& path : {registry.Path(), folder.Path(), runtime.Path()})
            std::filesystem::remove_all(path, ignored);
    }
};

Harness& Get()
{
    static Harness* harness = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Kept to the end of the process: taking the application down at exit is not fuzzed.
        auto* made = new Harness;
        std::atexit([] { Get().RemoveFolders(); });
        return made;
    }();
    return *harness;
}

std::string Text()
{
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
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
    static const std::string text = Text();
    Check(testsupport::WriteWholeFile(harness.folder.File("doc.c"), text), "write the document");

    // In the run's folder only while restoring: libFuzzer writes its findings to the folder it
    // was started in.
    const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(home >= 0 && chdir(harness.folder.Path().c_str()) == 0, "enter the folder");
    CIniFile ini("");
    ini.ParseText(std::string(reinterpret_cast<const char*>(data), size));
    const int count = ini.GetInt("SessionInfo", "FrameCount", 0);
    for (int number : FindNumberedSections(ini, "Frame", count))
        harness.app->RestoreSessionFrame(ini, "Frame" + std::to_string(number));
    QApplication::processEvents();
    Check(fchdir(home) == 0, "leave the folder");
    close(home);

    harness.app->CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    Check(harness.app->m_pTextTemplate->GetDocuments().empty(), "every document closed");
    harness.prompts.Clear();
    return 0;
}
