// Writes the fuzz target's seed corpus: small GIF87a files of the kinds the
// decoder tests use (every depth, interlaced heights, several images, extension
// blocks and stray bytes, odd code streams, malformed headers, truncations),
// so that the fuzzer starts from inputs that already reach every stage.
//
//   kelvo-fuzz-seeds DIR [ENTRY_DIR]
//
// With ENTRY_DIR, the collection target's seeds go there too.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/gif_writer.h"

namespace {

using kelvo::test::Code;
using kelvo::test::GifWriter;
using kelvo::test::ImageFlags;
using kelvo::test::LzwOptions;
using kelvo::test::Rgb;

// Makes 2^bits colours, so bits may run from 1 to 8. The casts keep the low eight bits: entry 7
// has red 259 - 256 = 3. As 37 is odd, no two of up to 256 entries share a red value, and a pel
// drawn with the wrong index shows.
std::vector<Rgb> Palette(int bits) {
    std::vector<Rgb> map;
    for (int i = 0; i < (1 << bits); ++i)
        map.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)});
    return map;
}

// Runs of pseudo-random indices below 2^bits, so that strings repeat a little;
// with `runs` false, every pel is drawn on its own.
std::vector<uint8_t> Pattern(int width, int height, int bits, uint32_t seed, bool runs = true) {
    std::vector<uint8_t> pels;
    // The state depends on the arguments alone and unsigned arithmetic wraps by definition, so
    // every run writes the same pels.
    uint32_t state = seed * 2654435761u + 1;
    while (pels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        state = state * 1664525u + 1013904223u;
        const auto index = static_cast<uint8_t>((state >> 24) & ((1u << bits) - 1));
        // The run length, 1 to 4, comes from bits 8 and 9 of the state, apart from the top byte
        // that gave the index.
        for (uint32_t run = runs ? 1 + ((state >> 8) & 3) : 1; run > 0; --run) pels.push_back(index);
    }
    // The last run may go up to three pels past the end; this cuts it back to exactly width x
    // height.
    pels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return pels;
}

// A two-colour image still needs code size 2, the smallest DecodeImage accepts; other depths use
// their own number of bits.
uint8_t CodeSize(int bits) { return static_cast<uint8_t>(bits < 2 ? 2 : bits); }

// One image filling a screen of width x height at the given depth.
GifWriter Simple(uint16_t width, uint16_t height, int bits, bool interlaced = false, const LzwOptions& lzw = {}) {
    GifWriter gif;
    gif.Header(width, height, Palette(bits), 1)
        .Image({.width = width, .height = height, .flags = ImageFlags(false, interlaced, bits)})
        .Pixels(CodeSize(bits), Pattern(width, height, bits, width * 31u + height), lzw)
        .Trailer();
    return gif;
}

// Writes each seed to disk as it is added and keeps a copy, from which WriteEntries builds the
// second corpus. The folder must exist beforehand; main creates it.
class Corpus {
public:
    explicit Corpus(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Save throws on failure, so only files really written are counted and kept. Names must
    // differ: a repeated one would go to the same path and still be counted twice.
    void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
        Save(dir_ / (name + ".gif"), bytes);
        ++count_;
        added_.emplace_back(name, bytes);
    }
    void Add(const std::string& name, const GifWriter& gif) { Add(name, gif.Bytes()); }
    int count() const { return count_; }

