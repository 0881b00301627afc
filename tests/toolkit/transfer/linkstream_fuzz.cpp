// Feeds arbitrary bytes from the unit's side of a pseudo-terminal into the packet link: the
// listener's sync hunting and packet assembly and the owner's reassembly must take anything.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "linktestsupport.h"

using namespace linktest;

namespace
{

// Ends every input: zeros finish any packet begun (and are skipped as lengths after that), the
// sync pair ends a hunt (or is read as a packet of an unknown type, which drops a partial
// message), and then one whole message that the harness waits for.
const Bytes kSentinelMessage{'E', 'N', 'D', '-', 'O', 'F', '-', 'I', 'N', 'P', 'U', 'T'};

class FuzzLink : public CSerialParser
{
  public:
    ~FuzzLink() override { StopLink(); }
    bool sawSentinel = false;
    size_t messages = 0;

  protected:
    void OnMessage(const uint8_t* message, size_t length) override
    {
        if (length > LINK_MAX_MESSAGE)
            std::abort();
        ++messages;
        sawSentinel = length == kSentinelMessage.size() &&
                      std::memcmp(message, kSentinelMessage.data(), length) == 0;
    }
};

struct Harness {
    Pty pty;
    // Takes whatever the host wrote, so its writes never wait.
    void DrainHost() const
    {
        uint8_t buf[4096];
        while (read(pty.Master(), buf, sizeof buf) > 0) {
        }
    }
    std::unique_ptr<ScopedPortName> name;
    Harness()
    {
        if (!pty.Ok()) {
            std::fprintf(stderr, "linkstream_fuzz: no pseudo-terminal\n");
            std::abort();
        }
        name = std::make_unique<ScopedPortName>(5, pty.Device());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size > 8192)
        return 0;
    Bytes wire(data, data + size);
    wire.insert(wire.end(), 31, 0x00);
    wire.insert(wire.end(), {0x02, 0xFF});
    Bytes sentinel = Packets(kSentinelMessage);
    wire.insert(wire.end(), sentinel.begin(), sentinel.end());

    FuzzLink link;
    OwnerQueue owner;
    if (!link.StartLink(owner.Owner(), "COM5"))
        std::abort();
    // Something to send, so acknowledgements in the input have work to do.
    uint8_t hello[40] = {CMD_HELLO};
    link.Send(hello, sizeof hello);

    // The terminal holds a few kilobytes; write in pieces while the owner keeps draining.
    size_t at = 0;
    while (at < wire.size()) {
        ssize_t n = write(harness.pty.Master(), wire.data() + at, wire.size() - at);
        if (n > 0)
            at += static_cast<size_t>(n);
        owner.PumpFor(link, n > 0 ? 0 : 2);
        harness.DrainHost();
    }
    if (!owner.Pump(
            link, [&] { return link.sawSentinel; }, 5000)) {
        std::fprintf(stderr, "linkstream_fuzz: the closing message never arrived\n");
        std::abort();
    }
    link.StopLink();
    harness.DrainHost();
    return 0;
}
