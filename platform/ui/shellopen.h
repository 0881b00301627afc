// Opening documents and addresses with the desktop's opener, and starting programs without a shell.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class QObject;

struct CShellResult {
    bool started = false; // the opener's process could be started
    int errorNumber = 0;  // errno of a failed start
    int exitStatus = -1;  // the opener's exit status; 0 when it is still running (it took over)
    bool Succeeded() const { return started && exitStatus == 0; }
};

// Opens target with "xdg-open" (found on PATH, target as its own argument, never through a shell)
// and waits at most waitMs for its exit status. An opener still running then is taken as having
// opened the target; it is reaped in the background.
CShellResult ShellOpen(const std::string& target, int waitMs = 5000);

// ShellOpen on a thread of its own, so that the window that asked goes on at once. done, when
// given, runs later on the user-interface thread with the result, unless context is gone by then.
void ShellOpenAsync(const std::string& target, QObject* context = nullptr,
                    std::function<void(const CShellResult&)> done = {});

// Starts argv[0] (the path exactly as given) with the arguments, standard input from /dev/null, in
// a new session, inheriting no descriptor but the standard ones. Gives the process id, or -1 with
// errorNumber set. The process is reaped in the background; nobody waits for it.
pid_t SpawnDetached(const std::vector<std::string>& argv, int* errorNumber = nullptr);
