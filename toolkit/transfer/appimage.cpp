// The application image: read from an ELF executable, compressed, checked, described in its header.
#include "appimage.h"

#include "midifile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <lzo/lzo1x.h>

namespace
{

// ELF header and section header fields (32-bit, big-endian).
constexpr size_t ELF_HEADER_SIZE = 52;
// Six fields of four bytes each; the rest of a section header is not read.
constexpr size_t SECTION_FIELDS_SIZE = 24; // sh_name to sh_size
constexpr uint16_t ET_EXEC = 2;
constexpr uint16_t EM_68K = 4;
constexpr uint32_t SHT_PROGBITS = 1;
// The flag bits are 1 for writable, 2 for allocated and 4 for executable, so code is 2 + 4 and
// data 1 + 2.
constexpr uint32_t FLAGS_CODE = 6; // allocated and executable
constexpr uint32_t FLAGS_DATA = 3; // writable and allocated

// The compressed stream must stay below this length to fit the unit's flash.
constexpr uint32_t COMPRESSED_LIMIT = 1015777;
// Flash taken by the unit's own code ahead of any application.
constexpr uint64_t FLASH_RESERVED = 32800;

// The first six fields of a section header, in file order and already in the host's byte order.
struct SectionHeader {
    uint32_t name;
    uint32_t type;
    uint32_t flags;
    uint32_t addr;
    uint32_t offset;
    uint32_t size;
};

// The flags must match exactly. A section that is only allocated (flags 2) is not loaded, nor is
// .bss, whose type is not SHT_PROGBITS.
bool IsLoadable(const SectionHeader& section)
{
    return section.type == SHT_PROGBITS &&
           (section.flags == FLAGS_CODE || section.flags == FLAGS_DATA);
}

// Returns null instead of throwing when memory is short, so callers test the pointer. The bytes
// are not initialised.
std::unique_ptr<uint8_t[]> AllocateBytes(size_t size)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
}

void PutBigEndian32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

void PutBigEndian16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

// Reads the file named by path whole. False when it cannot be opened or read, or is empty.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    struct stat info;
    // Only regular files pass, since the size from fstat decides how much is read. A pipe or a
    // device has no such size.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        try {
            bytes.resize(static_cast<size_t>(info.st_size));
            size_t done = 0;
            // read may deliver less than asked, so it is repeated until the buffer is full. An
            // interrupted call is tried again; an end of file before the expected size, as when
            // the file shrinks meanwhile, leaves done short and the result false.
            while (done < bytes.size()) {
                ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            // A bad_alloc is caught inside the function so that the descriptor is still closed
            // below.
            ok = done == bytes.size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    close(fd);
    return ok;
}

// A section's name: it must start inside the file and end with a terminator inside it, else null.
const char* SectionName(const uint8_t* bytes, size_t size, uint64_t position)
{
    // The position is tested first, because size - position would wrap for one beyond the end. The
    // terminator found here makes strcmp on the result stay inside the file.
    if (position >= size || std::memchr(bytes + position, 0, size - position) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(bytes + position);
}

} // namespace

// lzo_init runs once per process, whichever thread comes first; later calls return the remembered
// result, a failure included.
bool InitLzo()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

