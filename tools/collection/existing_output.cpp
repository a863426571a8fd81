/*
 * Decides whether a picture already on disk can stand for its source: it must be a complete PNG or
 * PPM of the source's size and no older than the source. ReadSourceFacts takes the signature, size
 * and modification time from the source, and IsWholePictureOf holds an output file against them
 * before passing its open descriptor to the check for its format. Those checks read forward from
 * the descriptor's current position, so it must still stand at the file's first byte. A failed
 * open, a short read or a mismatch ends in false or an empty optional.
 */
#include "tools/collection/existing_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/collection/descriptor_io.h"
#include "tools/output_file.h"

namespace kelvo::collection {
namespace {

uint32_t BigEndian(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// PNG's CRC-32 (the ISO 3309 polynomial, reflected), eight bytes a step
// through eight tables ("slicing by 8"): a rerun checks every byte of every
// picture it keeps, so this is most of its time.
class Crc {
public:
    Crc() {
        static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
            std::array<std::array<uint32_t, 256>, 8> t{};
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[0][n] = c;
            }
            // t[k][n] is the remainder of byte n followed by k zero bytes, so the lookups for
            // eight neighbouring bytes can simply be XORed together.
            for (size_t k = 1; k < 8; ++k)
                for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
            return t;
        }();
        t_ = &tables;
    }
    // Can be called repeatedly with consecutive pieces, since value_ holds the running remainder
    // and only Value() applies the final inversion.
    void Add(const uint8_t* data, size_t size) {
        const auto& t = *t_;
        uint32_t c = value_;
        // The word loads put the first byte in the low bits only on a little-endian machine. There
        // the first of eight bytes uses t[7], as seven bytes follow it; elsewhere the byte loop
        // below does all the work.
        if constexpr (std::endian::native == std::endian::little) {
            for (; size >= 8; data += 8, size -= 8) {
                uint32_t one, two;
                memcpy(&one, data, 4);
                memcpy(&two, data + 4, 4);
                one ^= c;
                c = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
                    t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
            }
        }
        for (size_t i = 0; i < size; ++i) c = t[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
        value_ = c;
    }
    uint32_t Value() const { return value_ ^ 0xFFFFFFFFu; }

private:
    const std::array<std::array<uint32_t, 256>, 8>* t_;
    uint32_t value_ = 0xFFFFFFFFu;
};

bool IsWholePng(int fd, uint64_t fileSize, const SourceFacts& source) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t signature[8];
    if (!ReadAll(fd, signature, sizeof signature) || memcmp(signature, kSignature, 8) != 0) return false;
    uint64_t at = 8;
    bool first = true, sawData = false;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        uint8_t head[8];
        if (!ReadAll(fd, head, sizeof head)) return false;
        const uint32_t length = BigEndian(head);
        // The sum is 64-bit, so a huge length cannot wrap. With at = 33 in a 45-byte file, only a
        // chunk of length 0 still fits.
        if (length > 0x7FFFFFFFu || at + 12 + length > fileSize) return false;
        Crc crc;
        // The checksum covers the chunk's type and data but not its length field.
        crc.Add(head + 4, 4);
        const bool header = memcmp(head + 4, "IHDR", 4) == 0;
        if (first != header) return false;  // the header comes first, and once
        if (header) {
            uint8_t ihdr[13];
            if (length != 13 || !ReadAll(fd, ihdr, sizeof ihdr)) return false;
            crc.Add(ihdr, sizeof ihdr);
            // 8-bit palette or RGB, as this program writes them.
            if (BigEndian(ihdr) != static_cast<uint32_t>(source.width) ||
                BigEndian(ihdr + 4) != static_cast<uint32_t>(source.height) || ihdr[8] != 8 ||
                (ihdr[9] != 3 && ihdr[9] != 2) || ihdr[12] != 0)
                return false;
        } else {
            // Read in pieces of at most 64 KiB, so memory use does not follow the chunk's stated
            // length.
            for (uint32_t left = length; left > 0;) {
                const size_t n = std::min<size_t>(left, buffer.size());
                if (!ReadAll(fd, buffer.data(), n)) return false;
                crc.Add(buffer.data(), n);
                left -= static_cast<uint32_t>(n);
            }
        }
        uint8_t stored[4];
        if (!ReadAll(fd, stored, sizeof stored) || BigEndian(stored) != crc.Value()) return false;
        at += 12 + length;
        first = false;
        sawData |= memcmp(head + 4, "IDAT", 4) == 0;
        // IEND must be empty, come after at least one IDAT and finish exactly at the file's end,
        // so trailing bytes make the picture fail.
        if (memcmp(head + 4, "IEND", 4) == 0) return sawData && length == 0 && at == fileSize;
    }
}

// PPM carries no checksum, so only the exact header and the file length are compared; the pixels
// are not read. A 2 by 3 picture has an 11-byte header and 18 bytes of pixels, 29 in all.
bool IsWholePpm(int fd, uint64_t fileSize, const SourceFacts& source) {
    char expected[48];
    const int length = std::snprintf(expected, sizeof expected, "P6\n%d %d\n255\n", source.width, source.height);
    char header[48];
    if (!ReadAll(fd, header, static_cast<size_t>(length)) || memcmp(header, expected, static_cast<size_t>(length)) != 0)
        return false;
    return fileSize == static_cast<uint64_t>(length) + uint64_t{3} * static_cast<uint64_t>(source.width) *
                                                           static_cast<uint64_t>(source.height);
}

}  // namespace

std::optional<SourceFacts> ReadSourceFacts(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the regular-file test then turns
    // away.
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!fd || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    uint8_t head[10];
    if (!ReadAll(fd.get(), head, sizeof head)) return std::nullopt;
    SourceFacts facts;
    facts.gif87a = memcmp(head, "GIF87a", 6) == 0;
    // Low byte first: 0x40 0x01 gives 320.
    facts.width = head[6] | head[7] << 8;
    facts.height = head[8] | head[9] << 8;
    facts.modified = status.st_mtim;
    return facts;
}

bool IsWholePictureOf(int folder, const std::string& name, Format format, const SourceFacts& source) {
    if (!source.gif87a || source.width == 0 || source.height == 0) return false;
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link.
    const Fd fd(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!fd || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const timespec& made = status.st_mtim;
    const timespec& changed = source.modified;
    // Equal times pass; nanoseconds matter only when the seconds are the same.
    if (made.tv_sec < changed.tv_sec || (made.tv_sec == changed.tv_sec && made.tv_nsec < changed.tv_nsec)) return false;
    const auto size = static_cast<uint64_t>(status.st_size);
    return format == Format::png ? IsWholePng(fd.get(), size, source) : IsWholePpm(fd.get(), size, source);
}

}  // namespace kelvo::collection
