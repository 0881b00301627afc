// The MIDI application file: writing an image as system-exclusive events and reading it back.
#include "midifile.h"

#include "savefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// "MThd", its length 6, format 0, one track, 384 ticks per quarter note, "MTrk".
constexpr uint8_t kFileHeader[18] = {'M',  'T',  'h',  'd',  0x00, 0x00, 0x00, 0x06, 0x00,
                                     0x00, 0x00, 0x01, 0x01, 0x80, 'M',  'T',  'r',  'k'};

// Track name "Ostrakine App", time signature 4/4, tempo 375000 microseconds per quarter note.
constexpr uint8_t kTrackPrefix[32] = {
    0x00, 0xFF, 0x03, 0x0D, 'O',  's',  't',  'r',  'a',  'k',  'i',  'n',  'e',  ' ',  'A',  'p',
    'p',  0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x05, 0xB8, 0xD8};

// Delta 1136 ticks, end of track.
constexpr uint8_t kEndOfTrack[5] = {0x88, 0x70, 0xFF, 0x2F, 0x00};

constexpr uint32_t kDeltaHeader = 0x7F;
constexpr uint32_t kDeltaData = 0x40;
constexpr uint32_t kDeltaEnd = 0x7F;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr size_t kTrackLengthAt = sizeof kFileHeader;
constexpr size_t kEventsAt = kTrackLengthAt + 4 + sizeof kTrackPrefix;
constexpr uint32_t kMaxCounter = 126;

bool WriteBytes(std::FILE* file, const uint8_t* bytes, size_t length)
{
    return std::fwrite(bytes, 1, length, file) == length;
}

bool WritePrefix(std::FILE* file, uint32_t* sum)
{
    for (uint8_t b : MIDI_SYSEX_PREFIX) {
        if (!WriteMidiByte(file, b, sum, MidiHighBit::Refused))
            return false;
    }
    return true;
}

bool WriteChecksumAndEnd(std::FILE* file, uint32_t sum)
{
    return WriteMidiByte(file, static_cast<uint8_t>(sum % 128), nullptr, MidiHighBit::Refused) &&
           WriteMidiByte(file, kSysexEnd, nullptr, MidiHighBit::Allowed);
}

bool WriteEvents(std::FILE* file, const CAppImage& image, CMidiProgress* progress, long trackAt)
{
    if (!WriteBytes(file, kTrackPrefix, sizeof kTrackPrefix))
        return false;

    // The header event: the image's header text.
    uint32_t sum = 0;
    if (!WriteMidiVarLen(file, kDeltaHeader) ||
        !WriteMidiByte(file, kSysexStart, nullptr, MidiHighBit::Allowed) ||
        !WriteMidiVarLen(file, sizeof MIDI_SYSEX_PREFIX + 1 + IMAGE_HEADER_SIZE + 2) ||
        !WritePrefix(file, &sum) ||
        !WriteMidiByte(file, MIDI_KIND_HEADER, &sum, MidiHighBit::Refused))
        return false;
    for (char c : image.m_header) {
        if (!WriteMidiByte(file, static_cast<uint8_t>(c), &sum, MidiHighBit::Refused))
            return false;
    }
    if (!WriteChecksumAndEnd(file, sum))
        return false;

    // One data event for each block of the image; the last block is filled up to whole groups
    // of 7 with 0xFF.
    const uint8_t* data = image.m_image.get();
    uint32_t block = 0;
    for (size_t at = 0; at < image.m_imageSize; at += MIDI_BLOCK_SIZE, ++block) {
        size_t n = image.m_imageSize - at;
        if (n > MIDI_BLOCK_SIZE)
            n = MIDI_BLOCK_SIZE;
        uint8_t bytes[MIDI_BLOCK_SIZE];
        std::memcpy(bytes, data + at, n);
        const size_t padded = (n + 6) / 7 * 7;
        std::memset(bytes + n, 0xFF, padded - n);

        sum = 0;
        if (!WriteMidiVarLen(file, kDeltaData) ||
            !WriteMidiByte(file, kSysexStart, nullptr, MidiHighBit::Allowed) ||
            !WriteMidiVarLen(file, static_cast<uint32_t>(padded * 8 / 7 + 9)) ||
            !WritePrefix(file, &sum) ||
            !WriteMidiByte(file, static_cast<uint8_t>(block % kMaxCounter + 1), &sum,
                           MidiHighBit::Refused) ||
            !WriteMidiPacked(file, bytes, padded, &sum) || !WriteChecksumAndEnd(file, sum))
            return false;
        if (progress) {
            progress->PostMidiProgress(MIDI_PROGRESS_STEP, 0);
            if (progress->IsMidiWriteCancelled())
                return false;
        }
    }

    // The end event and the end of the track.
    sum = 0;
    if (!WriteMidiVarLen(file, kDeltaEnd) ||
        !WriteMidiByte(file, kSysexStart, nullptr, MidiHighBit::Allowed) ||
        !WriteMidiVarLen(file, sizeof MIDI_SYSEX_PREFIX + 3) || !WritePrefix(file, &sum) ||
        !WriteMidiByte(file, MIDI_KIND_END, &sum, MidiHighBit::Refused) ||
        !WriteChecksumAndEnd(file, sum) || !WriteBytes(file, kEndOfTrack, sizeof kEndOfTrack))
        return false;

    // The track length counts the bytes after its own field.
    const long end = std::ftell(file);
    if (end < 0)
        return false;
    const uint32_t length = static_cast<uint32_t>(end - trackAt - 4);
    const uint8_t field[4] = {static_cast<uint8_t>(length >> 24),
                              static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length)};
    return std::fseek(file, trackAt, SEEK_SET) == 0 && WriteBytes(file, field, sizeof field);
}

} // namespace

