// The operating-system side of the serial ports: "COM<n>" names resolved to devices, opened raw
// and locked for one user at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace serialdevice
{

// Error numbers that the ports report in place of errno where callers tell them apart.
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2; // no such port
constexpr uint32_t ERROR_ACCESS_DENIED = 5;  // another program holds the port

// The device of a port name "COM<n>" (n from 1 to 256, the letters in any case): the environment
// variable OSTRAKINE_COM<n> when set and not empty, else the HKCU value "COM<n>" under
// "Software\Pellwick\Ports" when set, else /dev/ttyS<n-1>. Empty for any other name.
std::string ResolvePortName(std::string_view name);

// What OpenPort does to the device's settings.
enum class PortSetup {
    Raw,  // full raw mode, 57600 8N1
    Keep, // as they are (a probe)
};

// Opens the device of a port name for reading and writing, non-blocking, without making it the
// controlling terminal; takes an exclusive flock (so a second open fails, for root as well); with
// PortSetup::Raw puts it into full raw mode (no flow control characters, no translation, no
// signals, no echo) at 57600 baud 8N1 with the receiver on and modem lines ignored. Result 0 with
// the descriptor, else ERROR_FILE_NOT_FOUND (no such name or device), ERROR_ACCESS_DENIED (locked
// or held exclusively by another) or errno.
uint32_t OpenPort(std::string_view name, int* fd, PortSetup setup = PortSetup::Raw);

// Releases the lock and closes the descriptor.
void ClosePort(int fd);

} // namespace serialdevice
