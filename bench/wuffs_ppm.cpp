// wuffs-ppm INPUT.gif OUTPUT.ppm: the benchmark's Wuffs program. It reads the
// file into memory, decodes its frames onto one screen of 32-bit pels (BGRA,
// the same 0x00RRGGBB words as KELVO's) and writes the PPM the way
// kelvo-decode does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.4.c"

#include "tools/ppm_writer.h"

namespace {

// Returns 1 so that a caller can report and leave in one statement. Usage and output errors leave
// main with 2 instead.
int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "wuffs-ppm: %s: %s\n", what, detail);
    return 1;
}

// Finds the size by seeking to the end, so the input must be seekable: a pipe fails here. After a
// short read it returns false with `data` already resized.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& data) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    bool ok = std::fseek(in, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(in) : -1;
    ok = ok && size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        // An empty file passes, since 0 bytes read equals size 0; it is left to the decoder to
        // reject.
        ok = std::fread(data.data(), 1, data.size(), in) == data.size();
    }
    std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wuffs-ppm INPUT.gif OUTPUT.ppm\n");
        return 2;
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(argv[1], data)) return Fail(argv[1], "cannot be read");

    const auto decoder = wuffs_gif__decoder::alloc();
    if (decoder == nullptr) return Fail("initialize", "no memory for the decoder");
    wuffs_base__status status{};
    // The reader borrows `data`, which must outlive the decoding. `true` marks the input as
    // complete, so a truncated file ends in an error, not a request for more bytes.
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader(data.data(), data.size(), true);

    wuffs_base__image_config config{};
    status = wuffs_gif__decoder__decode_image_config(decoder.get(), &config, &source);
    if (!wuffs_base__status__is_ok(&status)) return Fail(argv[1], status.repr);
    const uint32_t width = wuffs_base__pixel_config__width(&config.pixcfg);
    const uint32_t height = wuffs_base__pixel_config__height(&config.pixcfg);
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__BGRA_NONPREMUL,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);

    // Zeroed memory, as a fresh screen of KELVO's is: the pels of a frame that
    // does not cover the screen are then defined too.
    const size_t pelCount = static_cast<size_t>(width) * height;
    // calloc may return null for a count of 0, which would look like exhausted memory, hence at
    // least one pel.
    const std::unique_ptr<uint32_t, decltype(&std::free)> pels(
        static_cast<uint32_t*>(std::calloc(pelCount == 0 ? 1 : pelCount, sizeof(uint32_t))), &std::free);
    if (pels == nullptr) return Fail(argv[1], "no memory for the pels");
    wuffs_base__pixel_buffer buffer{};
    status = wuffs_base__pixel_buffer__set_from_slice(
        &buffer, &config.pixcfg, wuffs_base__make_slice_u8(reinterpret_cast<uint8_t*>(pels.get()), pelCount * 4));
    if (!wuffs_base__status__is_ok(&status)) return Fail("pixel buffer", status.repr);
    const uint64_t workLength = wuffs_gif__decoder__workbuf_len(decoder.get()).max_incl;
    std::vector<uint8_t> work(static_cast<size_t>(workLength));

    // Each pass decodes the next frame into the same buffer, with no disposal step between frames.
    for (;;) {
        status = wuffs_gif__decoder__decode_frame(decoder.get(), &buffer, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                  wuffs_base__make_slice_u8(work.data(), work.size()), nullptr);
        // Tested before is_ok, which accepts only a null repr and would take this note for a
        // failure. Wuffs' status strings are constants, so comparing addresses suffices.
        if (status.repr == wuffs_base__note__end_of_data) break;
        if (!wuffs_base__status__is_ok(&status)) return Fail(argv[1], status.repr);
    }

    // Opened only after all frames decoded, so a failed decode leaves an existing output file
    // untouched.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    const bool written =
        kelvo::WritePpm(out, static_cast<int>(width), static_cast<int>(height), pels.get(), std::ptrdiff_t{width});
    // fclose comes first so that it runs even after a failed write; it also flushes, so a full
    // disk may show only here.
    return std::fclose(out) == 0 && written ? 0 : 2;
}
