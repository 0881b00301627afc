// ostrasetup: sets the machine and the current user up for the kit, adding only what is missing.
#include "kitsetup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "nativefs.h"

namespace
{

// The kit beside the program: build/Ostrakine.sdk for build/bin, and
// <prefix>/share/ostrakine/Ostrakine.sdk for an installed <prefix>/bin.
std::string KitBesideProgram()
{
    namespace fs = std::filesystem;
    // The search starts from the program's own folder, so the current directory plays no part in
    // it.
    const fs::path bin = fs::path(nativefs::GetExecutablePath()).parent_path();
    // The build layout is tried before the installed one, and the first folder that is a kit wins.
    for (const fs::path& candidate :
         {bin / ".." / "Ostrakine.sdk", bin / ".." / "share" / "ostrakine" / "Ostrakine.sdk"}) {
        std::error_code error;
        // canonical resolves the ".." parts and links, and reports an error for a path that does
        // not exist, which drops that candidate.
        const fs::path kit = fs::canonical(candidate, error);
        if (!error && CKitSetup::IsKit(kit.string()))
            return kit.string();
    }
    return {};
}

// Returns the exit code 2, so that main can print the usage and leave in one statement.
int Usage()
{
    std::fprintf(stderr, "usage: ostrasetup [--machine | --check] [--kit folder]\n"
                         "  --machine      set up the machine only, not the current user\n"
                         "  --check        change nothing; exit code 1 when the machine still "
                         "needs setting up\n"
                         "  --kit folder   the kit to set up (by default the one beside the "
                         "program)\n");
    return 2;
}

} // namespace

// Exit codes: 0 when all is in place, 1 when the machine still needs setting up or more rights are
// needed, 2 for wrong arguments, no kit or another problem.
int main(int argc, char** argv)
{
    bool machineOnly = false;
    bool check = false;
    std::string kit;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--machine") == 0)
            machineOnly = true;
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--kit") == 0 && i + 1 < argc)
            kit = argv[++i];
        else
            return Usage();
    }
    if (kit.empty())
        kit = KitBesideProgram();
    std::error_code error;
    if (!kit.empty())
        kit = std::filesystem::absolute(kit, error).lexically_normal().string();
    if (kit.empty() || !CKitSetup::IsKit(kit)) {
        std::fprintf(stderr, "ostrasetup: no kit found%s%s (a kit holds make/common.mak)\n",
                     kit.empty() ? "" : " in ", kit.c_str());
        return 2;
    }

    CKitSetup setup(kit, OSTRAKINE_KIT_VERSION);
    // This returns before the first step that writes, so "--check" wins over "--machine".
    if (check)
        return setup.MachineComplete() ? 0 : 1;
    // The order matters: the machine's settings name the kit's root only if it already leads to a
    // kit, and the user's settings are built on the machine's mount and version.
    setup.MakeKitRoot();
    setup.CompleteMachineSettings();
    if (!machineOnly)
        setup.CompleteUserSettings();
    for (const std::string& line : setup.Done())
        std::printf("%s\n", line.c_str());
    // Output to a file or pipe is buffered, so without the flush the problems could appear ahead
    // of what was done.
    std::fflush(stdout);
    for (const std::string& line : setup.Problems())
        std::fprintf(stderr, "ostrasetup: %s\n", line.c_str());
    if (setup.NeedsMoreRights()) {
        std::fprintf(stderr, "ostrasetup: run \"sudo %s --machine\" once to set up the machine.\n",
                     nativefs::GetExecutablePath().c_str());
        return 1;
    }
    return setup.Problems().empty() ? 0 : 2;
}