    // The collection target's seeds (fuzz_collection.cpp): every seed above
    // as a file named after it, and entries of every kind with names that a
    // record or a line must escape.
    int WriteEntries(const std::filesystem::path& dir) const {
        int written = 0;
        // An entry is a kind byte, a name-length byte, the name and then the contents with no
        // length of their own. The seed "only-trailer" becomes 0, 16, "only-trailer.gif" and the
        // file's bytes. The length is a single byte, so a name may have at most 255.
        const auto entry = [&](const std::string& seed, uint8_t kind, const std::string& name,
                               const std::vector<uint8_t>& contents) {
            std::vector<uint8_t> bytes{kind, static_cast<uint8_t>(name.size())};
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.insert(bytes.end(), contents.begin(), contents.end());
            Save(dir / (seed + ".entry"), bytes);
            ++written;
        };
        for (const auto& [name, bytes] : added_) entry(name, 0, name + ".gif", bytes);
        // Needs at least one seed added before. With main's order this is "depth-1", a complete
        // picture, so the entries below that carry it differ in name or kind and not in the image.
        const std::vector<uint8_t>& picture = added_.front().second;
        // The surrogate entry holds three malformed UTF-8 forms: a surrogate, an overlong slash
        // and a code point above U+10FFFF. The name with a NUL is given its length, 9, because a
        // string built from the bare literal would end after "a". The longest name fills the
        // length byte exactly.
        const std::pair<const char*, std::string> names[] = {
            {"name-not-utf-8", "caf\xE9\xFF.gif"},
            {"name-with-controls", "tab\there\nnew line\r\x1B[31m\x7F.gif"},
            {"name-with-backslashes", "a\\b\\x41\\\\.gif"},
            {"name-with-quotes", "\"quoted\" and 'single' {\"json\": 1}.gif"},
            {"name-utf-8", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.gif"},
            {"name-surrogate-and-overlong", "\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80.gif"},
            {"name-nul-and-slash", std::string("a\0b/c.gif", 9)},
            {"name-empty", ""},
            {"name-dot-dot", ".."},
            {"name-longest", std::string(255, 'n')},
        };
        for (const auto& [seed, name] : names) entry(seed, 0, name, picture);
        // The first three have no contents at all. The empty file has none either, but keeps kind
        // 0, the kind of the ordinary seeds.
        entry("entry-missing", 5, "missing \xFF.gif", {});
        entry("entry-folder", 6, "folder\x01.gif", {});
        entry("entry-fifo", 7, "fifo\n.gif", {});
        entry("entry-empty-file", 0, "empty.gif", {});
        entry("entry-locked", 4, "locked.gif", picture);
        entry("status-timed-out", 0x08, "slow.gif", picture);
        entry("status-worker-died", 0x10, "crash.gif", picture);
        return written;
    }

private:
    static void Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        if (!kelvo::test::SaveBytes(path.string(), bytes)) throw std::runtime_error("cannot write " + path.string());
    }

    std::filesystem::path dir_;
    int count_ = 0;
    // Names without ".gif", in the order added; WriteEntries relies on both.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> added_;
};

void AddStructure(Corpus& corpus) {
    for (int bits = 1; bits <= 8; ++bits) corpus.Add("depth-" + std::to_string(bits), Simple(21, 9, bits));
    for (int height : {1, 3, 4, 10, 13})
        corpus.Add("interlaced-height-" + std::to_string(height), Simple(13, static_cast<uint16_t>(height), 3, true));

    GifWriter several;
    several.Header(40, 30, Palette(4), 2);
    several.Image({.left = 0, .top = 0, .width = 24, .height = 20, .flags = ImageFlags(false, false, 4)})
        .Pixels(4, Pattern(24, 20, 4, 1));
    several.Image({.left = 10, .top = 8, .width = 19, .height = 12, .flags = ImageFlags(true, true, 2)})
        .ColorMap(Palette(2))
        .Pixels(2, Pattern(19, 12, 2, 2));
    several.Image({.left = 33, .top = 25, .width = 16, .height = 9, .flags = ImageFlags(false, false, 4)})
        .Pixels(4, Pattern(16, 9, 4, 3));
    several.Trailer();
    corpus.Add("several-images", several);

    GifWriter extensions;
    extensions.Header(16, 8, Palette(2), 0);
    extensions.Image({.width = 16, .height = 4, .flags = ImageFlags(false, false, 2)}).Pixels(2, Pattern(16, 4, 2, 4));
    extensions.Extension(0xF9, {{1, 2, 3, 4}});
    extensions.Raw({0x0D, 0x0A});
    // The contents are the bytes of an image separator, a trailer and an extension introducer.
    // They must be skipped by count, since taking one for a block would lose the stream's place.
    extensions.Extension(0x01, {std::vector<uint8_t>(12, 0x2C), {0x3B, 0x21}, {0x2C}});
    extensions.Extension(0xFE, {{'s', 'e', 'e', 'd'}});
    extensions.Image({.top = 4, .width = 16, .height = 4, .flags = ImageFlags(false, false, 2)})
        .Pixels(2, Pattern(16, 4, 2, 5));
    extensions.Trailer();
    corpus.Add("extensions-and-stray-bytes", extensions);

    GifWriter offScreen;
    // The first image lies partly on the screen, ending at 21 x 21 of 16 x 16. The second is
    // wholly outside, and its top of 60000 becomes -5536 in the decoder's signed 16-bit value.
    offScreen.Header(16, 16, Palette(1), 1)
        .Image({.left = 12, .top = 10, .width = 9, .height = 11, .flags = ImageFlags(false, false, 1)})
        .Pixels(2, Pattern(9, 11, 1, 6))
        .Image({.left = 30000, .top = 60000, .width = 8, .height = 2, .flags = ImageFlags(false, false, 1)})
        .Pixels(2, Pattern(8, 2, 1, 7))
        .Trailer();
    corpus.Add("images-past-the-screen", offScreen);

    GifWriter onlyTrailer;
    onlyTrailer.Header(8, 8, Palette(1), 1).Trailer();
    corpus.Add("only-trailer", onlyTrailer);
}

