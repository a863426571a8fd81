/*
 * Turns what the decoder reports about one file into a JSON line or readable text. JsonRecord
 * serialises blocks, reports and departures into separate SpillLists as they come, and Write joins
 * these with the facts into one object. TextDescription prints a block at once but holds reports
 * back until the block they arose in has been printed. Both feed an Assessment, which returns the
 * departures for a block and, at the end, the verdict. State lasts from file to file until
 * JsonRecord::Clear or TextDescription::Start resets it.
 */
#include "tools/collection/record.h"

#include <inttypes.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tools/output_file.h"

namespace kelvo::collection {
namespace {

using Json = nlohmann::ordered_json;
using Kind = BlockInfo::Kind;

// 4 MiB for each list. The size is checked after an entry is appended, so the text can pass the
// limit by the length of that entry.
constexpr size_t kSpillLimit = 4 << 20;

// Names and texts are bytes; anything that is not UTF-8 is shown as U+FFFD.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::signature: return "signature";
    case Kind::screenDescriptor: return "screen_descriptor";
    case Kind::globalColorMap: return "global_color_map";
    case Kind::image: return "image";
    case Kind::extension: return "extension";
    case Kind::stray: return "stray_bytes";
    case Kind::trailer: return "trailer";
    case Kind::endOfFile: return "end_of_file";
    }
    return "";
}

// ordered_json keeps the keys in the order they are set here. A screen descriptor or stray bytes
// need no more than type, offset and length, and cut_short appears only when it is true.
Json BlockJson(const BlockInfo& block) {
    Json json = {{"type", KindName(block.kind)}, {"offset", block.offset}};
    if (block.kind != Kind::endOfFile) json["length"] = block.length;
    switch (block.kind) {
    case Kind::signature: json["text"] = block.signature; break;
    case Kind::globalColorMap: json["entries"] = block.mapEntries; break;
    case Kind::image:
        json["left"] = block.left;
        json["top"] = block.top;
        json["width"] = block.width;
        json["height"] = block.height;
        json["interlaced"] = block.interlaced;
        json["local_color_map"] = block.localColorMap;
        json["local_color_map_entries"] = block.mapEntries;
        json["bits_per_pixel"] = block.bitsPerPixel;
        break;
    case Kind::extension:
        // The key is written even without a function code, with null as its value.
        json["function_code"] = block.functionCode ? Json(*block.functionCode) : Json(nullptr);
        break;
    case Kind::trailer: json["bytes_after"] = block.bytesAfter; break;
    default: break;
    }
    if (block.cutShort) json["cut_short"] = true;
    return json;
}

// The single count of a departure goes under a key that tells what it counts for that kind:
// entries, columns, empty sub-blocks or lines. The kinds without a count get only the common keys.
Json DepartureJson(const Departure& departure) {
    Json json = {{"type", DepartureName(departure.kind)}, {"image", departure.image}, {"offset", departure.offset}};
    switch (departure.kind) {
    case Departure::Kind::localColorMapIgnored: json["entries"] = departure.count; break;
    case Departure::Kind::paddingColumnsDrawn: json["columns"] = departure.count; break;
    case Departure::Kind::dataReadPastCount0Block:
        json["count"] = departure.count;
        json["at"] = departure.at;
        break;
    case Departure::Kind::linesNotReachedDrawnInColor0: json["lines"] = departure.count; break;
    case Departure::Kind::imageCutShortNotDrawn:
    case Departure::Kind::codeSize1Refused: break;
    }
    return json;
}

// As --info shows it, under its image.
std::string DepartureText(const Departure& departure) {
    const std::string count = std::to_string(departure.count);
    switch (departure.kind) {
    case Departure::Kind::localColorMapIgnored:
        return "drawn with the global colour map: its local one (" + count + " entries) is read past";
    case Departure::Kind::paddingColumnsDrawn:
        return count + " column" + (departure.count == 1 ? "" : "s") + " at its right drawn in the background colour";
    case Departure::Kind::imageCutShortNotDrawn: return "not drawn: the end of the file cut it short";
    case Departure::Kind::dataReadPastCount0Block:
        return "its data read on past " + count + " empty sub-block" + (departure.count == 1 ? "" : "s") +
               ", the first at " + std::to_string(departure.at);
    case Departure::Kind::codeSize1Refused: return "not drawn: its code size of 1 is refused";
    case Departure::Kind::linesNotReachedDrawnInColor0:
        return count + " line" + (departure.count == 1 ? "" : "s") + " its data did not reach drawn in colour 0";
    }
    return "";
}