// Assembled byte by byte, so the source needs no alignment and the host's byte order does not
// matter. Each byte is widened before the shift, as a top byte of 0x80 or more would not fit a
// signed int.
uint32_t ReadBigEndian32(const void* bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint16_t ReadBigEndian16(const void* bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void InitAppImage(CAppImage& image)
{
    image.m_image.reset();
}

void FreeAppImage(CAppImage& image)
{
    image.m_image.reset();
}

// The state of an image with nothing loaded. The low address starts above the high one and the
// kind is 0, values meant to be replaced by a reader. The checksum starts at 1, the Adler-32 of no
// bytes.
void ResetAppImage(CAppImage& image)
{
    FreeAppImage(image);
    image.m_kind = 0;
    image.m_formatVersion = IMAGE_FORMAT_VERSION;
    image.m_model = MODEL_ANY;
    std::memcpy(image.m_ident, IMAGE_IDENT_FILL, IMAGE_IDENT_SIZE);
    image.m_osBuild = 0;
    image.m_imageSize = 0;
    image.m_lowAddress = 0xFFFFFFFF;
    image.m_highAddress = 0;
    image.m_entry = 0;
    image.m_textSize = 0;
    image.m_dataSize = 0;
    image.m_bssSize = 0;
    image.m_textAddress = 0;
    image.m_bssEnd = 0;
    image.m_checksum = 1;
}

// A file that cannot be read leaves the image as it was. Once it has been read, the old contents
// are gone even if the format is then rejected. The first four bytes choose the reader, and a MIDI
// file is refused unless the caller allows it.
bool LoadAppFile(const std::string& path, CAppImage& image, MidiFiles midi)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
        return false;

    ResetAppImage(image);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0)
        return midi == MidiFiles::Allowed && ReadMidiImage(image, bytes.data(), bytes.size());
    return ReadElfImage(image, bytes.data(), bytes.size());
}