void AddHeaders(Corpus& corpus) {
    GifWriter noMap;
    // Without a map the decoder fills in its default palette, where the indices 0 and 1 used here
    // are black and white.
    noMap.Header(16, 4, {}, 0).Image({.width = 16, .height = 4, .flags = 0}).Pixels(2, Pattern(16, 4, 1, 8)).Trailer();
    corpus.Add("no-global-map", noMap);

    GifWriter farBackground;
    // The map has 16 entries and the background index is 200. InitializeGIFInfo fills entries 16
    // to 255 with white, so the lookup finds white.
    farBackground.Header(12, 4, Palette(4), 200)
        .Image({.left = 2, .width = 5, .height = 3, .flags = ImageFlags(false, false, 4)})
        .Pixels(4, Pattern(5, 3, 4, 9))
        .Trailer();
    corpus.Add("background-past-the-map", farBackground);

    GifWriter gif89;
    // Everything after the signature is well formed, so the signature is the one reason for
    // ProcessHeader to refuse the file.
    gif89.Signature("GIF89a").Screen({8, 8, 0x80, 0, 0}).ColorMap(Palette(1)).Trailer();
    corpus.Add("signature-gif89a", gif89);

    GifWriter unterminated;
    unterminated.Signature().Screen({8, 8, 0x80, 0, 1}).ColorMap(Palette(1)).Trailer();
    corpus.Add("descriptor-not-terminated", unterminated);

    GifWriter huge;
    // 32767 is the largest side the header reader accepts, so this file gets past it and on to the
    // creation of the master bitmap.
    huge.Header(32767, 32767, Palette(1), 0)
        .Image({.width = 8, .height = 1, .flags = 0})
        .Pixels(2, Pattern(8, 1, 1, 10))
        .Trailer();
    corpus.Add("screen-too-large-for-a-bitmap", huge);

    GifWriter wide;
    // 40000 turns into -25536 as a signed 16-bit value, which InitializeGIFInfo refuses.
    wide.Header(40000, 2, Palette(1), 0).Trailer();
    corpus.Add("screen-width-past-32767", wide);
}

