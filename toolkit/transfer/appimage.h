// The application image: a ColdFire executable's loadable sections as one flat, compressed copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The image kinds: "Boot", "AppD" and "AppR" read as big-endian words.
constexpr uint32_t IMAGE_KIND_BOOT = 0x426F6F74;
constexpr uint32_t IMAGE_KIND_DEBUG = 0x41707044;
constexpr uint32_t IMAGE_KIND_RELEASE = 0x41707052;

constexpr uint16_t IMAGE_FORMAT_VERSION = 2;

constexpr uint16_t MODEL_ANY = 0;
constexpr uint16_t MODEL_IMFS = 0xA0;

// The build marker that an application carries 12 bytes before its entry point.
constexpr uint32_t APP_MARKER_DEBUG = 0xBCBBBABD;
constexpr uint32_t APP_MARKER_RELEASE = 0xBCADBAB3;

constexpr size_t IMAGE_IDENT_SIZE = 10;
constexpr size_t IMAGE_HEADER_SIZE = 128;

// The fixed fill of the 10-character field of every image built here.
constexpr char IMAGE_IDENT_FILL[IMAGE_IDENT_SIZE + 1] = "OSTRAKINE ";

// Boot code lies in [0, 0x8000); an application in [0x40000000, 0x406FFFE0).
constexpr uint32_t BOOT_LIMIT = 0x8000;
constexpr uint32_t APP_LOW_LIMIT = 0x40000000;
constexpr uint32_t APP_HIGH_LIMIT = 0x406FFFE0;
constexpr uint32_t IMAGE_SIZE_LIMIT = 0x100000;

// Flash memory of the unit: 1 MB in sectors counted in units of 8 KB.
constexpr uint32_t FLASH_SIZE = 0x100000;
constexpr uint32_t FLASH_UNIT_SIZE = 8192;
constexpr int FLASH_UNITS = 128;

// One application image. The record is moved, never copied: it owns its image bytes.
struct CAppImage {
    uint32_t m_kind = 0;
    uint16_t m_formatVersion = IMAGE_FORMAT_VERSION;
    uint16_t m_model = MODEL_ANY;
    char m_ident[IMAGE_IDENT_SIZE] = {}; // no terminator
    uint16_t m_osBuild = 0;
    uint32_t m_imageSize = 0; // bytes of m_image (compressed, for an application)
    uint32_t m_lowAddress = 0xFFFFFFFF;
    uint32_t m_highAddress = 0; // exclusive
    uint32_t m_entry = 0;
    uint32_t m_textSize = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_bssSize = 0;
    uint32_t m_textAddress = 0;
    uint32_t m_bssEnd = 0;
    uint32_t m_checksum = 1;               // Adler-32 of the image bytes
    char m_header[IMAGE_HEADER_SIZE] = {}; // upper-case hexadecimal, no terminator
    std::unique_ptr<uint8_t[]> m_image;    // the image bytes, or null

    CAppImage() = default;
    CAppImage(CAppImage&&) = default;
    CAppImage& operator=(CAppImage&&) = default;
    CAppImage(const CAppImage&) = delete;
    CAppImage& operator=(const CAppImage&) = delete;

    // The header text as a string of 128 characters.
    std::string HeaderText() const { return std::string(m_header, IMAGE_HEADER_SIZE); }
};

// Whether LoadAppFile also accepts a MIDI application file.
enum class MidiFiles { Refused, Allowed };

// Empties the record's image bytes (no other field).
void InitAppImage(CAppImage& image);
// Frees the image bytes when there are any.
void FreeAppImage(CAppImage& image);

// Reads an ELF executable (or, when allowed, a MIDI application file) into the record. A file that
// cannot be opened or read leaves the record as it was; any later failure leaves it reset or partly
// filled, to be treated as absent. Safe to call from any thread for distinct records.
bool LoadAppFile(const std::string& path, CAppImage& image, MidiFiles midi);

// Builds the image from the bytes of a ColdFire ELF executable; the record must have been reset as
// LoadAppFile does (ResetAppImage).
bool ReadElfImage(CAppImage& image, const uint8_t* bytes, size_t size);

// Puts the record into the state in which a reader fills it: no image bytes, kind 0, format 2,
// model 0, the fixed fill, low address 0xFFFFFFFF, checksum 1, every other number 0. The header
// text keeps its content.
void ResetAppImage(CAppImage& image);

// True when the record describes a valid image.
bool CheckAppImage(const CAppImage& image);

// Replaces the image bytes by their LZO1X form; false leaves them as they were.
bool CompressAppImage(CAppImage& image);

// Writes the header text of the record's fields into 128 characters (may be the record's own).
void MakeImageHeader(const CAppImage& image, char* header);
// Sets kind, format, model, the 10-character field, OS build and the ten 32-bit fields from 128
// characters of header text. A character that is no upper-case hexadecimal digit counts as 0.
void ParseImageHeader(CAppImage& image, const char* header);

// Bytes of flash memory left after the application; 0 when it does not fit.
int32_t GetFreeFlash(const CAppImage& image);
// The number of 8 KB units of the sector that starts at unit, or 0 when none starts there.
int GetSectorUnits(int unit);
// True when the low byte of the model is 0xA0.
bool IsImfsModel(uint16_t model);

// Big-endian values from unaligned memory.
uint32_t ReadBigEndian32(const void* bytes);
uint16_t ReadBigEndian16(const void* bytes);

// Calls lzo_init() once for the process; false when the library cannot be used.
bool InitLzo();