// Checks the headers, finds the address range, copies the sections into one flat block, then reads
// the application's marker and compresses. Fields are filled in along the way, so after a false
// return the image must not be used without a reset.
bool ReadElfImage(CAppImage& image, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < ELF_HEADER_SIZE)
        return false;
    if (bytes[0] != 0x7F || bytes[1] != 'E' || bytes[2] != 'L' || bytes[3] != 'F')
        return false;
    // The three fields are the file type, the machine and the ELF version.
    if (ReadBigEndian16(bytes + 16) != ET_EXEC || ReadBigEndian16(bytes + 18) != EM_68K ||
        ReadBigEndian32(bytes + 20) != 1)
        return false;

    const uint32_t entry = ReadBigEndian32(bytes + 24);
    // Held in 64 bits, so that offset plus index times entry size cannot wrap and slip past the
    // range check below.
    const uint64_t shoff = ReadBigEndian32(bytes + 32);
    const uint64_t shentsize = ReadBigEndian16(bytes + 46);
    const uint32_t shnum = ReadBigEndian16(bytes + 48);
    const uint32_t shstrndx = ReadBigEndian16(bytes + 50);

    // Every section header must lie inside the file, the name table's among them.
    const uint64_t headerSpan = shentsize > SECTION_FIELDS_SIZE ? shentsize : SECTION_FIELDS_SIZE;
    auto headerAt = [&](uint32_t index) { return shoff + index * shentsize; };
    for (uint32_t i = 0; i < shnum; ++i) {
        if (headerAt(i) + headerSpan > size)
            return false;
    }
    // readSection does no checks of its own; this test and the loop above are what keep its reads
    // inside the file.
    if (shstrndx >= shnum)
        return false;
    auto readSection = [&](uint32_t index) {
        const uint8_t* p = bytes + headerAt(index);
        return SectionHeader{ReadBigEndian32(p),      ReadBigEndian32(p + 4),
                             ReadBigEndian32(p + 8),  ReadBigEndian32(p + 12),
                             ReadBigEndian32(p + 16), ReadBigEndian32(p + 20)};
    };
    const SectionHeader names = readSection(shstrndx);
    if (static_cast<uint64_t>(names.offset) + names.size > size)
        return false;

    // The entry address alone tells boot code from an application. Boot code is kept uncompressed
    // and has no marker; its kind and model are set here.
    const bool boot = entry < BOOT_LIMIT;
    if (boot) {
        image.m_kind = IMAGE_KIND_BOOT;
        image.m_model = MODEL_ANY;
    }
    image.m_entry = entry;

    // First pass: the address range of the loadable sections, in 64 bits so that no section
    // wraps around the top of the address space.
    uint64_t low = 0xFFFFFFFF;
    uint64_t high = 0;
    bool anyLoadable = false;
    for (uint32_t i = 0; i < shnum; ++i) {
        const SectionHeader section = readSection(i);
        if (!IsLoadable(section))
            continue;
        // Tested in this pass already, so that a truncated file is refused before memory is taken
        // for it.
        if (static_cast<uint64_t>(section.offset) + section.size > size)
            return false;
        anyLoadable = true;
        if (section.addr < low)
            low = section.addr;
        const uint64_t end = static_cast<uint64_t>(section.addr) + section.size;
        if (end > high)
            high = end;
    }
    // low equals high when the loadable sections are all empty and share an address; there is
    // nothing to load then either.
    if (!anyLoadable || low >= high)
        return false;
    // Boot code must start at address 0 and end below BOOT_LIMIT, an application must lie within
    // its own limits. This also bounds the allocation that follows.
    if (boot) {
        if (low != 0 || high >= BOOT_LIMIT)
            return false;
    } else if (low < APP_LOW_LIMIT || high >= APP_HIGH_LIMIT) {
        return false;
    }
    if (entry < low || entry >= high)
        return false;
    image.m_lowAddress = static_cast<uint32_t>(low);
    image.m_highAddress = static_cast<uint32_t>(high);

    const size_t flatSize = static_cast<size_t>(high - low);
    std::unique_ptr<uint8_t[]> flat = AllocateBytes(flatSize);
    if (!flat)
        return false;
    // Gaps between sections read as zeros. Sections of 0x10 bytes at 0x1000 and 0x1020 make a
    // block of 0x30 bytes whose middle 0x10 are zero.
    std::memset(flat.get(), 0, flatSize);

    // Second pass: the named sections' figures and the copy of every loadable section.
    for (uint32_t i = 0; i < shnum; ++i) {
        const SectionHeader section = readSection(i);
        // Every section needs a valid name, loadable or not; a single bad one rejects the file.
        const char* name =
            SectionName(bytes, size, static_cast<uint64_t>(names.offset) + section.name);
        if (name == nullptr)
            return false;
        if (std::strcmp(name, ".text") == 0) {
            image.m_textSize = section.size;
            image.m_textAddress = section.addr;
        } else if (std::strcmp(name, ".data") == 0) {
            image.m_dataSize = section.size;
        } else if (std::strcmp(name, ".bss") == 0) {
            image.m_bssSize = section.size;
            image.m_bssEnd = section.addr + section.size;
        }
        if (!IsLoadable(section))
            continue;
        // The section's place in the flat block is its distance from the lowest address: with low
        // at 0x1000, a section at 0x1020 goes to offset 0x20.
        const uint64_t at = section.addr - low;
        if (section.addr < low || at + section.size > flatSize ||
            static_cast<uint64_t>(section.offset) + section.size > size)
            return false;
        if (section.size > 0)
            std::memcpy(flat.get() + at, bytes + section.offset, section.size);
    }
    image.m_image = std::move(flat);
    image.m_imageSize = static_cast<uint32_t>(flatSize);

    // An application carries two words ahead of its entry point, the marker 12 bytes before it and
    // the model and build 8 bytes before it. They are read before compression, while the block
    // still holds plain bytes.
    if (!boot) {
        const uint64_t offset = entry - low;
        if (offset <= 12)
            return false;
        const uint32_t marker = ReadBigEndian32(image.m_image.get() + offset - 12);
        if (marker == APP_MARKER_DEBUG)
            image.m_kind = IMAGE_KIND_DEBUG;
        else if (marker == APP_MARKER_RELEASE)
            image.m_kind = IMAGE_KIND_RELEASE;
        else
            return false;
        const uint32_t word = ReadBigEndian32(image.m_image.get() + offset - 8);
        // The low byte is the model and the next two bytes are the build: 0x00123401 gives model
        // 0x01 and build 0x1234.
        image.m_model = static_cast<uint16_t>(word & 0xFF);
        image.m_osBuild = static_cast<uint16_t>((word >> 8) & 0xFFFF);
        if (!CompressAppImage(image))
            return false;
    }

    // Taken over the bytes as they are stored, so compressed for an application and plain for boot
    // code. The header comes after it because it includes the checksum.
    image.m_checksum =
        static_cast<uint32_t>(lzo_adler32(1, image.m_image.get(), image.m_imageSize));
    MakeImageHeader(image, image.m_header);
    return CheckAppImage(image);
}