void AddCodeStreams(Corpus& corpus) {
    // 4 x 1: clear, 1, 6 (the entry being made), 1, then the ending code at 4 bits.
    GifWriter tiny;
    // Code 6 stands for the previous string plus its own first pel, here 1 1, so the pels are 1, 1
    // 1 and 1. The last code fills slot 7, which is why the ending code 5 takes four bits.
    tiny.Header(4, 1, Palette(2), 0)
        .Image({.width = 4, .height = 1, .flags = 0})
        .CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}})
        .Trailer();
    corpus.Add("code-of-the-entry-being-made", tiny);

    corpus.Add("no-leading-clear", Simple(16, 6, 2, false, {.clearFirst = false}));
    // DecodeImage stops on the ending code and not on a full image, so here it goes on asking for
    // sub-blocks after the image's own data.
    corpus.Add("no-ending-code", Simple(16, 6, 2, false, {.endCode = false}));
    // 64 x 64 pels of noise at 8 bits fill the 4096-entry table.
    for (bool clear : {false, true}) {
        // After 256 pel values and two special codes, 3838 slots are free. Drawing every pel on
        // its own gives nearly one code, and so one entry, per pel; runs would give too few codes
        // to fill the table.
        GifWriter full;
        full.Header(64, 64, Palette(8), 0)
            .Image({.width = 64, .height = 64, .flags = 0})
            .Pixels(8, Pattern(64, 64, 8, 17, false), {.clearWhenFull = clear})
            .Trailer();
        corpus.Add(clear ? "full-table-cleared" : "full-table-kept", full);
    }

    GifWriter nine;
    // 9 is the largest code size DecodeImage accepts, one more than the pels' eight bits.
    nine.Header(16, 2, Palette(8), 0)
        .Image({.width = 16, .height = 2, .flags = 0})
        .Pixels(9, Pattern(16, 2, 8, 11))
        .Trailer();
    corpus.Add("code-size-9", nine);

    // The sizes just outside the accepted 2 to 9. DecodeImage gives up after the size byte, so
    // ProcessData sees the sub-block as blocks: it passes over 0x02 and takes 0x3B for the
    // trailer. A reader that skips by count reaches the second image instead.
    for (int size : {1, 10}) {
        GifWriter bad;
        bad.Header(8, 8, Palette(1), 0)
            .Image({.width = 8, .height = 8, .flags = 0})
            .Raw({static_cast<uint8_t>(size), 0x02, 0x3B, 0x2C, 0x00});
        bad.Image({.width = 8, .height = 1, .flags = 0}).Pixels(2, Pattern(8, 1, 1, 12)).Trailer();
        corpus.Add("code-size-" + std::to_string(size), bad);
    }

    GifWriter clears;
    // Each clear puts the width back to three bits. Only two pels of the first line arrive, so
    // DecodeImage fills the other six with the background colour.
    clears.Header(8, 2, Palette(2), 0)
        .Image({.width = 8, .height = 2, .flags = 0})
        .CodeStream(2, {{4, 3}, {4, 3}, {4, 3}, {2, 3}, {2, 3}, {4, 3}, {5, 3}})
        .Trailer();
    corpus.Add("clear-codes-in-a-row-then-end", clears);

    // After a clear, codes at and past the next free slot.
    GifWriter beyond;
    // The widths assume that every code after the first makes an entry, whatever its value: the
    // second and third 7 fill slots 6 and 7, so the rest are sent at four bits.
    beyond.Header(8, 2, Palette(2), 0)
        .Image({.width = 8, .height = 2, .flags = 0})
        .CodeStream(2, {{4, 3}, {7, 3}, {7, 3}, {7, 3}, {1, 4}, {15, 4}, {5, 4}})
        .Trailer();
    corpus.Add("codes-past-the-table", beyond);

    // The ending code one sub-block after an empty one.
    GifWriter emptyBlock;
    // These are the two data bytes of the 4 x 1 stream above, 0x8C and 0x53, with a count of 0
    // between them. TakeSubBlock then takes 0x8C a second time, as position 0 of the buffer still
    // holds it, and the ending code is the upper half of 0x53.
    emptyBlock.Header(4, 1, Palette(2), 0)
        .Image({.width = 4, .height = 1, .flags = 0})
        .Raw({0x02, 0x01, 0x8C, 0x00, 0x01, 0x53, 0x00})
        .Trailer();
    corpus.Add("empty-sub-block-inside-the-data", emptyBlock);

    GifWriter widthZero;
    // With no pels per line no line ever fills, so DecodeImage drops the 12 pels but still reads
    // their codes to the end.
    widthZero.Header(8, 4, Palette(2), 0)
        .Image({.width = 0, .height = 4, .flags = 0})
        .Pixels(2, Pattern(12, 1, 2, 13))
        .Trailer();
    corpus.Add("image-width-0", widthZero);

    GifWriter overfull;
    // Seven lines of data for an image of three. DecodeImage does not compare the lines with the
    // height, so WriteALine is called for the extra four too.
    overfull.Header(8, 3, Palette(2), 0)
        .Image({.width = 8, .height = 3, .flags = ImageFlags(false, true, 2)})
        .Pixels(2, Pattern(8, 7, 2, 14))
        .Trailer();
    corpus.Add("more-pels-than-the-image", overfull);

    GifWriter shortData;
    // The data stop exactly at the end of line one, so there is no partial line to fill.
    shortData.Header(8, 3, Palette(2), 0)
        .Image({.width = 8, .height = 3, .flags = 0})
        .Pixels(2, Pattern(8, 1, 2, 15))
        .Trailer();
    corpus.Add("fewer-pels-than-the-image", shortData);

    // Its data reach the first two passes only.
    GifWriter shortInterlaced;
    // Three lines of data: 0 and 8 in the first pass, 4 in the second.
    shortInterlaced.Header(8, 10, Palette(2), 0)
        .Image({.width = 8, .height = 10, .flags = ImageFlags(false, true, 2)})
        .Pixels(2, Pattern(8, 3, 2, 17))
        .Trailer();
    corpus.Add("fewer-pels-than-the-interlaced-image", shortInterlaced);
}

