/*
 * Decodes one GIF file twice with the program's decoder and twice with the reference, switching
 * the global decode hook in between, and describes the first difference it finds. During each
 * decode a read observer and the report callback feed one event log, so the place of every report
 * among the reads is compared before outcome, size and pels. The packed-data buffer is saved at
 * the start and put back before the reference runs, so both pairs begin with the same bytes in it.
 * The hook, observer, read limit and buffer are shared state, so two comparisons must not overlap.
 */
#include "support/decode_differential.h"

#include <string.h>

#include <cstdint>
#include <vector>

#include "gif/testing.h"
#include "kelvo.h"
#include "platform/host/kernel.h"
#include "support/lzw_reference.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

// Reads and reports, in order. A run of reads that delivered the same count
// is one line ("read 1 x 812"), so that reads of one byte cost no text each;
// two traces are the same exactly when their reads and reports are.
class Events {
public:
    void Read(USHORT delivered) {
        // A run_ of 0 means that no run is open. Without that test a first read delivering 0 bytes
        // would match the initial delivered_ and be taken for a continued run.
        if (run_ != 0 && delivered == delivered_) {
            ++run_;
            return;
        }
        EndRun();
        delivered_ = delivered;
        run_ = 1;
    }
    void Report(const std::string& caption, const std::string& text) {
        // Closing the open run first puts the reads that came before this report ahead of it in
        // the text.
        EndRun();
        text_.append(caption).append(1, '\t').append(text).append(1, '\n');
    }
    const std::string& Text() {
        EndRun();
        return text_;
    }

private:
    void EndRun() {
        if (run_ == 0) return;
        text_.append("read ").append(std::to_string(delivered_)).append(" x ").append(std::to_string(run_)).append(1, '\n');
        run_ = 0;
    }

    std::string text_;
    USHORT delivered_ = 0;
    size_t run_ = 0;
};

struct Trace {
    std::string events;  // reads and reports, in order
    DecodedFile decoded;
};

Trace Decode(const std::string& path) {
    Trace trace;
    Events events;
    platform::host::SetReadObserver([&events](HFILE, USHORT, USHORT delivered) { events.Read(delivered); });
    trace.decoded = DecodeGifFile(path, true, [&events](const std::string& caption, const std::string& text) {
        events.Report(caption, text);
    });
    // The observer holds a reference to the local events, so it has to be removed before this
    // function returns.
    platform::host::SetReadObserver({});
    trace.events = events.Text();
    return trace;
}

std::string Compare(const Trace& fast, const Trace& reference) {
    if (fast.events != reference.events) {
        size_t at = 0;
        while (at < fast.events.size() && at < reference.events.size() && fast.events[at] == reference.events[at])
            ++at;
        // Backs up to the start of the line that differs, a place both texts share. The search
        // begins one byte early because the difference may be the decoder's own newline: "read 1 x
        // 2" against "read 1 x 23" differ at byte 10, and a search from there would quote the
        // following line.
        const size_t line = fast.events.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = line == std::string::npos ? 0 : line + 1;
        return "reads and reports differ from event byte " + std::to_string(at) + ": decoder \"" +
               fast.events.substr(from, 80) + "\", reference \"" + reference.events.substr(from, 80) + "\"";
    }
    if (fast.decoded.outcome != reference.decoded.outcome) return "the outcomes differ";
    if (fast.decoded.width != reference.decoded.width || fast.decoded.height != reference.decoded.height)
        return "the pictures' sizes differ";
    if (fast.decoded.pels != reference.decoded.pels) {
        size_t at = 0;
        while (fast.decoded.pels[at] == reference.decoded.pels[at]) ++at;
        // Pel 9 of a picture 4 wide is reported as 1,2: column 9 % 4, row 9 / 4.
        return "the pels differ, first at " + std::to_string(at % static_cast<size_t>(fast.decoded.width)) + "," +
               std::to_string(at / static_cast<size_t>(fast.decoded.width)) + " from the top";
    }
    return {};
}

}  // namespace

DecoderDifference CompareWithReference(const std::string& path, unsigned short readLimit, bool clearTables) {
    if (clearTables) {
        ClearDecoderTables();
        ClearReferenceTables();
    }
    BYTE abPacked[PACKED_DATA_BUFFER_SIZE];
    memcpy(abPacked, PackedDataBuffer, sizeof abPacked);
    platform::host::SetReadLimit(readLimit);
    const PFNDECODEIMAGE pfnBefore = pfnDecodeImage;
    pfnDecodeImage = DecodeImage;
    // Braced initialisers are evaluated left to right, so element 0 is the decode from the
    // starting tables and element 1 the one that meets what it left.
    const Trace fast[2] = {Decode(path), Decode(path)};
    memcpy(PackedDataBuffer, abPacked, sizeof abPacked);
    pfnDecodeImage = ReferenceDecodeImage;
    const Trace reference[2] = {Decode(path), Decode(path)};
    pfnDecodeImage = pfnBefore;
    platform::host::SetReadLimit(0);

    for (int i = 0; i < 2; ++i) {
        const std::string what = Compare(fast[i], reference[i]);
        if (!what.empty()) return {false, std::string(i == 0 ? "first" : "second") + " decode: " + what};
    }
    return {};
}

}  // namespace kelvo::test
