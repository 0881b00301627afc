// Brings the current user's settings up to date with the kit installed on the machine.
#pragma once

#include <cstddef>

// Exit codes of ostrastart, one for each step that can fail.
enum InitializerExit : int {
    InitOk = 0,
    InitNoKitMount = 1,       // the machine has no Cygwin mount "/Ostrakine.sdk"
    InitNoMachineKey = 2,     // the machine has no key "Software\Pellwick"
    InitNoUserKey = 3,        // the user's "Software\Pellwick" cannot be opened, made or saved
    InitNoMachineVersion = 4, // the machine's "Version" is missing or longer than 4 bytes
};

class CSettingsInitializer
{
  public:
    // The registry keys that the initializer reads and changes.
    static constexpr const char* KitMountKey =
        "Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk";
    static constexpr const char* UserMountsKey = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";
    static constexpr const char* CompanyKey = "Software\\Pellwick";
    static constexpr const char* UserInterfaceKey =
        "Ostrakine Development Environment\\User Interface";
    static constexpr const char* KeyboardKey = "BCGKeyboard-0";
    static constexpr const char* ToolkitSettingsKey = "Ostrakine Toolkit\\Settings";
    // The room that the mount's "native" folder is read into.
    static constexpr size_t NativePathRoom = 260;

    // Runs every step in order and gives the exit code.
    int Run();
};
