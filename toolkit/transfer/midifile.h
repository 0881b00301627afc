// The MIDI application file: an application image in the system-exclusive events of a MIDI file.
#pragma once

#include "appimage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The progress that the writer reports (the window message the saving dialog receives).
constexpr unsigned UM_MIDI_PROGRESS = 0x40A;
constexpr uint32_t MIDI_PROGRESS_START = 0; // value: the number of data events
constexpr uint32_t MIDI_PROGRESS_STEP = 1;  // value 0: one data event written
constexpr uint32_t MIDI_PROGRESS_END = 2;   // value 0: the file is complete; 1: writing failed

constexpr size_t MIDI_BLOCK_SIZE = 112;
constexpr uint8_t MIDI_SYSEX_PREFIX[6] = {0x00, 0x7E, 0x55, 0x01, 0x7F, 0x7F};
constexpr uint8_t MIDI_KIND_HEADER = 0x00;
constexpr uint8_t MIDI_KIND_END = 0x7F;
constexpr size_t MIDI_EVENT_BUFFER_SIZE = 256;

// Receives the writer's progress. Called on the writer's thread: an implementation only posts the
// figures to its own thread (as a window posts a message) and returns at once.
class CMidiProgress
{
  public:
    virtual ~CMidiProgress() = default;
    virtual void PostMidiProgress(uint32_t code, uint32_t value) = 0;
    // Asked after each data event; true stops the writer, which then fails (a dialog that is
    // closed while the file is written can stop the writer first). Must be safe on the writer's
    // thread, for instance an atomic flag.
    virtual bool IsMidiWriteCancelled() const { return false; }
};

// Writes the image, exactly as the record holds it, into a new MIDI file at path, replacing any
// file there; progress may be null. The record must not change while this runs; it may run on any
// thread. The file is written beside the target and renamed over it when complete: after a failed
// or cancelled write the target is as it was before (absent, or the old file) and nothing else is
// left behind. A link is followed to its file; a device or a pipe is written as it is.
bool WriteMidiFile(const std::string& path, const CAppImage& image, CMidiProgress* progress);

// Reads a MIDI application file into a record reset as LoadAppFile does (ResetAppImage).
bool ReadMidiImage(CAppImage& image, const uint8_t* bytes, size_t size);

// Whether a byte with bit 7 set may be written.
enum class MidiHighBit { Refused, Allowed };

// Writes one byte and adds it to the running sum when there is one.
bool WriteMidiByte(std::FILE* file, uint8_t byte, uint32_t* sum, MidiHighBit high);
// Writes a variable-length quantity: seven bits a byte, most significant first.
bool WriteMidiVarLen(std::FILE* file, uint32_t value);
// Writes a multiple of 7 bytes, 7 into 8: the seven bytes without bit 7, then their bit 7 values
// (the bit of byte i in bit i); adds every written byte to the running sum when there is one.
bool WriteMidiPacked(std::FILE* file, const uint8_t* bytes, size_t length, uint32_t* sum);

// One system-exclusive event of the file: its body from the byte after the prefix up to and
// including F7.
struct MidiEvent {
    uint8_t body[MIDI_EVENT_BUFFER_SIZE];
    size_t length = 0;
};

// Reads the event that starts at position, reading nothing at or past end; gives its whole length
// from its delta time to its F7, or 0 when it is no system-exclusive event with the prefix and a
// kind byte, a checksum and F7, or its body does not fit the event buffer.
size_t ReadMidiSysex(const uint8_t* bytes, size_t end, size_t position, MidiEvent& event);
// True when the event's checksum byte (the one before F7) holds, or is 0x7F.
bool CheckMidiChecksum(const MidiEvent& event);
// The failure result of UnpackMidiData.
constexpr size_t MIDI_UNPACK_FAILED = static_cast<size_t>(-1);
// Unpacks the 8-byte groups of a data event into destination, which has room for room bytes;
// gives the number of bytes unpacked, or MIDI_UNPACK_FAILED when a group is short or the bytes do
// not fit.
size_t UnpackMidiData(const MidiEvent& event, uint8_t* destination, size_t room);