bool WriteMidiByte(std::FILE* file, uint8_t byte, uint32_t* sum, MidiHighBit high)
{
    if ((byte & 0x80) != 0 && high != MidiHighBit::Allowed)
        return false;
    if (std::putc(byte, file) == EOF)
        return false;
    if (sum)
        *sum += byte;
    return true;
}

bool WriteMidiVarLen(std::FILE* file, uint32_t value)
{
    uint8_t groups[5];
    size_t count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        if (!WriteMidiByte(file, groups[--count] | 0x80, nullptr, MidiHighBit::Allowed))
            return false;
    }
    return WriteMidiByte(file, groups[0], nullptr, MidiHighBit::Refused);
}

bool WriteMidiPacked(std::FILE* file, const uint8_t* bytes, size_t length, uint32_t* sum)
{
    if (length % 7 != 0)
        return false;
    for (size_t at = 0; at < length; at += 7) {
        uint8_t group[8];
        uint8_t high = 0;
        for (size_t i = 0; i < 7; ++i) {
            group[i] = bytes[at + i] & 0x7F;
            high |= static_cast<uint8_t>((bytes[at + i] >> 7) << i);
        }
        group[7] = high;
        for (uint8_t b : group) {
            if (!WriteMidiByte(file, b, sum, MidiHighBit::Refused))
                return false;
        }
    }
    return true;
}

bool WriteMidiFile(const std::string& path, const CAppImage& image, CMidiProgress* progress)
{
    if (image.m_imageSize > 0 && !image.m_image)
        return false;
    // The file is written beside the target and takes the target's place only when it is
    // complete (CSaveFile): a failed or cancelled write never leaves a truncated file behind, nor
    // destroys the one that was there. A link is followed to the file it names; a device or a
    // pipe is written as it is (it cannot be replaced, and must not be).
    CSaveFile::Options options;
    options.nonRegular = CSaveFile::NonRegular::WriteAsItIs;
    CSaveFile save;
    if (!save.Open(path, options))
        return false;
    const int fd = dup(save.Descriptor());
    std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    // Large writes: the file goes out in big pieces rather than byte by byte.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    const uint32_t events = static_cast<uint32_t>(
        (static_cast<uint64_t>(image.m_imageSize) + MIDI_BLOCK_SIZE - 1) / MIDI_BLOCK_SIZE);
    if (progress)
        progress->PostMidiProgress(MIDI_PROGRESS_START, events);

    static const uint8_t kZero[4] = {0, 0, 0, 0};
    bool ok = WriteBytes(file, kFileHeader, sizeof kFileHeader);
    const long trackAt = ok ? std::ftell(file) : -1;
    ok = ok && trackAt >= 0 && WriteBytes(file, kZero, sizeof kZero) &&
         WriteEvents(file, image, progress, trackAt);
    // A file is complete only when everything reached the disk: a failed flush, sync or close is a
    // failed write.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || !save.Commit())
        return false;
    if (progress)
        progress->PostMidiProgress(MIDI_PROGRESS_END, 0);
    return true;
}

