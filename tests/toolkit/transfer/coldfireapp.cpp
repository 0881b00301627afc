// Builds small real ColdFire applications with the m68k cross tools for the toolkit's tests.
#include "coldfireapp.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef OSTRAKINE_COLDFIRE_DATA
#error "OSTRAKINE_COLDFIRE_DATA must name the folder of coldfireapp.c and coldfireapp.ld"
#endif

// Compiles a small C program into an ELF file and a flat binary by running the m68k compiler and
// objcopy as child processes. BuildColdFireApp turns the options into an origin, a marker and a
// model word, passes them to the linker as symbols, and reads objcopy's result back as the
// reference bytes for tests. Both tools write to one log, whose text becomes the error message
// when a step fails. The output folder must already exist; MakeTestFolder makes a fresh one.
extern char** environ;

namespace
{

const char* const kCompiler = "m68k-linux-gnu-gcc";
const char* const kObjcopy = "m68k-linux-gnu-objcopy";

// Runs a program found on PATH with its output in logPath; true when it exits with 0.
bool Run(const std::vector<std::string>& args, const std::string& logPath)
{
    // The pointers lead into the strings of args, which outlive the child's start. The list ends
    // with a null pointer, as posix_spawnp requires.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the compiler's output when objcopy later writes to the same log.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // The actions run in the order they were added, so standard error follows standard output into
    // the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // Waits again when a signal interrupts the call.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A program ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Join(const std::vector<std::string>& args)
{
    std::string line;
    for (const auto& a : args)
        line += (line.empty() ? "" : " ") + a;
    return line;
}

// Code-like filler: ColdFire instruction words drawn from a small set, with the odd immediate,
// so that it compresses about as well as real code does.
bool WritePad(const std::string& path, size_t size)
{
    static const uint16_t kWords[] = {
        0x4E75, 0x4E71, 0x2F0E, 0x2C5F, 0x4FEF, 0x48D7, 0x2040, 0x2200, 0x7001, 0x7200, 0x5280,
        0x5388, 0xB081, 0x66F6, 0x67F4, 0x6000, 0x4EB9, 0x4000, 0x2028, 0x2140, 0x1010, 0x10C0,
        0xD081, 0x9081, 0xC0BC, 0x0000, 0x00FF, 0x4A80, 0x6A02, 0x4480, 0x2F00, 0x201F};
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x2545F491;
    for (size_t i = 0; i + 1 < size; i += 2) {
        // The start value is fixed and the unsigned arithmetic wraps, so the same size gives the
        // same filler each time. The index comes from the top byte because the low bits of such a
        // generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        uint16_t word = kWords[(state >> 24) % (sizeof kWords / sizeof kWords[0])];
        // About one word in sixteen is taken from the state itself instead of the table. Its
        // lowest four bits are then 0, since they are the bits just tested.
        if ((state & 0xF00) == 0)
            word = static_cast<uint16_t>(state >> 8);
        // Words are stored with the high byte first, as ColdFire expects. An odd size leaves the
        // last byte 0.
        bytes[i] = static_cast<uint8_t>(word >> 8);
        bytes[i + 1] = static_cast<uint8_t>(word);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    // Flushing first brings a delayed write error into the result.
    return static_cast<bool>(out.flush());
}

} // namespace

bool HaveColdFireTools()
{
    std::string folder = MakeTestFolder("cftools");
    if (folder.empty())
        return false;
    std::string log = folder + "/log";
    bool ok = Run({kCompiler, "--version"}, log) && Run({kObjcopy, "--version"}, log);
    // The log has to go first, because rmdir removes only an empty folder.
    std::remove(log.c_str());
    rmdir(folder.c_str());
    return ok;
}

bool BuildColdFireApp(const std::string& folder, const std::string& name,
                      const ColdFireAppOptions& options, ColdFireApp& app, std::string& error)
{
    const std::string data = OSTRAKINE_COLDFIRE_DATA;
    const bool boot = options.kind == ColdFireAppKind::Boot;
    // A marker of 0 stands for the usual one of the kind; boot code has none and keeps 0.
    uint32_t marker = options.marker;
    if (marker == 0 && options.kind == ColdFireAppKind::Debug)
        marker = 0xBCBBBABD;
    if (marker == 0 && options.kind == ColdFireAppKind::Release)
        marker = 0xBCADBAB3;
    // Build 0x2A01 and model 0xA0 give 0x002A01A0.
    const uint32_t modelWord = (static_cast<uint32_t>(options.osBuild) << 8) | options.model;
    std::string cpu = options.cpu;
    if (cpu.empty())
        cpu = options.kind == ColdFireAppKind::Debug ? "5475" : "5407";

    // Clears what an earlier call left in app, so that a failed build cannot hand back old bytes.
    app = ColdFireApp();
    app.origin = boot ? 0 : 0x40000000;
    // The 16 bytes below the entry leave room for the marker and the model word, 12 and 8 bytes
    // before it.
    app.entry = app.origin + 16;
    app.elfPath = folder + "/" + name + ".elf";
    app.binPath = folder + "/" + name + ".bin";
    const std::string log = folder + "/" + name + ".log";
    // Run appends to the log, so text from an earlier build would otherwise end up in the error
    // message.
    std::remove(log.c_str());

    std::vector<std::string> compile = {kCompiler,
                                        "-mcpu=" + cpu,
                                        "-nostdlib",
                                        "-static",
                                        "-fno-pic",
                                        "-ffreestanding",
                                        "-fno-asynchronous-unwind-tables"};
    if (options.kind == ColdFireAppKind::Debug) {
        compile.push_back("-O0");
        compile.push_back("-g");
    } else {
        compile.push_back(boot ? "-Os" : "-O2");
    }
    if (options.padBytes > 0) {
        const std::string pad = folder + "/" + name + ".pad";
        if (!WritePad(pad, options.padBytes)) {
            error = "cannot write " + pad;
            return false;
        }
        // The quotes are part of the macro's value and make it a string literal in the C source.
        // No shell takes part that would strip them.
        compile.push_back("-DAPP_PAD_FILE=\"" + pad + "\"");
    }
    compile.insert(compile.end(),
                   {"-T", data + "/coldfireapp.ld", "-Wl,--defsym=APP_ORIGIN=" + Hex(app.origin),
                    "-Wl,--defsym=APP_MARKER=" + Hex(marker),
                    "-Wl,--defsym=APP_MODEL_WORD=" + Hex(modelWord), "-Wl,--build-id=none",
                    "-Wl,--no-warn-rwx-segments", "-o", app.elfPath, data + "/coldfireapp.c"});
    if (!Run(compile, log)) {
        std::vector<uint8_t> text;
        ReadWholeFile(log, text);
        error = Join(compile) + "\n" + std::string(text.begin(), text.end());
        return false;
    }
    std::vector<std::string> objcopy = {kObjcopy, "-O", "binary", app.elfPath, app.binPath};
    // The binary is read only after objcopy succeeded.
    if (!Run(objcopy, log) || !ReadWholeFile(app.binPath, app.flat)) {
        std::vector<uint8_t> text;
        ReadWholeFile(log, text);
        error = Join(objcopy) + "\n" + std::string(text.begin(), text.end());
        return false;
    }
    return true;
}

std::string MakeTestFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp fills in the X characters within the buffer. A failure is reported as an empty
    // string, which callers have to check.
    if (mkdtemp(buffer.data()) == nullptr)
        return std::string();
    return std::string(buffer.data());
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // These iterators take the raw bytes without skipping white space. The old contents of bytes
    // are replaced, and an empty file succeeds with no bytes.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
