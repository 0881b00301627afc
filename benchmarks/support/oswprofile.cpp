// The settings of a quiet osw for the benchmarks.
#include "oswprofile.h"

#include <fstream>

namespace benchsupport
{

// The folder must already exist, since a stream creates a file but not its directory. Files of the
// same names are overwritten.
void WriteQuietOswProfile(const std::string& folder, const std::string& sdkFolder)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // sdkFolder goes between the quotes as it stands, with no escaping.
    std::ofstream(folder + "/machine.reg")
        << "Windows Registry Editor Version 5.00\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2]\r\n"
        << "\"cygdrive prefix\"=\"/cygdrive\"\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/]\r\n"
        << "\"native\"=\"/\"\r\n\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Cygnus Solutions\\Cygwin\\mounts v2\\/Ostrakine.sdk]\r\n"
        << "\"native\"=\"" << sdkFolder << "\"\r\n";
    std::ofstream(folder + "/user.reg")
        << "Windows Registry Editor Version 5.00\r\n\r\n"
        << "[HKEY_CURRENT_USER\\Software\\Pellwick\\Ostrakine Development Environment\\Settings"
           "\\Options]\r\n"
        << "\"ShowSplash\"=dword:00000000\r\n\r\n"
        << "[HKEY_CURRENT_USER\\Software\\Pellwick\\Ostrakine Development Environment\\Tip]\r\n"
        << "\"StartUp\"=dword:00000000\r\n\r\n";
}

} // namespace benchsupport