// Replaces the image's bytes and size by the compressed ones only at the very end. On any failure
// the image still holds its uncompressed data.
bool CompressAppImage(CAppImage& image)
{
    if (!image.m_image || !InitLzo())
        return false;
    const lzo_uint inLength = image.m_imageSize;
    // The library's documented worst case for incompressible input.
    const size_t outCapacity = static_cast<size_t>(inLength) + inLength / 16 + 64 + 3;
    std::unique_ptr<uint8_t[]> out = AllocateBytes(outCapacity);
    std::unique_ptr<uint8_t[]> work = AllocateBytes(LZO1X_999_MEM_COMPRESS);
    if (!out || !work)
        return false;
    // The buffer is not cut down to the result, so the bytes after the stream stay 0xFF and
    // m_imageSize tells where the stream ends.
    std::memset(out.get(), 0xFF, outCapacity);

    lzo_uint outLength = outCapacity;
    if (lzo1x_999_compress(image.m_image.get(), inLength, out.get(), &outLength, work.get()) !=
        LZO_E_OK)
        return false;
    work.reset();

    // Optimising decompresses the stream over a copy of the input, which proves it sound; the
    // record keeps its uncompressed bytes until the compressed ones are known to be good.
    std::unique_ptr<uint8_t[]> check = AllocateBytes(inLength);
    if (!check)
        return false;
    // Goes in as the room in the check buffer and comes back as the number of bytes decompressed,
    // which must equal the input's length.
    lzo_uint checkLength = inLength;
    if (lzo1x_optimize(out.get(), outLength, check.get(), &checkLength, nullptr) != LZO_E_OK ||
        checkLength != inLength)
        return false;
    if (outLength >= COMPRESSED_LIMIT)
        return false;

    image.m_image = std::move(out);
    image.m_imageSize = static_cast<uint32_t>(outLength);
    return true;
}

// Tests the fields only, never the bytes or the checksum, so it also suits an image filled from a
// parsed header. The high address is exclusive: an entry equal to it is refused.
bool CheckAppImage(const CAppImage& image)
{
    if (image.m_formatVersion != IMAGE_FORMAT_VERSION)
        return false;
    if (image.m_kind != IMAGE_KIND_BOOT && image.m_kind != IMAGE_KIND_DEBUG &&
        image.m_kind != IMAGE_KIND_RELEASE)
        return false;
    // The whole 16-bit model is compared here, while IsImfsModel looks at the low byte alone.
    if (image.m_model != MODEL_ANY && image.m_model != MODEL_IMFS)
        return false;
    if (image.m_lowAddress >= image.m_highAddress)
        return false;
    if (image.m_entry < image.m_lowAddress || image.m_entry >= image.m_highAddress)
        return false;
    if (image.m_imageSize >= IMAGE_SIZE_LIMIT)
        return false;
    if (image.m_kind == IMAGE_KIND_BOOT)
        return image.m_lowAddress == 0 && image.m_highAddress < BOOT_LIMIT;
    return image.m_lowAddress >= APP_LOW_LIMIT && image.m_highAddress < APP_HIGH_LIMIT;
}

// Lays the fields out big-endian in a raw block and writes each byte as two upper-case hex digits,
// so 0x4F becomes "4F". The caller provides two characters per raw byte, and no terminator is
// added. The offsets must stay in step with ParseImageHeader.
void MakeImageHeader(const CAppImage& image, char* header)
{
    uint8_t raw[IMAGE_HEADER_SIZE / 2];
    PutBigEndian32(raw + 0, image.m_kind);
    PutBigEndian16(raw + 4, image.m_formatVersion);
    PutBigEndian16(raw + 6, image.m_model);
    std::memcpy(raw + 8, image.m_ident, IMAGE_IDENT_SIZE);
    PutBigEndian16(raw + 18, image.m_osBuild);
    PutBigEndian32(raw + 20, image.m_imageSize);
    PutBigEndian32(raw + 24, image.m_lowAddress);
    PutBigEndian32(raw + 28, image.m_highAddress);
    PutBigEndian32(raw + 32, image.m_entry);
    PutBigEndian32(raw + 36, image.m_textSize);
    PutBigEndian32(raw + 40, image.m_dataSize);
    PutBigEndian32(raw + 44, image.m_bssSize);
    PutBigEndian32(raw + 48, image.m_textAddress);
    PutBigEndian32(raw + 52, image.m_bssEnd);
    PutBigEndian32(raw + 56, image.m_checksum);
    // Four filler bytes end the block; ParseImageHeader stops before them.
    std::memset(raw + 60, 0x46, 4);
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < sizeof raw; ++i) {
        header[2 * i] = kDigits[raw[i] >> 4];
        header[2 * i + 1] = kDigits[raw[i] & 0x0F];
    }
}

