// A child for the process tests: reports what it was given (arguments, standard input, working
// directory, session, descriptors) and can sleep, start a grandchild or end with a given code.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Carries out its arguments from left to right as small commands, so one command line can combine
// several and their order matters. Words it does not know are skipped. The exit code is only
// remembered when its argument is met and is returned after everything else has run.
int main(int argc, char** argv)
{
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("exit=", 0) == 0) {
            exitCode = std::atoi(arg.c_str() + 5);
        } else if (arg.rfind("sleep=", 0) == 0) {
            usleep(static_cast<useconds_t>(std::atoi(arg.c_str() + 6)) * 1000);
        } else if (arg == "grandchild") {
            const pid_t pid = fork();
            if (pid == 0) {
                // The grandchild keeps its inherited descriptors open for 30 seconds. It leaves
                // through _exit, which does not flush the copied stdio buffer, so text pending at
                // the fork is not printed twice.
                sleep(30);
                _exit(0);
            }
            std::printf("grandchild=%d\n", static_cast<int>(pid));
            std::fflush(stdout);
        } else if (arg == "report") {
            char c;
            // This blocks while standard input is open but silent; 0 means its end was reached.
            const ssize_t n = read(0, &c, 1);
            std::printf("stdin=%s\n", n == 0 ? "eof" : n < 0 ? "error" : "data");
            std::printf("session=%s\n", getsid(0) == getpid() ? "own" : "inherited");
            std::printf("group=%s\n", getpgrp() == getpid() ? "own" : "inherited");
            char cwd[4096];
            std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            int extra = 0;
            if (DIR* dir = opendir("/proc/self/fd")) {
                while (dirent* entry = readdir(dir)) {
                    const int fd = std::atoi(entry->d_name);
                    // The listing includes the descriptor opendir itself uses, so that one is left
                    // out.
                    if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(dir))
                        ++extra;
                }
                closedir(dir);
            }
            std::printf("extrafds=%d\n", extra);
            std::fflush(stdout);
            std::fprintf(stderr, "to stderr\n");
        } else if (arg == "args") {
            // What follows is data: "args exit=3" prints "[exit=3]" and still ends with 0.
            for (int j = i + 1; j < argc; ++j)
                std::printf("[%s]", argv[j]);
            std::printf("\n");
            break;
        }
    }
    std::fflush(stdout);
    return exitCode;
}
