// Tests of the MIDI application file: expected files, an independent parser, round trips, refusals.
#include "midifile.h"

#include "appimagecompare.h"
#include "coldfireapp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace
{

// The directory comes from a build-time macro that must expand to a string literal. The expected
// files are read from its midi folder under names like image113.mid, where the number is the image
// size.
const std::string kData = OSTRAKINE_TEST_DATA;

// The record behind the expected files of data/midi: a debug application for the IMFS model whose
// image byte i is (i * 37 + 0x80) modulo 256.
CAppImage ExpectedImage(uint32_t size)
{
    // The addresses and sizes agree with each other: text 0x800, data 0x100 and bss 0x40 laid out
    // from 0x40000000 end at 0x40000940, the value of m_bssEnd. Changing one field changes the
    // header text, and the expected files then no longer match.
    CAppImage image;
    ResetAppImage(image);
    image.m_kind = IMAGE_KIND_DEBUG;
    image.m_model = MODEL_IMFS;
    image.m_osBuild = 0x0105;
    image.m_imageSize = size;
    image.m_lowAddress = 0x40000000;
    image.m_highAddress = 0x40001000;
    image.m_entry = 0x40000010;
    image.m_textSize = 0x800;
    image.m_dataSize = 0x100;
    image.m_bssSize = 0x40;
    image.m_textAddress = 0x40000000;
    image.m_bssEnd = 0x40000940;
    image.m_checksum = 0x12345678;
    // One byte more than the size is allocated, so the size 0 image still has a real buffer behind
    // it. The fill starts 0x80, 0xA5, 0xCA, so many bytes have their high bit set and the packing
    // into 7-bit data is really exercised.
    image.m_image.reset(new uint8_t[size + 1]);
    for (uint32_t i = 0; i < size; ++i)
        image.m_image[i] = static_cast<uint8_t>(i * 37 + 0x80);
    // The header text is derived from the fields above, so this has to come after the last of them
    // is set.
    MakeImageHeader(image, image.m_header);
    return image;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Prints up to 16 bytes before the offset and 16 from it on, with "[" in front of the byte at the
// offset. If the offset equals the size, as when one file is the beginning of the other, no byte
// is marked.
std::string HexAround(const std::vector<uint8_t>& bytes, size_t at)
{
    std::ostringstream text;
    // The offset is unsigned, so subtracting 16 from a smaller one would wrap round to a huge
    // start.
    const size_t from = at >= 16 ? at - 16 : 0;
    for (size_t i = from; i < bytes.size() && i < at + 16; ++i) {
        // Two hex digits, a space and the terminating zero fill the four characters exactly.
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", bytes[i]);
        text << (i == at ? "[" : "") << pair;
    }
    return text.str();
}

// Compares two files byte for byte and shows where they part.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                     const std::vector<uint8_t>& expected)
{
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Both ends must be reached together. A file that merely begins with the other one fails here,
    // and the reported offset is then the shorter size.
    if (at == actual.size() && at == expected.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "files differ at offset " << at << " (sizes " << actual.size() << " and "
           << expected.size() << ")\n  written:  " << HexAround(actual, at)
           << "\n  expected: " << HexAround(expected, at);
}

// Keeps the posts in the order they came. There is no lock, so a test that runs the writer on
// another thread may look at m_posts only after joining it.
class RecordingProgress : public CMidiProgress
{
  public:
    void PostMidiProgress(uint32_t code, uint32_t value) override
    {
        m_posts.emplace_back(code, value);
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_posts;
};

class MidiFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_folder = MakeTestFolder("midifile");
        // The tests build their paths as m_folder plus "/name", so an empty folder name would
        // point at the root directory. A fatal failure in SetUp keeps the test body from running.
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string m_folder;
};

TEST_F(MidiFileTest, WritesTheExpectedFilesForTinyImages)
{
    // Every file goes to the same path, a shorter one after a longer one: the writer replaces
    // what was there.
    for (uint32_t size : {113u, 0u, 112u, 7u}) {
        SCOPED_TRACE("image of " + std::to_string(size) + " bytes");
        const CAppImage image = ExpectedImage(size);
        const std::string path = m_folder + "/out.mid";
        RecordingProgress progress;
        ASSERT_TRUE(WriteMidiFile(path, image, &progress));
        EXPECT_TRUE(SameBytes(ReadFile(path),
                              ReadFile(kData + "/midi/image" + std::to_string(size) + ".mid")));

        // A data event carries up to 112 image bytes, so the count is the size divided by 112 and
        // rounded up: 0 gives 0, 7 and 112 give 1, 113 gives 2. The posts are one start holding
        // that count, one step for each event and one end, hence the two extra.
        const uint32_t events = (size + 111) / 112;
        ASSERT_EQ(progress.m_posts.size(), events + 2);
        EXPECT_EQ(progress.m_posts.front(), std::make_pair(MIDI_PROGRESS_START, events));
        for (uint32_t i = 1; i <= events; ++i)
            EXPECT_EQ(progress.m_posts[i], std::make_pair(MIDI_PROGRESS_STEP, 0u));
        EXPECT_EQ(progress.m_posts.back(), std::make_pair(MIDI_PROGRESS_END, 0u));
    }
}

// One line of midicsv's output, split at the commas.
std::vector<std::string> CsvFields(const std::string& line)
{
    // Leading blanks are dropped from each field, and quotes are kept as part of the text. A comma
    // inside a quoted string would split it as well, which does not matter for the one title these
    // files hold.
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        size_t first = field.find_first_not_of(' ');
        fields.push_back(first == std::string::npos ? "" : field.substr(first));
    }
    return fields;
}

// Returns one row of fields per output line. Error messages are merged into the same stream, so
// they turn up as rows too, and it is the flag that tells whether the command succeeded.
std::vector<std::vector<std::string>> RunMidicsv(const std::string& path, bool& ran)
{
    std::vector<std::vector<std::string>> rows;
    const std::string command = "midicsv '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ran = pipe != nullptr;
    if (!ran)
        return rows;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        // A line longer than the buffer arrives in several pieces, so text is gathered until a
        // newline closes the row. Text after the last newline is not returned.
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            rows.push_back(CsvFields(line));
            line.clear();
        }
    }
    // The flag first meant that the pipe opened; now it means that the command also ended with
    // exit status 0.
    ran = pclose(pipe) == 0;
    return rows;
}