std::string Hex(uint32_t rgb) {
    // Room for the #, six digits and the closing NUL. The mask holds the number to six digits:
    // 0x00FF80 gives #00FF80.
    char text[8];
    std::snprintf(text, sizeof text, "#%06" PRIX32, rgb & 0xFFFFFF);
    return text;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
size_t Utf8Length(const std::string& text, size_t at) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms. They end in the last
    // branch, as does a continuation byte with no lead before it.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not valid. This check has to come before the
    // reads of the later bytes.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

}  // namespace

// Copies valid sequences whole and escapes a bad byte singly, going on at the very next byte, so
// that good text after it is kept: the bytes E2 82 41 become \xE2\x82A. *valid is set afresh on
// each call.
std::string EscapeBytes(const std::string& name, bool* valid) {
    std::string escaped;
    *valid = true;
    for (size_t at = 0; at < name.size();) {
        const size_t length = Utf8Length(name, at);
        if (length == 0) {
            *valid = false;
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[at]));
            escaped += hex;
            ++at;
            continue;
        }
        // Doubling the backslash keeps a name that really contains the four characters \xFF apart
        // from one that holds the byte FF.
        if (name[at] == '\\') escaped += '\\';
        escaped.append(name, at, length);
        at += length;
    }
    return escaped;
}

// A UTF-8 name gives nullopt even if it contains backslashes, which EscapeBytes would have
// doubled.
std::optional<std::string> NameBytes(const std::string& name) {
    bool valid = true;
    std::string escaped = EscapeBytes(name, &valid);
    if (valid) return std::nullopt;
    return escaped;
}

SpillList::~SpillList() {
    if (spill_ != nullptr) std::fclose(spill_);
}

// Appends one entry, and moves the text gathered so far to the scratch file once it reaches
// kSpillLimit. The scratch file is made at the first such move and takes all later ones.
void SpillList::Add(const std::string& json) {
    // The comma depends on count_ and not on text_ being empty, because text_ is empty right after
    // a spill although the list is not. Counting before the error check keeps Count right for a
    // list that is lost.
    const bool first = count_++ == 0;
    if (error_ != 0) return;
    if (!first) text_ += ',';
    text_ += json;
    if (text_.size() < kSpillLimit) return;
    if (spill_ == nullptr) {
        // An unset and an empty TMPDIR both lead to /tmp.
        const char* folder = std::getenv("TMPDIR");
        std::optional<Folder> scratch = Folder::Open(folder != nullptr && *folder != 0 ? folder : "/tmp", &error_);
        Fd fd = scratch ? CreateScratch(scratch->fd(), &error_) : Fd();
        spill_ = fd ? fdopen(fd.get(), "w+b") : nullptr;
        // Once fdopen succeeds the stream owns the descriptor and fclose closes it, so fd has to
        // let go or it would be closed twice. If no error was set on the way, errno is used, or
        // EIO where that is 0, since a 0 in error_ would read as success.
        if (spill_ != nullptr) fd.Release();
        else if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    }
    if (spill_ != nullptr && std::fwrite(text_.data(), 1, text_.size(), spill_) != text_.size())
        error_ = errno != 0 ? errno : EIO;
    text_.clear();
}

// Writes the spilled entries first and then those still in memory, which keeps the order of the
// Add calls. The commas are already in the text, so the caller only puts brackets around it; an
// empty list writes nothing.
int SpillList::CopyTo(std::FILE* out) {
    if (error_ != 0) return error_;
    if (spill_ != nullptr) {
        // The stream was last written to, and C requires a flush or a seek before it may be read.
        // The seek also goes back to the first entry.
        if (std::fflush(spill_) != 0 || fseeko(spill_, 0, SEEK_SET) != 0) return errno != 0 ? errno : EIO;
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, spill_)) > 0)
            if (std::fwrite(buffer, 1, n, out) != n) return errno != 0 ? errno : EIO;
        // fread returns 0 at the end of the file and on an error alike; only ferror tells them
        // apart.
        if (std::ferror(spill_)) return errno != 0 ? errno : EIO;
    }
    if (std::fwrite(text_.data(), 1, text_.size(), out) != text_.size()) return errno != 0 ? errno : EIO;
    return 0;
}

// Drops the error too, so a list lost for one file works again for the next, which starts in
// memory without a scratch file.
void SpillList::Clear() {
    text_.clear();
    count_ = 0;
    error_ = 0;
    if (spill_ != nullptr) std::fclose(spill_);
    spill_ = nullptr;
}

void JsonRecord::Screen(const ScreenInfo& screen) {
    Json json = {{"width", screen.width},
                 {"height", screen.height},
                 {"global_color_map", screen.globalColorMap},
                 {"bits_of_color", screen.bitsOfColor},
                 {"number_of_colors", screen.numberOfColors},
                 {"background_index", screen.backgroundIndex}};
    if (screen.backgroundRgb) {
        const uint32_t rgb = *screen.backgroundRgb;
        // Splits 0xRRGGBB into its three bytes: 0x336699 gives [51,102,153].
        json["background_rgb"] = Json::array({rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF});
    } else {
        json["background_rgb"] = nullptr;
    }
    // Kept as finished JSON text that Write pastes in. If no screen ever comes, it is still the
    // text null.
    screen_ = Dump(json);
    assessment_.Screen(screen);
}