// The reverse of MakeImageHeader for the first 60 bytes, so 120 characters must be readable.
// Nothing is validated: a character other than 0-9 or A-F, lower case included, counts as 0.
// CheckAppImage can judge the fields afterwards. The image's bytes are not touched.
void ParseImageHeader(CAppImage& image, const char* header)
{
    auto digit = [](char c) -> uint8_t {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<uint8_t>(c - 'A' + 10);
        return 0;
    };
    uint8_t raw[60];
    for (size_t i = 0; i < sizeof raw; ++i)
        raw[i] = static_cast<uint8_t>((digit(header[2 * i]) << 4) | digit(header[2 * i + 1]));
    image.m_kind = ReadBigEndian32(raw + 0);
    image.m_formatVersion = ReadBigEndian16(raw + 4);
    image.m_model = ReadBigEndian16(raw + 6);
    std::memcpy(image.m_ident, raw + 8, IMAGE_IDENT_SIZE);
    image.m_osBuild = ReadBigEndian16(raw + 18);
    image.m_imageSize = ReadBigEndian32(raw + 20);
    image.m_lowAddress = ReadBigEndian32(raw + 24);
    image.m_highAddress = ReadBigEndian32(raw + 28);
    image.m_entry = ReadBigEndian32(raw + 32);
    image.m_textSize = ReadBigEndian32(raw + 36);
    image.m_dataSize = ReadBigEndian32(raw + 40);
    image.m_bssSize = ReadBigEndian32(raw + 44);
    image.m_textAddress = ReadBigEndian32(raw + 48);
    image.m_bssEnd = ReadBigEndian32(raw + 52);
    image.m_checksum = ReadBigEndian32(raw + 56);
}

// Flash is taken in whole sectors, so the size is rounded up by walking the sectors from the start
// until they cover the image and the reserved part. If that needs 5 units, the sectors of 2, 1, 1
// and 4 units are taken and 8 units count as used.
int32_t GetFreeFlash(const CAppImage& image)
{
    const uint64_t needed = static_cast<uint64_t>(image.m_imageSize) + FLASH_RESERVED;
    uint64_t taken = 0;
    int unit = 0;
    while (taken < needed) {
        // An image larger than the flash memory leaves nothing free.
        if (unit >= FLASH_UNITS)
            return 0;
        // unit is the start of a sector on each round, as it moves on by whole sectors: 0, 2, 3,
        // 4, 8, 16 and so on. GetSectorUnits therefore does not return 0 here, which would keep
        // the loop from advancing.
        const int units = GetSectorUnits(unit);
        taken += static_cast<uint64_t>(units) * FLASH_UNIT_SIZE;
        unit += units;
    }
    return static_cast<int32_t>(FLASH_SIZE - taken);
}

// The size of the sector that starts at this unit, or 0 when none starts there. The first eight
// units are split 2, 1, 1, 4; from unit 8 on each sector has 8. Unit 1 or 12 gives 0, as does a
// unit past the end.
int GetSectorUnits(int unit)
{
    switch (unit) {
    case 0:
        return 2;
    case 2:
    case 3:
        return 1;
    case 4:
        return 4;
    default:
        return unit >= 8 && unit < FLASH_UNITS && unit % 8 == 0 ? 8 : 0;
    }
}

bool IsImfsModel(uint16_t model)
{
    // The upper byte is ignored, so a model with other bits set there still matches.
    return (model & 0xFF) == MODEL_IMFS;
}
