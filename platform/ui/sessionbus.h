// The desktop's message bus, which Qt asks for while the first window is built (for a menu bar
// shown by the desktop and for accessibility).
#pragma once

#include <string>
#include <vector>

// Whether the message-bus library could reach a session bus: its address is given, a bus socket
// is in the user's runtime folder, or the launcher that starts a bus for the display is in one of
// launcherFolders. address and runtimeFolder are null when not set; an address set to nothing
// counts as given (the library reads it and looks no further).
bool SessionBusMayBeReachable(const char* address, const char* runtimeFolder,
                              const std::vector<std::string>& launcherFolders);

// Where the library looks for the launcher: its own folder, then the search path (path, or the
// system's default path when null).
std::vector<std::string> BusLauncherFolders(const char* path);

// Settles Qt's one attempt at the session bus at once where no bus can be reached: the library
// would otherwise fork the process to run a launcher that is not there, which costs a process of
// this size milliseconds before its first window. Call once, after the application object is made
// and before threads of one's own run; the environment is left as it was.
void SkipUnreachableSessionBus();