TEST_F(MidiFileTest, IndependentParserSeesAFormat0FileOfSystemExclusiveEvents)
{
    // The first probe fails if the tool exits with an error for this option even though it is
    // installed, so the second asks the shell whether the command exists. Only when both fail is
    // the test skipped.
    if (std::system("midicsv --help >/dev/null 2>&1") != 0 &&
        std::system("command -v midicsv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "midicsv is not installed";
    // 127 full blocks and a short one: the counters wrap from 126 to 1.
    const uint32_t size = 127 * 112 + 5;
    const CAppImage image = ExpectedImage(size);
    const std::string path = m_folder + "/long.mid";
    ASSERT_TRUE(WriteMidiFile(path, image, nullptr));

    bool ran = false;
    auto rows = RunMidicsv(path, ran);
    ASSERT_TRUE(ran) << "midicsv refused the file";
    ASSERT_GE(rows.size(), 8u);
    // Format 0, one track, 384 ticks to the quarter note. With the tempo below of 375000
    // microseconds per quarter note, a tick lasts about 0.98 ms, so the 64 ticks before a data
    // event are 62.5 ms.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "0", "Header", "0", "1", "384"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "0", "Start_track"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "0", "Title_t", "\"Ostrakine App\""}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "0", "Time_signature", "4", "2", "24", "8"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"1", "0", "Tempo", "375000"}));

    const size_t dataEvents = 128;
    // Five rows of track prefix, the header event, 128 data events, the end event and two closing
    // rows make 137. The check is fatal because the code below indexes rows up to 136.
    ASSERT_EQ(rows.size(), 5 + 1 + dataEvents + 1 + 2);
    long time = 0;
    // midicsv gives absolute times while the file stores deltas, so the lambda adds each delta to
    // the shared time and must be called in file order. A row holds track, time, type and length,
    // then the bytes: six of prefix at 4 to 9, the kind at 10, the data, the checksum and F7. The
    // fatal checks leave only the lambda, not the test.
    auto checkSysex = [&](const std::vector<std::string>& row, long delta, size_t length,
                          int kind) {
        time += delta;
        ASSERT_GE(row.size(), 4u);
        EXPECT_EQ(row[1], std::to_string(time));
        EXPECT_EQ(row[2], "System_exclusive");
        EXPECT_EQ(row[3], std::to_string(length));
        // midicsv lists the event's bytes after F0 up to and including F7.
        ASSERT_EQ(row.size(), 4 + length);
        const std::vector<std::string> prefix = {"0", "126", "85", "1", "127", "127"};
        EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.begin() + 10), prefix);
        EXPECT_EQ(row[10], std::to_string(kind));
        EXPECT_EQ(row.back(), "247");
        int sum = 0;
        // The checksum covers the prefix, the kind and the data, but neither itself nor F7. For
        // the end event, which has no data, the sum is 0 + 126 + 85 + 1 + 127 + 127 + 127 = 593,
        // and 593 modulo 128 is 81.
        for (size_t i = 4; i + 2 < row.size(); ++i)
            sum += std::stoi(row[i]);
        EXPECT_EQ(std::stoi(row[row.size() - 2]), sum % 128);
    };
    // Length 137 is 6 prefix bytes, the kind, 128 header characters, the checksum and F7.
    checkSysex(rows[5], 127, 137, 0);
    for (size_t i = 0; i < dataEvents; ++i) {
        SCOPED_TRACE("data event " + std::to_string(i + 1));
        // A full block of 112 bytes packs into 16 groups of 8, which is 128 bytes and again gives
        // length 137. The last 5 bytes are filled up to one group of 7, packed into 8, so its
        // length is 6 + 1 + 8 + 2 = 17.
        checkSysex(rows[6 + i], 64, i + 1 < dataEvents ? 137 : 17, static_cast<int>(i % 126 + 1));
    }
    // Data event 127 is checked against a literal as well, so the wrap does not rest on the same
    // formula that the loop uses.
    EXPECT_EQ(rows[6 + 126][10], "1");
    checkSysex(rows[6 + dataEvents], 127, 9, 127);
    // By now the time is 127 + 128 * 64 + 127 = 8446, so the track ends at tick 9582.
    EXPECT_EQ(rows[7 + dataEvents],
              (std::vector<std::string>{"1", std::to_string(time + 1136), "End_track"}));
    EXPECT_EQ(rows[8 + dataEvents], (std::vector<std::string>{"0", "0", "End_of_file"}));
}