// One block can give several departures or none. They go to a list of their own, where the offset
// in each tells its place in the file.
void JsonRecord::Block(const BlockInfo& block) {
    blocks_.Add(Dump(BlockJson(block)));
    for (const Departure& departure : assessment_.Block(block)) departures_.Add(Dump(DepartureJson(departure)));
}

void JsonRecord::Report(const ReportInfo& report) {
    assessment_.Report();
    reports_.Add(Dump(Json{{"title", report.title}, {"text", report.text}, {"offset", report.offset}}));
}

// Pastes the object together from text instead of building it as one Json, so that spilled lists
// are copied through a buffer and never held in memory whole. The order is the facts, screen,
// blocks, reports, departures and decode_ms. The first failed write ends it, and nothing is
// cleared here: Clear has to come before the next file.
int JsonRecord::Write(std::FILE* out, const RecordFacts& facts) {
    Json head = {{"path", facts.path},
                 {"size", facts.size},
                 {"status", facts.status},
                 {"verdict", facts.verdict ? *facts.verdict : assessment_.Verdict(facts.status)}};
    // Dump replaces bad bytes with U+FFFD, so two different names could look the same in path. For
    // such names path_bytes keeps the exact bytes in escaped form.
    if (const auto bytes = NameBytes(facts.path)) head["path_bytes"] = *bytes;
    if (facts.entry) head["entry"] = *facts.entry;
    head["output"] = facts.output ? Json(*facts.output) : Json(nullptr);
    if (facts.output)
        if (const auto bytes = NameBytes(*facts.output)) head["output_bytes"] = *bytes;
    if (facts.outputStatus) head["output_status"] = *facts.outputStatus;
    if (facts.error) head["error"] = *facts.error;
    head["other_names"] = facts.otherNames;
    // One name that is not UTF-8 is enough to write the whole second list. It then holds an entry
    // for each name, valid ones included, so both arrays match index by index.
    if (std::any_of(facts.otherNames.begin(), facts.otherNames.end(),
                    [](const std::string& name) { return NameBytes(name).has_value(); })) {
        Json bytes = Json::array();
        bool valid = true;
        for (const std::string& name : facts.otherNames) bytes.push_back(EscapeBytes(name, &valid));
        head["other_names_bytes"] = bytes;
    }
    std::string text = Dump(head);
    text.pop_back();  // the closing brace: the lists follow
    text += ",\"screen\":" + screen_ + ",\"blocks\":[";
    const auto put = [out](const std::string& part) {
        return std::fwrite(part.data(), 1, part.size(), out) == part.size() ? 0 : errno != 0 ? errno : EIO;
    };
    if (const int error = put(text)) return error;
    if (const int error = blocks_.CopyTo(out)) return error;
    if (const int error = put("],\"reports\":[")) return error;
    if (const int error = reports_.CopyTo(out)) return error;
    if (const int error = put("],\"departures\":[")) return error;
    if (const int error = departures_.CopyTo(out)) return error;
    // Dumped as {"decode_ms":1.5} and pasted as ,"decode_ms":1.5} once its first character is
    // replaced. Its closing brace thereby closes the object whose own brace was removed above.
    Json tail = {{"decode_ms", facts.decodeMilliseconds ? Json(*facts.decodeMilliseconds) : Json(nullptr)}};
    text = Dump(tail);
    text[0] = ',';
    return put("]" + text + "\n");
}

void JsonRecord::Clear() {
    screen_ = "null";
    blocks_.Clear();
    reports_.Clear();
    departures_.Clear();
    assessment_.Clear();
}

