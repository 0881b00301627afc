// Fuzz target of the build filter: any bytes that a child may write into the build's pipe. The
// records must be those that the thirteen expressions alone give, line by line.
#include "buildoutputfilter.h"
#include "buildtestsupport.h"

#include <boost/regex.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{

// Feeds one fuzz input through a real pipe into CBuildOutputFilter and compares the records it
// reports with a second, simpler computation in Expected. The sink counts the lines in the
// receiver's m_lines, and the receiver uses that count to check a record's index before storing
// it. The comparison comes after Wait, when the input has been closed and the run is over. Any
// broken rule ends in abort, which the fuzzer sees as a crash.
class CCheckingReceiver : public COutputInfoReceiver
{
  public:
    void AddOutputInfo(const COutputInfo& info) override
    {
        // Every record belongs to a line of the view and has a kind.
        if (info.kind < 0 || info.kind > 3 || info.item < 0 || info.item >= m_lines)
            std::abort();
        // The file name is not stored, so the comparison covers kind, line index, line number and
        // text only.
        m_records.emplace_back(info.kind, info.item, info.line, info.text);
    }
    void ClearOutputInfos() override {}
    int m_lines = 0;
    std::vector<std::tuple<int, int, int, std::string>> m_records;
};

// The records of the bytes as the expressions alone give them, tried in order on every line.
std::vector<std::tuple<int, int, int, std::string>> Expected(const uint8_t* data, size_t size)
{
    // Static, so the thirteen expressions are compiled once and shared by later inputs.
    static const std::array<boost::regex, 13> patterns = [] {
        std::array<boost::regex, 13> compiled;
        for (size_t i = 0; i < compiled.size(); ++i)
            compiled[i].assign(CBuildOutputFilter::s_patterns[i],
                               boost::regex::normal | boost::regex::icase);
        return compiled;
    }();
    std::vector<std::tuple<int, int, int, std::string>> records;
    // The record waiting to be reported; kind -1 means there is none yet.
    std::tuple<int, int, int, std::string> pending{-1, -1, -1, ""};
    int item = -1;
    auto classify = [&](const std::string& line) {
        // Unrecognised lines count too, which keeps the index equal to the one the sink hands out.
        ++item;
        boost::smatch m;
        int found = -1;
        for (int i = 0; i < 13 && found < 0; ++i) {
            // Boost throws when a search grows too complex. That pattern then counts as not
            // matching and the next one is tried.
            try {
                if (boost::regex_search(line, m, patterns[i]))
                    found = i;
            } catch (const std::exception&) {
            }
        }
        if (found < 0)
            return;
        // A recognised line releases the record before it; an unrecognised one has already
        // returned and leaves it waiting.
        if (std::get<0>(pending) >= 0)
            records.push_back(pending);
        auto number = [&](int group) { return std::atoi(m[group].str().c_str()); };
        if (found == 0)
            pending = {3, item, number(2), ""};
        else if (found <= 5)
            pending = {0, item, 0, ""};
        else if (found == 6 || found == 8)
            pending = {found == 6 ? 2 : 1, item, number(2), m[3].str()};
        else if (found == 7 || found == 9)
            pending = {found == 7 ? 2 : 1, item, number(3), m[4].str()};
        else
            pending = {1, item, 0, ""};
    };
    std::string line;
    bool afterLineEnd = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r' || c == '\n') {
            // Only the first of several line ends closes a line: "a\r\n\nb" gives "a" and "b". At
            // the start of the input the flag is false, so a leading line end gives one empty
            // line.
            if (!afterLineEnd)
                classify(line);
            line.clear();
            afterLineEnd = true;
        } else {
            line.push_back(c);
            afterLineEnd = false;
        }
    }
    if (!line.empty())
        classify(line);
    // No further line will release the last record, so it is added here.
    if (std::get<0>(pending) >= 0)
        records.push_back(pending);
    return records;
}

class CCountingSink : public COutputLineSink
{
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
        // A pipe may take fewer bytes than offered, so the loop goes on from what was accepted.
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
    if (receiver.m_records != Expected(data, size))
        std::abort();
    return 0;
}
