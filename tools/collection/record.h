// The two forms of a file's description: one JSON object on one line (the
// --report file) and readable text (--info). Blocks and reports are added as
// the decoder meets them; a long list goes to a scratch file past a few
// megabytes (an unnamed file in $TMPDIR, else /tmp), so memory stays flat
// whatever a file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/collection/description.h"
#include "tools/collection/verdict.h"

namespace kelvo::collection {

// What is known of a file besides its description.
struct RecordFacts {
    std::string path;
    uint64_t size = 0;
    std::string status;                // "accepted", "refused", "no bitmap", "timed out", "worker died"
    std::optional<std::string> output;  // the picture's path relative to the output folder
    std::optional<std::string> outputStatus;  // "written", "kept" (it was there already), "failed"
    std::optional<std::string> error;   // why no picture was written, or why the file was not finished
    std::optional<double> decodeMilliseconds;
    std::optional<std::string> verdict;  // in place of the one the description gives
    std::optional<std::string> entry;    // what an entry that is not decoded is
    std::vector<std::string> otherNames;  // the same file's other paths
};

// Comma-separated JSON texts, kept in memory up to a limit and in an unnamed
// scratch file past it. Once a write to the scratch file fails the list is
// lost: it is only counted from then on, and copying it gives the error.
class SpillList {
public:
    SpillList() = default;
    SpillList(const SpillList&) = delete;
    SpillList& operator=(const SpillList&) = delete;
    ~SpillList();

    void Add(const std::string& json);
    size_t Count() const { return count_; }
    // Writes the list; 0, or the errno of the write or of the scratch file.
    int CopyTo(std::FILE* out);
    void Clear();

private:
    std::string text_;
    std::FILE* spill_ = nullptr;
    size_t count_ = 0;
    int error_ = 0;
};

class JsonRecord final : public DescriptionSink {
public:
    void Screen(const ScreenInfo& screen) override;
    void Block(const BlockInfo& block) override;
    void Report(const ReportInfo& report) override;

    size_t ReportCount() const { return reports_.Count(); }
    const char* Verdict(const std::string& status) const { return assessment_.Verdict(status); }
    // One line: the facts, the screen, the blocks, the reports, the time. 0,
    // or the errno of a write that failed (the line is then not whole).
    int Write(std::FILE* out, const RecordFacts& facts);
    void Clear();

private:
    std::string screen_ = "null";
    SpillList blocks_;
    SpillList reports_;
    SpillList departures_;
    Assessment assessment_;
};

class TextDescription final : public DescriptionSink {
public:
    explicit TextDescription(std::FILE* out) : out_(out) {}
    void Start(const std::string& path, uint64_t size);
    void Screen(const ScreenInfo& screen) override;
    void Block(const BlockInfo& block) override;
    void Report(const ReportInfo& report) override;
    void Finish(const RecordFacts& facts);

private:
    // Prints the waiting reports raised up to `end` (all of them by default).
    void FlushReports(uint64_t end = UINT64_MAX);

    std::FILE* out_;
    // Reports raised inside blocks not yet closed: each is printed under the
    // block it arose in.
    std::vector<ReportInfo> waiting_;
    size_t reportCount_ = 0;
    Assessment assessment_;
};

// Every line a person or a script reads: backslash, tab, newline and carriage
// return written as \\, \t, \n, \r, and every other control character
// (0x00 to 0x1F, 0x7F) as \xNN, so that a text stays on its line and a name
// never drives the terminal.
std::string EscapeLine(const std::string& text);

// A name that is not UTF-8 as text that is, keeping every byte: each byte
// outside a valid UTF-8 sequence as \xNN (two upper-case hexadecimal digits)
// and a backslash as \\; nullopt for a name that is UTF-8 already.
std::optional<std::string> NameBytes(const std::string& name);
// The same for any name; *valid says whether it was UTF-8.
std::string EscapeBytes(const std::string& name, bool* valid);

// "kelvo-decode: TEXT" on standard error, escaped as one line.
void Complain(const std::string& text);

}  // namespace kelvo::collection
