// libFuzzer target: the collection form's description of one file, as
// kelvo-decode writes it, the JSON record of its --report file and the text
// of --info, both from one decode of the file. An input is
//   byte 0   what the entry is, in its low three bits: a file (0 to 3), a
//            file that another open holds locked (4), missing (5), a folder
//            (6) or a FIFO (7); with bit 3 set, the record is written as a
//            worker's whose time ran out ("timed out"), with bit 4 as one whose
//            worker died, in place of the decode's own status
//   byte 1   the name's length N
//   N bytes  the name, any bytes; on disk NUL and '/' (which no file name
//            holds) stand as 0x01 and '\', and "", "." and ".." get a 0x01
//   the rest the file's contents
// The entry is made in a folder of the target's own and described by its
// path. The record is checked to be one line of strictly valid JSON (parsed
// by nlohmann-json) from which the path, the output name and every other
// name come back byte for byte, with every block and every report the
// decoder raised; the text to begin with the path, recoverable from its
// escaped form, to keep every other line indented and on its own line, and to
// show every report. Any broken rule aborts like a crash.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/bitmap_limits.h"
#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "tools/collection/description.h"
#include "tools/collection/record.h"
#include "tools/collection/workers.h"

namespace {

using kelvo::collection::BlockInfo;
using kelvo::collection::ReportInfo;
using kelvo::collection::ScreenInfo;

[[noreturn]] void Broken(const char* rule, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_collection: broken rule: %s\n", rule);
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", kelvo::collection::EscapeLine(detail).c_str());
    std::abort();
}

void Require(bool holds, const char* rule, const std::string& detail = {}) {
    if (!holds) Broken(rule, detail);
}

// Both forms fed from one decode, and what the decoder raised, to compare
// them with.
class BothForms final : public kelvo::collection::DescriptionSink {
public:
    BothForms(kelvo::collection::JsonRecord& json, kelvo::collection::TextDescription& text) : json_(json), text_(text) {}
    void Screen(const ScreenInfo& screen) override {
        json_.Screen(screen);
        text_.Screen(screen);
    }
    void Block(const BlockInfo& block) override {
        ++blocks;
        json_.Block(block);
        text_.Block(block);
    }
    void Report(const ReportInfo& report) override {
        reports.push_back(report);
        json_.Report(report);
        text_.Report(report);
    }

    size_t blocks = 0;
    std::vector<ReportInfo> reports;

private:
    kelvo::collection::JsonRecord& json_;
    kelvo::collection::TextDescription& text_;
};

// What a FILE* opened with open_memstream collected.
class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&data_, &size_)) {
        if (file_ == nullptr) Broken("a memory stream opens");
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() const { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a name from its *_bytes form (EscapeBytes): \\ and \xNN.
std::string FromNameBytes(const std::string& escaped) {
    std::string name;
    for (size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != '\\') {
            name += escaped[at];
            continue;
        }
        Require(at + 1 < escaped.size(), "a name's bytes end with a whole escape", escaped);
        if (escaped[at + 1] == '\\') {
            name += '\\';
            ++at;
            continue;
        }
        const int high = at + 3 < escaped.size() && escaped[at + 1] == 'x' ? HexDigit(escaped[at + 2]) : -1;
        const int low = high >= 0 ? HexDigit(escaped[at + 3]) : -1;
        Require(low >= 0, "a name's bytes escape only \\ and \\xNN", escaped);
        name += static_cast<char>(high * 16 + low);
        at += 3;
    }
    return name;
}

// A line's text from its escaped form (EscapeLine): \\, \t, \n, \r, \xNN.
std::string FromLine(const std::string& escaped) {
    std::string text;
    for (size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != '\\') {
            text += escaped[at];
            continue;
        }
        Require(at + 1 < escaped.size(), "a line ends with a whole escape", escaped);
        const char kind = escaped[++at];
        if (kind == '\\') text += '\\';
        else if (kind == 't') text += '\t';
        else if (kind == 'n') text += '\n';
        else if (kind == 'r') text += '\r';
        else {
            const int high = kind == 'x' && at + 2 < escaped.size() ? HexDigit(escaped[at + 1]) : -1;
            const int low = high >= 0 ? HexDigit(escaped[at + 2]) : -1;
            Require(low >= 0, "a line escapes only \\\\, \\t, \\n, \\r and \\xNN", escaped);
            text += static_cast<char>(high * 16 + low);
            at += 2;
        }
    }
    return text;
}

// The name as the record gives it back: its *_bytes form where the record
// has one, else the JSON string itself.
std::string NameFrom(const nlohmann::json& record, const char* key, const char* bytesKey) {
    if (record.contains(bytesKey)) {
        Require(record[bytesKey].is_string(), "a name's bytes are a string");
        return FromNameBytes(record[bytesKey].get<std::string>());
    }
    Require(record[key].is_string(), "a name is a string");
    return record[key].get<std::string>();
}