void AddTruncations(Corpus& corpus) {
    GifWriter base;
    base.Header(16, 8, Palette(2), 1);
    // Each size is taken right after its part is written, so the cuts below follow the layout;
    // adding a part means moving these with it.
    const size_t introducer = base.Size();
    base.Extension(0xFE, {{'c', 'u', 't'}});
    const size_t extension = base.Size();
    base.Image({.width = 16, .height = 8, .flags = ImageFlags(false, false, 2)});
    const size_t descriptor = base.Size();
    base.Pixels(2, Pattern(16, 8, 2, 16));
    const size_t data = base.Size();
    base.Trailer();

    // The signature takes 6 bytes, the screen descriptor 7 and the four-colour map 12, so the
    // fixed cuts 3, 9 and 16 fall inside them. They hold only while the base keeps that header.
    // The cut four bytes before the descriptor's end parts the two bytes of the width.
    const std::pair<const char*, size_t> cuts[] = {
        {"in-the-signature", 3},          {"in-the-screen-descriptor", 9}, {"in-the-colour-map", 16},
        {"after-the-extension-introducer", introducer + 1}, {"in-the-extension", extension - 2},
        {"in-the-image-descriptor", descriptor - 4},
        {"at-the-code-size", descriptor}, {"in-the-raster-data", (descriptor + data) / 2},
        {"before-the-trailer", data},
    };
    for (const auto& [name, length] : cuts) corpus.Add(std::string("truncated-") + name, base.Truncated(length));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kelvo-fuzz-seeds DIR [ENTRY_DIR]\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        Corpus corpus(argv[1]);
        // Must come first, as WriteEntries borrows the first seed's picture.
        AddStructure(corpus);
        AddHeaders(corpus);
        AddCodeStreams(corpus);
        AddTruncations(corpus);
        std::printf("%d seeds written to %s\n", corpus.count(), argv[1]);
        if (argc == 3) {
            std::filesystem::create_directories(argv[2]);
            // Runs after all the Add calls, since it copies whatever the corpus holds by then.
            std::printf("%d seeds written to %s\n", corpus.WriteEntries(argv[2]), argv[2]);
        }
    } catch (const std::exception& e) {
        // Catches a failed write as well as a folder that cannot be created. Files written before
        // the failure stay on disk.
        std::fprintf(stderr, "kelvo-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