void ExpectSameImage(const CAppImage& back, const CAppImage& image)
{
    EXPECT_EQ(back.HeaderText(), image.HeaderText());
    ExpectSameHeaderFields(back, image);
    // Fatal, since the comparison below reads through the pointer. Only m_imageSize bytes are
    // compared, so whatever the buffers hold beyond the image does not count.
    ASSERT_NE(back.m_image, nullptr);
    EXPECT_EQ(std::memcmp(back.m_image.get(), image.m_image.get(), image.m_imageSize), 0);
}

TEST_F(MidiFileTest, RealApplicationsSurviveAWriteOnAWorkerThreadAndARead)
{
    if (!HaveColdFireTools())
        GTEST_SKIP() << "the m68k cross tools (gcc-m68k-linux-gnu) are not installed";
    struct Case {
        const char* name;
        ColdFireAppKind kind;
        size_t pad;
    };
    const Case cases[] = {
        {"debug", ColdFireAppKind::Debug, 0},
        {"release", ColdFireAppKind::Release, 70000},
        {"boot", ColdFireAppKind::Boot, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColdFireAppOptions options;
        options.kind = c.kind;
        options.padBytes = c.pad;
        options.osBuild = 0x0203;
        ColdFireApp app;
        std::string error;
        ASSERT_TRUE(BuildColdFireApp(m_folder, c.name, options, app, error)) << error;
        CAppImage image;
        ASSERT_TRUE(LoadAppFile(app.elfPath, image, MidiFiles::Refused));

        // The saving dialog runs the writer on its own thread.
        const std::string path = m_folder + "/" + c.name + ".mid";
        RecordingProgress progress;
        bool written = false;
        // The lambda works on the test's own variables by reference. The join makes the worker's
        // writes to them visible here, so nothing below needs a lock.
        std::thread worker([&] { written = WriteMidiFile(path, image, &progress); });
        worker.join();
        ASSERT_TRUE(written);
        ASSERT_FALSE(progress.m_posts.empty());
        // The value of the start post is the number of data events, worked out from the size that
        // the loader found, because the size of a built application is not known beforehand.
        EXPECT_EQ(progress.m_posts.front().second, (image.m_imageSize + 111) / 112);
        EXPECT_EQ(progress.m_posts.size(), progress.m_posts.front().second + 2);

        CAppImage back;
        // The same file is tried twice: the loader must turn a MIDI file away when told to refuse
        // them, and take it when they are allowed.
        EXPECT_FALSE(LoadAppFile(path, back, MidiFiles::Refused));
        ASSERT_TRUE(LoadAppFile(path, back, MidiFiles::Allowed));
        ExpectSameImage(back, image);
    }
}

TEST_F(MidiFileTest, WriteFailuresAreReportedAsFailures)
{
    const CAppImage image = ExpectedImage(1000);
    RecordingProgress progress;
    // The folder does not exist, so the output cannot be created. No post at all shows that the
    // writer announces its start only once it has a file to write to.
    EXPECT_FALSE(WriteMidiFile(m_folder + "/missing/out.mid", image, &progress));
    EXPECT_TRUE(progress.m_posts.empty());

    // A device that takes no bytes: the file is created but nothing can be written.
    if (std::filesystem::exists("/dev/full")) {
        // Every write to this device fails for lack of space. Here the writer has already posted
        // its start, so what counts is that no end post follows.
        EXPECT_FALSE(WriteMidiFile("/dev/full", image, &progress));
        ASSERT_FALSE(progress.m_posts.empty());
        EXPECT_EQ(progress.m_posts.front().first, MIDI_PROGRESS_START);
        EXPECT_NE(progress.m_posts.back(), std::make_pair(MIDI_PROGRESS_END, 0u));
    }

    // A saving dialog closed while the writer runs stops it after the current data event.
    struct Cancelling : RecordingProgress {
        // The 1000 byte image needs 9 data events. After the start and two steps there are three
        // posts, so the write is called off with 7 events still to go.
        bool IsMidiWriteCancelled() const override { return m_posts.size() >= 3; }
    } cancelling;
    EXPECT_FALSE(WriteMidiFile(m_folder + "/cancelled.mid", image, &cancelling));
    EXPECT_EQ(cancelling.m_posts.size(), 3u);
    EXPECT_EQ(cancelling.m_posts.back(), std::make_pair(MIDI_PROGRESS_STEP, 0u));

    // Neither a cancelled nor a failed write leaves a truncated file: the one that was there
    // stays as it was, a new one never appears, and the writer's own file is gone.
    const std::string existing = m_folder + "/existing.mid";
    {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the writer runs.
        std::ofstream(existing) << "keep me";
    }
    // The number of posts decides when this object cancels. With the three old posts left in it,
    // it would report a cancelled write from the very beginning.
    cancelling.m_posts.clear();
    EXPECT_FALSE(WriteMidiFile(existing, image, &cancelling));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/cancelled.mid"));
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    std::vector<std::string> names;
    // Listing the whole folder also catches a leftover under a name the test does not know.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"existing.mid"});

    // A link is followed: the file it names gets the new contents, the link stays.
    const std::string link = m_folder + "/link.mid";
    std::filesystem::create_symlink(existing, link);
    // Replacing the path itself would turn the link into an ordinary file. The size check shows
    // that the new contents went to the target: the 1000 image bytes alone pack into 1144, against
    // the 7 characters of the old text.
    EXPECT_TRUE(WriteMidiFile(link, image, nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_GT(std::filesystem::file_size(existing), 1000u);
    std::filesystem::remove(link);
    std::filesystem::remove(existing);

    // An image whose header text is not text cannot go into system-exclusive data.
    CAppImage broken = ExpectedImage(10);
    // 0xC1 has its high bit set, and bytes inside a system-exclusive event must be below 0x80.
    broken.m_header[5] = static_cast<char>(0xC1);
    EXPECT_FALSE(WriteMidiFile(m_folder + "/broken.mid", broken, nullptr));
}

TEST(MidiWriterTest, BytesQuantitiesAndPacking)
{
    struct Case {
        const char* name;
        // Each case writes to the stream and may add to the running checksum behind the pointer;
        // the quantity cases ignore it, as lengths and delta times are not part of the sum.
        std::function<bool(std::FILE*, uint32_t*)> write;
        bool ok;
        std::vector<uint8_t> bytes;
        uint32_t sum;
    };
    // Packing writes the low seven bits of each byte, then one byte that collects the high bits,
    // bit i for byte i. Here bytes 0, 2 and 5 have theirs set, so the eighth byte is 0x01 + 0x04 +
    // 0x20 = 0x25.
    const uint8_t seven[7] = {0x80, 0x01, 0xFF, 0x7F, 0x00, 0x81, 0x40};
    // Quantities go out seven bits at a time, highest first, with 0x80 set on all but the last
    // byte: 137 is 1 * 128 + 9, so 81 09, and 1136 is 8 * 128 + 112, so 88 70. A refused write
    // leaves no byte behind and the sum untouched. The sum is not reduced here: the packed case
    // reaches 357.
    const Case cases[] = {
        {"plain byte",
         [](auto f, auto s) { return WriteMidiByte(f, 0x55, s, MidiHighBit::Refused); },
         true,
         {0x55},
         0x55},
        {"high byte refused",
         [](auto f, auto s) { return WriteMidiByte(f, 0xF0, s, MidiHighBit::Refused); },
         false,
         {},
         0},
        {"high byte allowed",
         [](auto f, auto s) { return WriteMidiByte(f, 0xF0, s, MidiHighBit::Allowed); },
         true,
         {0xF0},
         0xF0},
        {"quantity 0", [](auto f, auto) { return WriteMidiVarLen(f, 0); }, true, {0x00}, 0},
        {"quantity 127", [](auto f, auto) { return WriteMidiVarLen(f, 127); }, true, {0x7F}, 0},
        {"quantity 137",
         [](auto f, auto) { return WriteMidiVarLen(f, 137); },
         true,
         {0x81, 0x09},
         0},
        {"quantity 1136",
         [](auto f, auto) { return WriteMidiVarLen(f, 1136); },
         true,
         {0x88, 0x70},
         0},
        {"quantity 0x0FFFFFFF",
         [](auto f, auto) { return WriteMidiVarLen(f, 0x0FFFFFFF); },
         true,
         {0xFF, 0xFF, 0xFF, 0x7F},
         0},
        {"seven bytes",
         [&](auto f, auto s) { return WriteMidiPacked(f, seven, 7, s); },
         true,
         {0x00, 0x01, 0x7F, 0x7F, 0x00, 0x01, 0x40, 0x25},
         0x01 + 0x7F + 0x7F + 0x01 + 0x40 + 0x25},
        {"not a multiple of 7",
         [&](auto f, auto s) { return WriteMidiPacked(f, seven, 6, s); },
         false,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        uint32_t sum = 0;
        EXPECT_EQ(c.write(file, &sum), c.ok);
        // C requires a flush or a repositioning between writing to a stream and reading from it.
        std::fflush(file);
        std::rewind(file);
        std::vector<uint8_t> bytes;
        // The character stays an int until it has been compared, so that a byte 0xFF, which the
        // largest quantity produces, is not taken for EOF.
        for (int ch; (ch = std::fgetc(file)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(ch));
        std::fclose(file);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(sum, c.sum);
    }
}

// A MIDI application file cut into its parts, so that a test can change one event.
struct MidiParts {
    std::vector<uint8_t> head;                // 54 bytes: chunk headers and the track prefix
    std::vector<std::vector<uint8_t>> events; // each from its delta time to its F7
    std::vector<uint8_t> tail;                // the end of track

    static MidiParts Split(const std::vector<uint8_t>& file)
    {
        MidiParts parts;
        // The head is 14 bytes of file header, 8 of track chunk header and 32 of track name, time
        // signature and tempo.
        parts.head.assign(file.begin(), file.begin() + 54);
        size_t at = 54;
        // The tail is five bytes, 88 70 FF 2F 00, so the loop stops when exactly five remain. In
        // image113.mid the events begin at 54, 195, 336 and 356, and the tail at 368 of 373.
        while (at + 5 < file.size()) {
            size_t end = at;
            // Data bytes are below 0x80, so the first F7 is the event's end. The search has no
            // bound of its own: only a well-formed file may be split.
            while (file[end] != 0xF7)
                ++end;
            parts.events.emplace_back(file.begin() + at, file.begin() + end + 1);
            at = end + 1;
        }
        parts.tail.assign(file.begin() + at, file.end());
        return parts;
    }

    std::vector<uint8_t> Join() const
    {
        std::vector<uint8_t> file = head;
        for (const auto& e : events)
            file.insert(file.end(), e.begin(), e.end());
        file.insert(file.end(), tail.begin(), tail.end());
        // The track length counts what follows the first 22 bytes and is stored at offset 18,
        // highest byte first; for image113.mid it is 351, or 00 00 01 5F. Working it out again
        // means that an edit which adds or removes bytes is not refused merely for a stale track
        // length.
        const uint32_t length = static_cast<uint32_t>(file.size() - 22);
        for (int i = 0; i < 4; ++i)
            file[18 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        return file;
    }
};

// The offset of the body (the byte after the prefix) in an event of the split file.
size_t BodyAt(const std::vector<uint8_t>& event)
{
    size_t at = 0;
    // Bytes of a quantity have 0x80 set except the last, so this stops on the last byte of the
    // delta time. For a full data event, 40 F0 81 09, the result is 4 + 6 = 10, the index of the
    // kind.
    while (event[at] & 0x80)
        ++at;
    at += 2; // the last byte of the delta, F0
    while (event[at] & 0x80)
        ++at;
    return at + 1 + sizeof MIDI_SYSEX_PREFIX;
}

// Sets an event's checksum byte to the sum that its bytes give.
void Reseal(std::vector<uint8_t>& event)
{
    uint32_t sum = 0;
    // Starts at the first prefix byte, leaving out the delta time, F0 and the length, and stops
    // before the old checksum and F7.
    for (size_t i = BodyAt(event) - sizeof MIDI_SYSEX_PREFIX; i + 2 < event.size(); ++i)
        sum += event[i];
    event[event.size() - 2] = static_cast<uint8_t>(sum % 128);
}

// Tells only whether the reader takes the file; the image it builds is dropped.
bool ReadBytes(const std::vector<uint8_t>& file)
{
    CAppImage image;
    ResetAppImage(image);
    return ReadMidiImage(image, file.data(), file.size());
}

TEST(MidiReaderTest, ReadsTheExpectedFilesBack)
{
    for (uint32_t size : {0u, 7u, 112u, 113u}) {
        SCOPED_TRACE("image of " + std::to_string(size) + " bytes");
        const std::vector<uint8_t> file =
            ReadFile(kData + "/midi/image" + std::to_string(size) + ".mid");
        CAppImage back;
        ResetAppImage(back);
        ASSERT_TRUE(ReadMidiImage(back, file.data(), file.size()));
        ExpectSameImage(back, ExpectedImage(size));
    }
}

TEST(MidiReaderTest, RefusesEveryFaultyFile)
{
    const std::vector<uint8_t> good = ReadFile(kData + "/midi/image113.mid");
    // The unedited file must pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(ReadBytes(good));
    using Edit = std::function<void(std::vector<uint8_t> & file)>;
    using PartsEdit = std::function<void(MidiParts & parts)>;
    // Turns an edit of the parts into an edit of the file. The inner lambda keeps its own copy of
    // the edit, because it is called long after this call has returned. Cases that cut the file or
    // set its track length work on the raw bytes instead, as Join would write the length anew.
    auto onParts = [&](PartsEdit edit) -> Edit {
        return [edit](std::vector<uint8_t>& file) {
            MidiParts parts = MidiParts::Split(file);
            edit(parts);
            file = parts.Join();
        };
    };
    struct Case {
        const char* name;
        Edit edit;
        bool accepted;
    };
    const Case cases[] = {
        {"unchanged", [](auto&) {}, true},
        {"header checksum 7F is taken without a sum", onParts([](MidiParts& p) {
             auto& e = p.events[0];
             e[e.size() - 2] = 0x7F;
         }),
         true},
        {"a delta time of two bytes", onParts([](MidiParts& p) {
             // The one-byte delta 7F becomes 81 00, which is 128, and everything after it moves on
             // by one byte.
             auto& e = p.events[0];
             e.erase(e.begin());
             e.insert(e.begin(), {0x81, 0x00});
         }),
         true},
        {"track length beyond the file is clamped",
         [](auto& f) { f[18] = f[19] = f[20] = f[21] = 0xFF; }, true},
        {"shorter than the fixed parts", [](auto& f) { f.resize(53); }, false},
        {"format 1", [](auto& f) { f[9] = 1; }, false},
        {"track name differs in one character", [](auto& f) { f[0x1A] = 'o'; }, false},
        {"tempo differs", [](auto& f) { f[0x35] = 0xD9; }, false},
        {"cut inside a data event", [](auto& f) { f.resize(300); }, false},
        {"cut inside a data event with a large track length",
         [](auto& f) {
             // The first data event occupies offsets 195 to 335, so byte 300 is in the middle of
             // its data and its F7 is gone.
             f.resize(300);
             f[18] = f[19] = f[20] = f[21] = 0xFF;
         },
         false},
        {"track length ends the scan before the end event",
         [](auto& f) {
             // The length drops from 0x15F to 0xC0, or 192. The track then ends at 22 + 192 = 214,
             // inside the first data event, though the file itself is complete.
             f[20] = 0x00;
             f[21] = 0xC0;
         },
         false},
        {"wrong checksum in a data event",
         onParts([](MidiParts& p) { p.events[1][p.events[1].size() - 2] ^= 1; }), false},
        {"wrong checksum in the end event",
         onParts([](MidiParts& p) { p.events[3][p.events[3].size() - 2] ^= 1; }), false},
        {"not a system-exclusive event", onParts([](MidiParts& p) { p.events[1][1] = 0xF1; }),
         false},
        {"another prefix", onParts([](MidiParts& p) {
             // Four before the body is the third prefix byte, 0x55. The event is sealed again so
             // that the checksum is right and only the prefix can be the reason for the refusal.
             p.events[1][BodyAt(p.events[1]) - 4] = 0x56;
             Reseal(p.events[1]);
         }),
         false},
        {"second header event",
         onParts([](MidiParts& p) { p.events.insert(p.events.begin() + 1, p.events[0]); }), false},
        {"data before the header", onParts([](MidiParts& p) { p.events.erase(p.events.begin()); }),
         false},
        {"end before any header",
         onParts([](MidiParts& p) { p.events.erase(p.events.begin(), p.events.begin() + 3); }),
         false},
        {"no end event", onParts([](MidiParts& p) { p.events.pop_back(); }), false},
        {"fewer bytes than the image size",
         onParts([](MidiParts& p) { p.events.erase(p.events.begin() + 2); }), false},
        {"more bytes than the image size",
         onParts([](MidiParts& p) { p.events.insert(p.events.begin() + 2, p.events[2]); }), false},
        {"a trailing group shorter than 8 bytes", onParts([](MidiParts& p) {
             // The third byte from the end is the last data byte, before the checksum and F7.
             // Seven of the group's eight bytes remain.
             auto& e = p.events[2];
             e.erase(e.end() - 3);
             Reseal(e);
         }),
         false},
        {"header event without its 128 characters", onParts([](MidiParts& p) {
             auto& e = p.events[0];
             // Ten characters go, starting just after the kind byte, which leaves 118.
             e.erase(e.begin() + static_cast<long>(BodyAt(e)) + 1,
                     e.begin() + static_cast<long>(BodyAt(e)) + 11);
             Reseal(e);
         }),
         false},
        {"header that fails the check", onParts([](MidiParts& p) {
             auto& e = p.events[0];
             e[BodyAt(e) + 1] = '0'; // the kind becomes 0x01707044
             Reseal(e);
         }),
         false},
        {"event body longer than the event buffer", onParts([](MidiParts& p) {
             auto& e = p.events[1];
             // The old checksum and F7 are taken off, 200 zero bytes are added to the data, and a
             // new ending is put on.
             std::vector<uint8_t> longer(e.begin(), e.end() - 2);
             longer.insert(longer.end(), 200, 0x00);
             longer.insert(longer.end(), {0x7F, 0xF7});
             e = longer;
         }),
         false},
        {"delta time running to the end of the file",
         [](auto& f) {
             // Only the head remains, followed by 40 bytes that each announce another byte of the
             // quantity, so the delta time never ends within the file.
             f.resize(54);
             f.insert(f.end(), 40, 0x80);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh copy, so the cases do not affect one another.
        std::vector<uint8_t> file = good;
        c.edit(file);
        EXPECT_EQ(ReadBytes(file), c.accepted);
    }
}

TEST(MidiReaderTest, RefusesDataBeyondTheImageSizeInWholeGroups)
{
    // An image of 112 bytes has room for 8 more in its buffer, enough for one more group of 7;
    // the reader still refuses that group, and takes the file without it.
    const std::vector<uint8_t> good = ReadFile(kData + "/midi/image112.mid");
    MidiParts parts = MidiParts::Split(good);
    // Header, one full data event and the end event. The extra event goes in at index 2, between
    // the data and the end.
    ASSERT_EQ(parts.events.size(), 3u);
    // Delta time 64, F0 and length 17, to be followed by the prefix, the kind 2 that is next in
    // the count, one packed group, a checksum place for Reseal to fill, and F7.
    std::vector<uint8_t> extra = {0x40, 0xF0, 0x11};
    extra.insert(extra.end(), MIDI_SYSEX_PREFIX, MIDI_SYSEX_PREFIX + sizeof MIDI_SYSEX_PREFIX);
    extra.insert(extra.end(), {0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0xF7});
    Reseal(extra);
    EXPECT_TRUE(ReadBytes(parts.Join()));
    parts.events.insert(parts.events.begin() + 2, extra);
    EXPECT_FALSE(ReadBytes(parts.Join()));
}

TEST(MidiReaderTest, UnpacksGroupsIntoTheRoomGiven)
{
    MidiEvent event;
    // The body begins at the kind byte and its length runs through F7: 11 bytes with the kind, one
    // group of 8, a checksum and F7. The group is the one the packing test writes, so the result
    // must be that test's seven input bytes.
    const uint8_t body[] = {0x05, 0x00, 0x01, 0x7F, 0x7F, 0x00, 0x01, 0x40, 0x25, 0x11, 0xF7};
    std::memcpy(event.body, body, sizeof body);
    event.length = sizeof body;
    uint8_t out[7] = {};
    ASSERT_EQ(UnpackMidiData(event, out, 7), 7u);
    const uint8_t expected[7] = {0x80, 0x01, 0xFF, 0x7F, 0x00, 0x81, 0x40};
    EXPECT_EQ(std::memcmp(out, expected, 7), 0);
    // A group is unpacked whole or not at all: room for six bytes is a failure, not a shorter
    // result.
    EXPECT_EQ(UnpackMidiData(event, out, 6), MIDI_UNPACK_FAILED);
}

} // namespace