std::string EscapeLine(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default:
            // Without the cast, bytes from 0x80 up could be negative as char and be escaped as
            // control characters. As it is they pass unchanged, and UTF-8 text stays readable.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                escaped += hex;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

void Complain(const std::string& text) { std::fprintf(stderr, "kelvo-decode: %s\n", EscapeLine(text).c_str()); }

// Prints the heading and resets what the last file left behind, so it has to come before the first
// callback of each file.
void TextDescription::Start(const std::string& path, uint64_t size) {
    std::fprintf(out_, "%s: %" PRIu64 " bytes\n", EscapeLine(path).c_str(), size);
    waiting_.clear();
    reportCount_ = 0;
    assessment_.Clear();
}

void TextDescription::Screen(const ScreenInfo& screen) {
    std::fprintf(out_, "  screen %d x %d, global colour map %s, %d bits of colour, %d colours, background %d", screen.width,
                 screen.height, screen.globalColorMap ? "Y" : "N", screen.bitsOfColor, screen.numberOfColors,
                 screen.backgroundIndex);
    if (screen.backgroundRgb) std::fprintf(out_, " (%s)", Hex(*screen.backgroundRgb).c_str());
    std::fputc('\n', out_);
    assessment_.Screen(screen);
}

// Prints the block's line, then its departures, then the waiting reports that fall before its end,
// so that these stand indented under it.
void TextDescription::Block(const BlockInfo& block) {
    std::fprintf(out_, "  %10" PRIu64 "  ", block.offset);
    const char* cut = block.cutShort ? ", cut short by the end of the file" : "";
    switch (block.kind) {
    case Kind::signature: {
        std::string shown;
        // Shows the first length bytes of the signature only. Bytes outside printable ASCII, and
        // the backslash itself, appear as \xNN.
        for (unsigned char c : block.signature.substr(0, block.length)) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : std::string(hex);
        }
        std::fprintf(out_, "signature \"%s\"\n", shown.c_str());
        break;
    }
    case Kind::screenDescriptor: std::fprintf(out_, "screen descriptor, %" PRIu64 " bytes\n", block.length); break;
    case Kind::globalColorMap:
        std::fprintf(out_, "global colour map, %d entries, %" PRIu64 " bytes\n", block.mapEntries, block.length);
        break;
    case Kind::image:
        std::fprintf(out_, "image at %d,%d, %d x %d, %s, ", block.left, block.top, block.width, block.height,
                     block.interlaced ? "interlaced" : "not interlaced");
        if (block.localColorMap) std::fprintf(out_, "local colour map of %d entries", block.mapEntries);
        else std::fprintf(out_, "no local colour map");
        std::fprintf(out_, ", %" PRIu64 " bytes%s\n", block.length, cut);
        break;
    case Kind::extension:
        if (block.functionCode) std::fprintf(out_, "extension 0x%02X, %" PRIu64 " bytes%s\n", *block.functionCode, block.length, cut);
        else std::fprintf(out_, "extension, %" PRIu64 " bytes%s\n", block.length, cut);
        break;
    case Kind::stray: std::fprintf(out_, "%" PRIu64 " stray byte%s\n", block.length, block.length == 1 ? "" : "s"); break;
    case Kind::trailer:
        std::fprintf(out_, "trailer");
        if (block.bytesAfter != 0) std::fprintf(out_, ", %" PRIu64 " bytes after it", block.bytesAfter);
        std::fputc('\n', out_);
        break;
    case Kind::endOfFile: std::fprintf(out_, "end of the file, no trailer\n"); break;
    }
    for (const Departure& departure : assessment_.Block(block))
        std::fprintf(out_, "              departs: %s\n", DepartureText(departure).c_str());
    // A block at offset 13 with 20 bytes releases the reports up to and including offset 33; later
    // ones wait for a later block.
    FlushReports(block.offset + block.length);
}

void TextDescription::Report(const ReportInfo& report) {
    assessment_.Report();
    // Counted apart from waiting_, which shrinks with each flush while Finish needs the total.
    ++reportCount_;
    waiting_.push_back(report);
}

// Prints the reports up to end and moves the others to the front in their old order. Since kept
// never runs ahead of the element being read, no unread report is overwritten.
void TextDescription::FlushReports(uint64_t end) {
    size_t kept = 0;
    for (const ReportInfo& report : waiting_) {
        if (report.offset > end) {
            waiting_[kept++] = report;
            continue;
        }
        std::fprintf(out_, "              report at %" PRIu64 ": %s: %s\n", report.offset, EscapeLine(report.title).c_str(),
                     EscapeLine(report.text).c_str());
    }
    waiting_.resize(kept);
}

void TextDescription::Finish(const RecordFacts& facts) {
    // Reports that lie past the end of the last block, or came without any block, are still
    // waiting here and must appear before the summary line.
    FlushReports();
    std::fprintf(out_, "  %s, %s", facts.status.c_str(), facts.verdict ? facts.verdict->c_str() : assessment_.Verdict(facts.status));
    if (facts.output) std::fprintf(out_, ", %s %s", facts.outputStatus.value_or("").c_str(), EscapeLine(*facts.output).c_str());
    if (facts.error) std::fprintf(out_, ", %s", EscapeLine(*facts.error).c_str());
    std::fprintf(out_, ", %zu report%s", reportCount_, reportCount_ == 1 ? "" : "s");
    if (facts.decodeMilliseconds) std::fprintf(out_, ", decoded in %.2f ms", *facts.decodeMilliseconds);
    std::fputc('\n', out_);
}

}  // namespace kelvo::collection