void CheckRecord(const std::string& line, const kelvo::collection::RecordFacts& facts, const std::string& verdict,
                 const BothForms& forms) {
    Require(!line.empty() && line.back() == '\n', "the record ends its line");
    Require(line.find('\n') == line.size() - 1, "the record is one line", line);
    const nlohmann::json record = nlohmann::json::parse(line.begin(), line.end() - 1, nullptr, false);
    Require(!record.is_discarded(), "the record is strictly valid JSON", line);
    Require(record.is_object(), "the record is an object");

    Require(NameFrom(record, "path", "path_bytes") == facts.path, "the path comes back from the record", line);
    Require(NameFrom(record, "output", "output_bytes") == *facts.output, "the output name comes back", line);
    const nlohmann::json& others = record["other_names"];
    Require(others.is_array() && others.size() == facts.otherNames.size(), "every other name is in the record");
    const bool escaped = record.contains("other_names_bytes");
    for (size_t i = 0; i < facts.otherNames.size(); ++i) {
        const std::string name = escaped ? FromNameBytes(record["other_names_bytes"].at(i).get<std::string>())
                                         : others[i].get<std::string>();
        Require(name == facts.otherNames[i], "another name comes back from the record", line);
    }
    Require(record["size"] == facts.size, "the record gives the size");
    Require(record["status"] == facts.status, "the record gives the status");
    Require(record["verdict"] == verdict, "the record gives the verdict");

    Require(record["blocks"].is_array() && record["blocks"].size() == forms.blocks, "every block is in the record");
    const nlohmann::json& reports = record["reports"];
    Require(reports.is_array() && reports.size() == forms.reports.size(), "every report is in the record", line);
    for (size_t i = 0; i < forms.reports.size(); ++i)
        Require(reports[i]["offset"] == forms.reports[i].offset, "each report keeps its place", line);
}

void CheckText(const std::string& text, const std::string& path, uint64_t size, const BothForms& forms) {
    Require(!text.empty() && text.back() == '\n', "the text ends its last line");
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    const std::string head = ": " + std::to_string(size) + " bytes";
    const std::string& first = lines.front();
    Require(first.size() >= head.size() && first.compare(first.size() - head.size(), head.size(), head) == 0,
            "the text begins with the path and the size", first);
    Require(FromLine(first.substr(0, first.size() - head.size())) == path, "the path comes back from the text", first);

    size_t reportLines = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Require(line.compare(0, 2, "  ") == 0, "every line after the first is indented", line);
        for (char c : line)
            Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no line holds a control character", line);
        if (line.compare(0, 24, "              report at ") == 0) ++reportLines;
    }
    Require(reportLines == forms.reports.size(), "every report is shown", text);
    const size_t count = forms.reports.size();
    const std::string tail = ", " + std::to_string(count) + (count == 1 ? " report" : " reports");
    const std::string& last = lines.back();
    Require(last.find(tail) != std::string::npos, "the last line counts the reports", last);
}

struct Folder {
    std::string path;
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kelvo-fuzz-collection-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) Broken("the target's folder is made", pattern);
        path = pattern;
    }
    ~Folder() { rmdir(path.c_str()); }
};

const std::string& FolderPath() {
    static const Folder folder;
    return folder.path;
}

std::string DiskName(std::string name) {
    for (char& c : name) {
        if (c == 0) c = 0x01;
        if (c == '/') c = '\\';
    }
    if (name.empty() || name == "." || name == "..") name += '\x01';
    return name;
}

// Makes the entry; false when the system refuses it (the input is then not
// described).
bool MakeEntry(const std::string& path, unsigned kind, const uint8_t* data, size_t size) {
    switch (kind) {
    case 5: return true;
    case 6: return mkdir(path.c_str(), 0700) == 0;
    case 7: return mkfifo(path.c_str(), 0600) == 0;
    default: {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }
    }
}

// Another program's open of the file, which locks it against the program's
// (the kernel's deny modes are locks on the file).
class Lock {
public:
    explicit Lock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) Broken("the file is locked", path);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { close(fd_); }

private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvo::fuzz::SetBitmapLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size < 2u + data[1]) return -1;
    const unsigned kind = data[0] & 7;
    const std::string name(reinterpret_cast<const char*>(data + 2), data[1]);
    const uint8_t* contents = data + 2 + data[1];
    const size_t contentSize = size - 2 - data[1];

    const std::string path = FolderPath() + "/" + DiskName(name);
    if (!MakeEntry(path, kind, contents, contentSize)) Broken("the entry is made", path);

    std::optional<Lock> lock;
    if (kind == 4) lock.emplace(path);
    // One record for every file, cleared before each, as a worker keeps it.
    static kelvo::collection::JsonRecord json;
    json.Clear();
    MemoryStream text;
    kelvo::collection::TextDescription description(text.file());
    const uint64_t fileSize = kind <= 4 ? contentSize : 0;
    description.Start(path, fileSize);
    BothForms forms(json, description);
    const kelvo::collection::Described described = kelvo::collection::DescribeGifFile(path, forms, false);
    lock.reset();

    kelvo::collection::RecordFacts facts;
    facts.path = path;
    facts.size = fileSize;
    facts.status = kelvo::collection::StatusName(kelvo::collection::StatusOf(described.decoded.outcome));
    if ((data[0] & 0x08) != 0) facts.status = kelvo::collection::StatusName(kelvo::collection::FileStatus::timedOut);
    else if ((data[0] & 0x10) != 0)
        facts.status = kelvo::collection::StatusName(kelvo::collection::FileStatus::workerDied);
    facts.output = name + ".png";
    facts.outputStatus = "written";
    facts.error = "not written: " + name;
    facts.decodeMilliseconds = described.decodeMilliseconds;
    facts.otherNames = {name, path};
    description.Finish(facts);

    MemoryStream record;
    Require(json.ReportCount() == forms.reports.size(), "the record counts every report");
    const std::string verdict = json.Verdict(facts.status);
    Require(json.Write(record.file(), facts) == 0, "the record is written");
    CheckRecord(record.Text(), facts, verdict, forms);
    CheckText(text.Text(), path, fileSize, forms);

    if (kind == 6) rmdir(path.c_str());
    else unlink(path.c_str());
    Require(platform::host::SegmentCount() == 0, "no segment outlives its file");
    Require(platform::host::OpenFileCount() == 0, "no file is left open");
    Require(platform::host::Reports().empty(), "the platform keeps no report");
    return 0;
}