size_t ReadMidiSysex(const uint8_t* bytes, size_t end, size_t position, MidiEvent& event)
{
    size_t p = position;
    // The delta time and the length: bytes with bit 7 set, then one more.
    auto skipQuantity = [&]() {
        while (p < end && (bytes[p] & 0x80) != 0)
            ++p;
        if (p >= end)
            return false;
        ++p;
        return true;
    };
    if (!skipQuantity())
        return 0;
    if (p >= end || bytes[p] != kSysexStart)
        return 0;
    ++p;
    if (!skipQuantity())
        return 0;
    if (end - p < sizeof MIDI_SYSEX_PREFIX ||
        std::memcmp(bytes + p, MIDI_SYSEX_PREFIX, sizeof MIDI_SYSEX_PREFIX) != 0)
        return 0;
    p += sizeof MIDI_SYSEX_PREFIX;

    event.length = 0;
    while (p < end && event.length < MIDI_EVENT_BUFFER_SIZE) {
        const uint8_t b = bytes[p++];
        event.body[event.length++] = b;
        if (b == kSysexEnd) {
            // The kind byte, the checksum and F7 at the least.
            if (event.length < 3)
                return 0;
            return p - position;
        }
    }
    return 0;
}

bool CheckMidiChecksum(const MidiEvent& event)
{
    if (event.length < 2)
        return false;
    const size_t checksumAt = event.length - 2;
    const uint8_t checksum = event.body[checksumAt];
    if (checksum == 0x7F)
        return true;
    uint32_t sum = 0;
    for (uint8_t b : MIDI_SYSEX_PREFIX)
        sum += b;
    for (size_t i = 0; i < checksumAt; ++i)
        sum += event.body[i];
    return sum % 128 == checksum;
}

size_t UnpackMidiData(const MidiEvent& event, uint8_t* destination, size_t room)
{
    // The groups lie between the counter and the checksum.
    if (event.length < 3)
        return MIDI_UNPACK_FAILED;
    const size_t packed = event.length - 3;
    if (packed % 8 != 0 || packed / 8 * 7 > room)
        return MIDI_UNPACK_FAILED;
    const uint8_t* group = event.body + 1;
    size_t count = 0;
    for (size_t at = 0; at < packed; at += 8, group += 8) {
        const uint8_t high = group[7];
        for (size_t i = 0; i < 7; ++i)
            destination[count++] =
                static_cast<uint8_t>((group[i] & 0x7F) | (((high >> i) & 1) << 7));
    }
    return count;
}

bool ReadMidiImage(CAppImage& image, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kEventsAt)
        return false;
    if (std::memcmp(bytes, kFileHeader, sizeof kFileHeader) != 0 ||
        std::memcmp(bytes + kTrackLengthAt + 4, kTrackPrefix, sizeof kTrackPrefix) != 0)
        return false;

    // The track length bounds the scan (it lies 32 bytes past the real end of the track); so does
    // the file's size.
    uint64_t limit = kEventsAt + static_cast<uint64_t>(ReadBigEndian32(bytes + kTrackLengthAt));
    if (limit > size)
        limit = size;
    const size_t end = static_cast<size_t>(limit);

    bool haveHeader = false;
    size_t written = 0;
    size_t room = 0;
    MidiEvent event;
    size_t position = kEventsAt;
    while (position < end) {
        const size_t length = ReadMidiSysex(bytes, end, position, event);
        if (length == 0 || !CheckMidiChecksum(event))
            return false;
        position += length;

        const uint8_t kind = event.body[0];
        if (kind == MIDI_KIND_HEADER) {
            // The kind byte, 128 characters, the checksum and F7.
            if (image.m_image || event.length < IMAGE_HEADER_SIZE + 3)
                return false;
            std::memcpy(image.m_header, event.body + 1, IMAGE_HEADER_SIZE);
            ParseImageHeader(image, image.m_header);
            if (!CheckAppImage(image))
                return false;
            // Room for the fill of the last group of 7 beyond the image's own bytes.
            const size_t capacity = static_cast<size_t>(image.m_imageSize) + 8;
            image.m_image.reset(new (std::nothrow) uint8_t[capacity]);
            if (!image.m_image)
                return false;
            std::memset(image.m_image.get(), 0, capacity);
            room = (static_cast<size_t>(image.m_imageSize) + 6) / 7 * 7;
            haveHeader = true;
        } else if (kind == MIDI_KIND_END) {
            // Every byte of the image must have come.
            return haveHeader && written >= image.m_imageSize;
        } else {
            if (!haveHeader)
                return false;
            const size_t count =
                UnpackMidiData(event, image.m_image.get() + written, room - written);
            if (count == MIDI_UNPACK_FAILED)
                return false;
            written += count;
        }
    }
    return false;
}
