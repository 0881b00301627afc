// Fuzz target of the build filter: any bytes that a child may write into the build's pipe.
#include "buildoutputfilter.h"
#include "buildtestsupport.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

class CCheckingReceiver : public COutputInfoReceiver {
public:
    void AddOutputInfo(const COutputInfo& info) override
    {
        // Every record belongs to a line of the view and has a kind.
        if (info.kind < 0 || info.kind > 3 || info.item < 0 || info.item >= m_lines)
            std::abort();
    }
    void ClearOutputInfos() override {}
    int m_lines = 0;
};

class CCountingSink : public COutputLineSink {
public:
    explicit CCountingSink(CCheckingReceiver& receiver) : m_receiver(receiver) {}
    int AddLine(const std::string& line, int) override
    {
        if (line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        return m_receiver.m_lines++;
    }
    void SetItemImage(int, int) override {}
    void Clear() override {}

private:
    CCheckingReceiver& m_receiver;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    buildtest::SeedMounts();
    CCheckingReceiver receiver;
    CCountingSink sink(receiver);
    CBuildOutputFilter filter;
    int writeEnd = -1;
    if (!filter.StartFilter(writeEnd, &receiver, &sink, false, 0))
        std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(writeEnd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(writeEnd);
    filter.Wait(0xFFFFFFFFu);
    filter.CloseHandle();
    if (filter.GetSummary().rfind("Results: ", 0) != 0)
        std::abort();
    return 0;
}
