// The operating-system side of the serial ports: name resolution, raw mode and the port lock.
#include "serialdevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "registrystore.h"

namespace serialdevice
{

namespace
{

// The number n of "COM<n>", or 0.
int PortNumber(std::string_view name)
{
    // "COM" plus one to three digits. The bound also keeps the number below at 999 or less, so the
    // sum cannot overflow.
    if (name.size() < 4 || name.size() > 6)
        return 0;
    for (int i = 0; i < 3; ++i) {
        char c = name[static_cast<size_t>(i)];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != "COM"[i])
            return 0;
    }
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    // A leading zero is refused, so "COM01" is no second spelling of "COM1". Names such as
    // "COM257" pass the length check and end here.
    if (name[3] == '0' || n < 1 || n > 256)
        return 0;
    return n;
}

// Maps errno from open, tcgetattr and tcsetattr to the port errors. EIO needs its own case: its
// Linux value is 5, the same as ERROR_ACCESS_DENIED, and a dead node would otherwise look like a
// busy port.
uint32_t OpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO: // a serial device node without a port behind it
        return ERROR_FILE_NOT_FOUND;
    case EBUSY: // another program opened the terminal for itself alone (TIOCEXCL)
        return ERROR_ACCESS_DENIED;
    default:
        return static_cast<uint32_t>(error);
    }
}

} // namespace

std::string ResolvePortName(std::string_view name)
{
    int n = PortNumber(name);
    if (n == 0)
        return {};
    // Rebuilt from the number, so "com3" and "COM3" look up the same variable and registry value.
    std::string value = "COM" + std::to_string(n);
    if (const char* env = std::getenv(("OSTRAKINE_" + value).c_str()); env && *env)
        return env;
    if (auto stored = registry::GetString(RegHive::CurrentUser, "Software\\Pellwick\\Ports", value);
        stored && !stored->empty())
        return *stored;
    return "/dev/ttyS" + std::to_string(n - 1);
}

uint32_t OpenPort(std::string_view name, int* fd, PortSetup setup)
{
    *fd = -1;
    std::string device = ResolvePortName(name);
    if (device.empty())
        return ERROR_FILE_NOT_FOUND;
    int f = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return OpenError(errno);
    // The lock comes before any change to the settings, so an opener that loses here leaves the
    // holder's line as it was. LOCK_NB makes it fail at once instead of waiting.
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(f);
        return error == EWOULDBLOCK ? ERROR_ACCESS_DENIED : static_cast<uint32_t>(error);
    }
    // A serial device node whose driver found no port behind it is no port.
    serial_struct serial{};
    // A device that does not support this request, such as a pseudo terminal, is let through;
    // tcgetattr then decides whether it is a terminal.
    if (ioctl(f, TIOCGSERIAL, &serial) == 0 && serial.type == PORT_UNKNOWN) {
        close(f);
        return ERROR_FILE_NOT_FOUND;
    }
    termios tio{};
    if (tcgetattr(f, &tio) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        close(f);
        return OpenError(error);
    }
    if (setup == PortSetup::Keep) {
        *fd = f;
        return 0;
    }
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    // CSIZE is a field of several bits, so it is cleared before CS8 is set.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With both at zero, a read waits neither for a byte count nor for a timer.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    if (tcsetattr(f, TCSANOW, &tio) != 0) {
        int error = errno;
        close(f);
        return OpenError(error);
    }
    *fd = f;
    return 0;
}

void ClosePort(int fd)
{
    if (fd < 0)
        return;
    // Unlocking explicitly frees the port even while a duplicate of the descriptor, for example in
    // a forked child, is still open; close alone would not.
    flock(fd, LOCK_UN);
    close(fd);
}

} // namespace serialdevice
